/*
 * Builds the date pair that a report screen shows in its filter grid, and checks its order before
 * the screen calculates. The two fields come back through the pointer references, so the caller
 * can read or connect them only after the build call.
 */
#include "reports/ui/PeriodoRelatorio.h"

#include "core/UMensagens.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

void PeriodoRelatorio_Montar(QWidget *filtros, QGridLayout *g, const QDate &inicio, const QDate &fim,
                             QDateEdit *&dpInicio, QDateEdit *&dpFim)
{
    dpInicio = new QDateEdit(inicio, filtros);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpFim = new QDateEdit(fim, filtros);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    for (QDateEdit *d : {dpInicio, dpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    g->addWidget(new QLabel(QStringLiteral("Período de:"), filtros), 0, 0);
    g->addWidget(dpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(" a "), filtros), 1, 1);
    g->addWidget(dpFim, 1, 2);
}

bool PeriodoRelatorio_Valido(QWidget *tela, const QDateEdit *dpInicio, const QDateEdit *dpFim)
{
    // Equal dates pass, so a one-day period such as 05/03 to 05/03 is accepted.
    if (dpFim->date() < dpInicio->date()) {
        ShowMessageBox(QStringLiteral("A data final não pode ser anterior à data inicial."), tela->windowTitle(),
                       MsgFlags::Warning);
        return false;
    }
    return true;
}
