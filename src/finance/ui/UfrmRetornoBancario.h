// The write-off by bank return: the return file chosen and checked against the shop's bank
// accounts, its titles in a grid with their states and totals, "Baixar" settling the open ones
// in one transaction, the bank's reasons of a title, and the printed list of the file.
#pragma once

#include "finance/URetornoBancarioBaixa.h"
#include "shell/ui/UBaseForm.h"
#include "core/ui/UReport.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TComboBoxEx2;
class UfrmRetornoBancario_Modelo;

class TfrmRetornoBancario : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmRetornoBancario(QWidget *parent = nullptr);
    ~TfrmRetornoBancario() override;

    // The file dialog (tests answer it): the chosen file, empty when cancelled.
    static inline std::function<QString(QWidget *parent)> EscolherArquivo;

    // "...": choose and read a file. `CarregarArquivo` reads the one given.
    void BitBtn1Click();
    void CarregarArquivo(const QString &caminho);
    void btnBaixarClick();
    void btnMotivoClick();
    void BtnPrintClick();

    const TBaixaRetorno &Retorno() const { return m_retorno; }
    // The grid's text of a row and column caption ("Status", "Nosso Numero", ...).
    QString Celula(int linha, const QString &coluna) const;

    QLineEdit *edtArquivo;
    QPushButton *BitBtn1;
    TComboBoxEx2 *cbTpPgto;
    QDateEdit *dtpFim;
    QCheckBox *cbDataFixa;
    TComboBoxEx2 *cbCaixa;
    TComboBoxEx2 *cbCaixaTaxa;
    QPushButton *btnBaixar;
    QPushButton *btnMotivo;
    QTableView *cxGrid;
    QLabel *lQtde;
    QLabel *lTotal;
    QLabel *lAberto;
    QLabel *lBaixadas;
    QLabel *lTaxa;

protected:
    void FormCreate() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void Mostrar();

    TBaixaRetorno m_retorno;
    UfrmRetornoBancario_Modelo *m_modelo;
};

// The printed list of a return file ("Retornos Bancários"): the grid's rows, A4 landscape,
// with the screen's totals in its summary.
class TrptRetornoBancario
{
public:
    TrptRetornoBancario();

    // The rows and the texts of "em Aberto", "Baixadas" and "Taxa" as the screen shows them.
    void Preparar(const QList<TLinhaRetorno> &linhas, const QString &aberto, const QString &baixadas,
                  const QString &taxa);
    // The preview, modal.
    void Imprimir(QWidget *parent);

    TReport QuickRep;

private:
    QList<TLinhaRetorno> m_linhas;
};
