// The stock reports over the transfers between locations: the cross-tab of products against
// up to seven locations with the total ("Estoque por local") and the transfer history
// ("Historico de transferência"), exits paired with their entries.
#pragma once

#include "stock/ui/UrptColunasProduto.h"

class QLineEdit;
class QPushButton;
class TCheckListBoxEx;
class TComboBoxEx2;
class TDateEditEx;
class TRadioGroupEx;

class TrptEstoquePorLocal : public TrptColunasProduto
{
    Q_OBJECT
public:
    explicit TrptEstoquePorLocal(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    TCheckListBoxEx *clbLocais;
};

class TrptHistoricoTransferencia : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptHistoricoTransferencia(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void btnProdutoClick();

    TComboBoxEx2 *cbOrigem;
    TComboBoxEx2 *cbDestino;
    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    QLineEdit *edtProduto;
    QPushButton *btnProduto;
    TRadioGroupEx *rgOrdenacao;

private:
    qint64 m_idProduto = 0;
};
