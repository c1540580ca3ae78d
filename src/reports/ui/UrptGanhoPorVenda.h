// "Ganho por Venda": item by item, what each sale earned (sale value, surcharge, discount, net
// value, cost of goods, taxes, commission and contribution margin, as amounts and shares), for
// a period, seller and status, or for one sale when a caller sets IdVenda.
#pragma once

#include "reports/UGanhoPorVendaCalculo.h"
#include "reports/ui/UrptGerencial.h"

class QDateTimeEdit;
class QRadioButton;
class TComboBoxEx2;

class TrptGanhoPorVenda : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptGanhoPorVenda(QWidget *parent = nullptr);

    // The sale reported when the window was opened for one sale; empty otherwise.
    QString IdVenda;
    // The totals of the last print.
    TTotaisGanho Totais;

    TComboBoxEx2 *cbVendedor;
    QWidget *rgSituacao;
    QRadioButton *rbAberto;
    QRadioButton *rbFinalizado;
    QRadioButton *rbTodos;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;

protected:
    void Filtrar() override;
};
