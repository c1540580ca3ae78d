// The report screens: one query of the shared connection printed through the banded report
// (core/UReport.h) with the company header, the page count and a preview. TrptFiltrado is the
// small filter window most reports stand on; TrptSimples (UrptSimples.h) the one without filters.
//
// A report is a short declaration: its design SQL (given to the base, kept as SQLBase), its
// filter controls, the conditions and order it adds at each print, and its columns:
//
//     class TrptProdutos : public TrptFiltrado
//     {
//         Q_OBJECT
//     public:
//         explicit TrptProdutos(QWidget *parent = nullptr)
//             : TrptFiltrado({"SELECT p.idProduto, p.nome, p.valVenda", "FROM produtos AS p", "WHERE (1=1)"}, parent)
//         {
//             setWindowTitle("Relatório de Produtos");        // the caption of the error text
//             QuickRep.Titulo = "Relatório de Produtos";      // the title band
//             edtNome = AddFiltro("Nome", new TEditEx(this));
//             QuickRep.AddColumn("Código", 20, "idProduto", TReportFormat::Integer);
//             QuickRep.AddColumn("Nome", 120, "nome");
//             QuickRep.AddColumn("Venda", 30, "valVenda", TReportFormat::Money).Total = true;
//         }
//
//     protected:
//         void Filtrar() override // SQLBase is back in zqMestre when this runs
//         {
//             if (!edtNome->text().isEmpty()) {
//                 AddSQL("  AND p.nome LIKE :nome", "nome", edtNome->text() + "%");
//             }
//             AddSQL("ORDER BY p.nome");
//             QuickRep.Filtro = "Nome: " + edtNome->text();   // the filter line under the title
//         }
//
//     private:
//         TEditEx *edtNome;
//     };
//
// The screen opens through the child-window manager (MDI.CriaForm<TrptProdutos>()); Enter prints,
// Esc closes, closing releases it. Values reach the SQL only as parameters of zqMestre.
#pragma once

#include "core/ui/UReport.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

class QFormLayout;
class QPushButton;
class TDataSet;

// The company block of printed reports, from the program-wide company record `Empresa`.
TReportEmpresa EmpresaDoRelatorio();

// What both report screens share: the query, the report over it, the SQL as designed, the
// print flow and the page header.
class TrptBase : public QWidget
{
    Q_OBJECT
public:
    ~TrptBase() override;

    // The query's SQL as designed, kept when the screen is created.
    const QStringList &SQLBase() const { return FSQLBase; }

    // The report's query, on the shared connection (DM1), with the design SQL.
    TDataSet *zqMestre = nullptr;
    // The report: title (QRLTitulo), filter line (QRLabelFiltro), columns, groups and totals of
    // the detail band; its rows are zqMestre's.
    TReport QuickRep;
    QPushButton *BtnPrint = nullptr;

    // The print button: the design SQL back in zqMestre, the descendant's Filtrar, then the
    // print flow. Raises Exception "Erro ao Imprimir Relatório " + caption + ".\r" + the message
    // (the button shows it in the message box).
    virtual void BtnPrintClick();
    // Fills the page header: the company lines of the program's company record and the logo
    // "Imagens/logo.bmp" of the program folder (none when the file is missing).
    void QuickRepBeforePrint();

protected:
    TrptBase(const QStringList &sql, bool previewModal, QWidget *parent);

    // The descendant's conditions and order, added to the design SQL at each print.
    virtual void Filtrar() {}
    // Adds a line to zqMestre's SQL; the second form binds one parameter of it.
    void AddSQL(const QString &linha);
    void AddSQL(const QString &linha, const QString &param, const QVariant &valor);
    // The print flow on zqMestre as it stands: hourglass, query opened, "Não existe dados para
    // exibir." when empty (false), pages counted, preview. Raises as BtnPrintClick.
    bool Imprimir();

private:
    void imprimirBotao();

    QStringList FSQLBase;
    bool m_previewModal;
};

// The filtered report: a fixed-size child window with the descendant's filter controls on
// PanelForm and "Imprimir" / "Cancelar" under them; the preview is modal.
class TrptFiltrado : public TrptBase
{
    Q_OBJECT
public:
    QWidget *PanelForm = nullptr;
    QWidget *PanelBottom = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnCancelClick();

protected:
    explicit TrptFiltrado(const QStringList &sql, QWidget *parent = nullptr);

    // Adds a filter control to PanelForm with its label and returns it.
    template <class T> T *AddFiltro(const QString &rotulo, T *controle)
    {
        addFiltro(rotulo, controle);
        return controle;
    }
    // The filter layout of PanelForm, for controls that need more than a labelled row.
    QFormLayout *lyFiltros = nullptr;

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addFiltro(const QString &rotulo, QWidget *controle);

    bool m_ajustado = false;
};
