// Two product reports over the stock and the price tables: the entries and exits per product
// with the balances at the start and the end of a period ("Entrada e Saída de Produtos"), and
// the product's own sale value beside its value in up to seven price tables ("Preços por
// Produto").
#pragma once

#include "stock/ui/UrptColunasProduto.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TCheckListBoxEx;
class TComboBoxEx2;
class TRadioGroupEx;

class TrptEntradaSaidaProdutos : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptEntradaSaidaProdutos(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void btnGrupoProdutosClick();
    void btnProdutosClick();

    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    QLineEdit *edtGrupoProdutos;
    QPushButton *btnGrupoProdutos;
    QLineEdit *edtProdutos;
    QPushButton *btnProdutos;
    TComboBoxEx2 *cbEstoque;
    TRadioGroupEx *rgStatus;
    TRadioGroupEx *rgTipo;

private:
    qint64 m_idGrupo = 0;
    qint64 m_idProduto = 0;
};

class TrptPrecosPorProduto : public TrptColunasProduto
{
    Q_OBJECT
public:
    explicit TrptPrecosPorProduto(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    TCheckListBoxEx *clbTabelaPrecos;
};
