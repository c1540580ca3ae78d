// "Comissão Saldo por Vendedor": for a period, one block per seller or sales manager with his
// team's sales per plan, his purchases on credit, his open advances and the balance to receive.
#pragma once

#include "reports/ui/UrptGerencial.h"

#include <QHash>
#include <QStringList>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptComissaoSaldoVendedor : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptComissaoSaldoVendedor(QWidget *parent = nullptr);

    void btnCidadeClick();

    QLineEdit *edtVendedor;
    QPushButton *btnCidade;
    QDateTimeEdit *dtpInicio;
    QDateTimeEdit *dtpFim;

protected:
    void Filtrar() override;

private:
    // The lines of a person's block, read once per print.
    const QStringList &Bloco(const TReportRow &linha);
    QHash<qint64, QStringList> m_blocos;
};
