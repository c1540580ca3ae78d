// The purchase-order generation window: the products at or near their minimum stock per linked
// supplier, an editable quantity to buy on each row, and "Gerar", which writes one open order
// per supplier from the rows with a quantity.
#pragma once

#include "purchasing/UGeracaoCompras.h"
#include "shell/ui/UBaseForm.h"

#include <QList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QTableView;
class TlstAuxiliar;
class UfrmGeracaoCompras_Modelo;

class TfrmGeracaoCompras : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmGeracaoCompras(QWidget *parent = nullptr);
    ~TfrmGeracaoCompras() override;

    // Shows the supplier search modally (tests answer it); exec() when unset.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void CarregarProdutos();
    void btnFornecedorClick();
    void BtnGerarClick();

    // The candidates the grid shows (its quantities edited in place).
    QList<TCandidatoCompra> &Candidatos() { return m_candidatos; }
    void DefinirQuantidade(int linha, Currency qtde);

    QCheckBox *chkEstoqueMinimo = nullptr;
    QLineEdit *edtQtde = nullptr;
    QLineEdit *edtFornecedor = nullptr;
    QPushButton *btnFornecedor = nullptr;
    QTableView *cxGrid1 = nullptr;
    QPushButton *BtnGerar = nullptr;  // "Gerar" (objectName BtnOk)
    QPushButton *BtnCancel = nullptr; // "Cancelar"

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    QList<TCandidatoCompra> m_candidatos;
    UfrmGeracaoCompras_Modelo *m_modelo = nullptr;
    qint64 m_idFornecedor = 0;
};
