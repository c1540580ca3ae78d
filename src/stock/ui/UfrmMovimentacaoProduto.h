// The movement history window ("Movimentação por Produto"): for the chosen product and period,
// one line per day with what came in, went out and was sold and the balance, the documents
// under each day, in a monospaced tree. The lines come from stock/UMovimentacaoProduto.
#pragma once

#include "shell/ui/UBaseForm.h"
#include "stock/UMovimentacaoProduto.h"

#include <memory>

class QPushButton;
class QLineEdit;
class TCheckListBoxEx;
class TDateEditEx;
class TTreeViewEx;

class TfrmMovimentacaoProduto : public TBaseForm
{
    Q_OBJECT
public:
    TfrmMovimentacaoProduto();
    ~TfrmMovimentacaoProduto() override;

    void btnProdutosClick();
    void btnFiltrarClick();
    void BtnSairClick();

    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    QLineEdit *edtProdutos;
    QPushButton *btnProdutos;
    TCheckListBoxEx *clbTipo;
    QPushButton *btnFiltrar;
    QPushButton *BtnSair;
    TTreeViewEx *tvDatas;

    // The engine: the day list, CalProdPro and the chosen product's Manufatura.
    TMovimentacaoProduto *Movimentacao() const { return m_mov.get(); }

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void MontarArvore(const QList<TNoMovimentacao> &nos);
    std::unique_ptr<TMovimentacaoProduto> m_mov;
};
