/*
 * Charts the money received, the money paid and the balance of each month. The date range, the
 * button and the order of calculating and drawing come from TfrmComparativoBase; this class
 * supplies only the query and the three series.
 */
#include "finance/ui/UfrmComparativoRecebidoPago.h"

#include "core/Exception.h"
#include "database/UDM1.h"
#include "finance/ui/GraficosFinanceiro.h"

#include <QChartView>
#include <QColor>

namespace {

// Picks one sum from each month, in table order, reduced to two decimals for the chart.
QList<double> UfrmComparativoRecebidoPago_Valores(const QList<TMesComparativo> &meses, Currency TMesComparativo::*campo)
{
    QList<double> v;
    for (const TMesComparativo &m : meses) {
        v << (m.*campo).toFixed(2).toDouble();
    }
    return v;
}

} // namespace

TfrmComparativoRecebidoPago::TfrmComparativoRecebidoPago()
{
    setObjectName(QStringLiteral("frmComparativoRecebidoPago"));
    setWindowTitle(QStringLiteral("Comparativo entre Recebido e Pago"));
}

QList<TMesComparativo> TfrmComparativoRecebidoPago::Calcular(QDate &inicio, QDate &fim)
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    // The dates are passed on by reference, so a range adjusted by the comparison reaches the base
    // class, which writes it back to the date fields.
    return TComparativoContas::CompararRecebidoPago(*DM1->ZConnection, inicio, fim);
}

void TfrmComparativoRecebidoPago::Desenhar()
{
    QStringList meses;
    for (const TMesComparativo &m : m_meses) {
        meses << m.Mes;
    }
    // The balance is drawn as it stands in the table and is not worked out again from the other
    // two series.
    MostrarBarras(DBChart1->chart(), meses,
                  {{QStringLiteral("RECEBIDO"), QColor(Qt::green),
                    UfrmComparativoRecebidoPago_Valores(m_meses, &TMesComparativo::Recebido)},
                   {QStringLiteral("PAGO"), QColor(Qt::red),
                    UfrmComparativoRecebidoPago_Valores(m_meses, &TMesComparativo::Pago)},
                   {QStringLiteral("SALDO"), QColor(Qt::blue),
                    UfrmComparativoRecebidoPago_Valores(m_meses, &TMesComparativo::Saldo)}},
                  QStringLiteral("@value"), TLegendaGrafico::Radio);
}
