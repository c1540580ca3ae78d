// "Curva ABC da Venda": the products sold in a period ranked by value with their shares and
// classes, each class on its own background colour, printed from the in-memory ranking.
#pragma once

#include "reports/UCurvaABCVendaCalculo.h"
#include "reports/ui/UrptGerencial.h"

#include <QList>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptCurvaABCVenda : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptCurvaABCVenda(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void btnVendedorClick();

    // The background of a class (white for none).
    static QColor CorDaClasse(int tipo);

    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    QLineEdit *edtPessoas;
    QPushButton *btnVendedor;
    TComboBoxEx2 *cbGrupoProduto;
    // The ranking of the last print.
    QList<TLinhaCurvaABC> fdmMestre;
};
