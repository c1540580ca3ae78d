// The master-detail screen of the older screens: one master row in its own controls at the top,
// its detail rows in a grid below. Adicionar (Insert) posts the master and appends a detail
// row, Editar (F2, double click) edits the current one, both in the record screen Ficha on
// the detail query; Apagar (Delete on the grid) asks; Salvar (Enter) posts the master and
// commits; Cancelar (Esc) asks and discards.
//
// How to derive (the detail query has the master as its MasterSource):
//
//     class TfmdCompras : public TfmdMestreDetalhe
//     {
//         Q_OBJECT
//     public:
//         TfmdCompras()
//         {
//             setWindowTitle(QStringLiteral("Compra"));
//             SetZQMestre(DM1->zqCompras, QStringLiteral("idCompra"));
//             SetZQDetalhe(DM1->zqItensCompras);
//             Ficha = TFormClass::Of<TfchItensCompras>();  // a TfchBase on the detail query
//             AddDBEdit(QStringLiteral("edtFornecedor"), QStringLiteral("Fornecedor"), QStringLiteral("fornecedor"));
//         }
//     };
#pragma once

#include "core/UDataSet.h"
#include "shell/ui/UBaseForm.h"

class QPushButton;
class TDBEditEx;
class TDBGridEx;
class TDataSetModel;

class TfmdMestreDetalhe : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmdMestreDetalhe(QWidget *parent = nullptr);

    // The master query and its key field (shown in DBENumReg); opened when closed.
    void SetZQMestre(TDataSet *query, const QString &keyField);
    TDataSet *ZQMestre() const { return FZQMestre; }
    // The detail query behind the grid; opened when closed.
    void SetZQDetalhe(TDataSet *query);
    TDataSet *ZQDetalhe() const { return FZQDetalhe; }
    TFormClass Ficha;     // the record screen of a detail row
    TFormClass Relatorio; // Imprimir shows only when set (its action is the descendant's)
    QString coluna;       // for descendants
    QString locate;       // for descendants
    int Bookmark = 0;     // the master's record number when the screen was created

    // A data-aware edit bound to a field of the master query, added to the top panel.
    TDBEditEx *AddDBEdit(const QString &name, const QString &caption, const QString &field, int span = 1);

public slots:
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void BtnCancelClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    QWidget *pnlMestre;
    TDBEditEx *DBENumReg;
    QWidget *Campos; // the master's controls (AddCampo, AddDBEdit)
    TDBGridEx *DBGridEx;
    TDataSetModel *m_model;

private:
    void sincronizarDetalhe();
    TDataSet *FZQMestre = nullptr;
    TDataSet *FZQDetalhe = nullptr;
};
