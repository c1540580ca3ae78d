// The points report of one customer: credit, debit and balance within the validity window, and
// the net points of each launch date with the date on which they expire.
#pragma once

#include "shell/ui/UrptFiltrado.h"

#include <QString>

class QLineEdit;
class QPushButton;

class TrptPontuacaoClientes : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptPontuacaoClientes(QWidget *parent = nullptr);

    void btnClienteClick();

    QLineEdit *edtCliente;
    QPushButton *btnCliente;

protected:
    void Filtrar() override;

private:
    // The customer band's texts, filled at each print.
    QString qrlCliente;
    QString qrlCredito;
    QString qrlDebito;
    QString qrlSaldo;
};
