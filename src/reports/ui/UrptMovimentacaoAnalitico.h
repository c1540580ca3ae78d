// "Movimentação Analítica": the emitted notes and coupons of a period, entries and exits, with
// their items ("Analítico", cancelled ones struck out), their receivables or payables ("Forma
// Pgto."), the per-product summary ("Resumo") and the totals of entries and exits side by side.
#pragma once

#include "reports/UMovimentacaoAnalitico.h"
#include "reports/ui/ULinhasRelatorio.h"
#include "reports/ui/UrptGerencial.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptMovimentacaoAnalitico : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptMovimentacaoAnalitico(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void btnDestinatarioClick();
    void btnProdutosClick();
    void cbDetalhamentoClick();
    void cbFormaPgtoClick();

    QComboBox *cbOperacao;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    TComboBoxEx2 *cbEspecie;
    TComboBoxEx2 *cbNatOp;
    QLineEdit *edtPessoa;
    QPushButton *btnDestinatario;
    QCheckBox *cbDetalhamento;
    QLineEdit *edtProdutos;
    QPushButton *btnProdutos;
    QCheckBox *cbFormaPgto;
    TComboBoxEx2 *cbTipoPg;
    QCheckBox *cbResumo;

    // The ENTRADA and SAÍDA rows of the last print.
    TTotaisMovimentacao Totais;

private:
    QList<TLinhaRelatorio> m_linhas;
};
