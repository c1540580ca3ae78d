// "Relatórios de Vendas por Produto": the items of finished sales that have an emitted movement,
// per product and sale, grouped on request by the customer's classification and by product.
#pragma once

#include "reports/ui/UrptGerencial.h"

#include <QTime>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptProdutosVenda : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptProdutosVenda(QWidget *parent = nullptr);

    void btnProdutoClick();

    QLineEdit *edtProduto;
    QPushButton *btnProduto;
    TComboBoxEx2 *cbClassificacao;
    QCheckBox *chkClassificacao;
    QCheckBox *chkProdutos;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    // The chosen product; 0 for every one.
    qint64 idProduto = 0;

protected:
    void Filtrar() override;

private:
    // The fields show dates only: the bounds' times, the month's defaults until a date is picked.
    QTime m_horaInicio = QTime(0, 0);
    QTime m_horaFim = QTime(23, 59, 59, 999);
};
