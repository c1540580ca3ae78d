// The dialog that prints the contract of guarantee and credit opening of the sale selected in
// the sale-orders list ("Contato de Venda"): the kind of printout, the copies and the matrix
// printer; the contract itself comes from sales/ContratoVenda.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TConexao;
class TDataSet;
class TSpinEditEx;

// The kinds of printout, in the order the dialog offers them.
enum TTipoImpressaoContrato { ticA4 = 0, ticA5 = 1, ticMatricial = 2 };

class TrptContatoVendas : public QDialog
{
    Q_OBJECT
public:
    // The current row of `vendas` (its idVenda and razaoSocial) is printed: the data module's
    // shared sale dataset unless another is given; the data module's connection likewise. Not
    // owned.
    explicit TrptContatoVendas(QWidget *parent = nullptr, TConexao *conexao = nullptr, TDataSet *vendas = nullptr);
    ~TrptContatoVendas() override;

    TComboBoxEx2 *cbTipoImpressora = nullptr;
    TSpinEditEx *SpinEdit1 = nullptr;
    QLabel *lPorta = nullptr;
    TComboBoxEx2 *cbImpressoraMatricial = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnCancel = nullptr;

    void FormShow();
    void cbTipoImpressoraChange();
    // True when the contract was printed; every failure is shown and nothing more.
    bool BtnPrintClick();
    void BtnCancelClick();

    // The matrix printers offered: ports with the indexes of the names in the list.
    const QStringList &Portas() const { return m_portas; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TConexao &conexao() const;
    TDataSet &vendas() const;
    void imprimirMatricial(const QString &porta);

    TConexao *m_conexao;
    TDataSet *m_vendas;
    QStringList m_portas;
    bool m_mostrado = false;
};
