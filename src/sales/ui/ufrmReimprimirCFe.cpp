/*
 * Adds a period to the shared coupon list for reprinting. The first show fills the four edits with
 * the current month up to today; after that, each change of a date or time calls Mostrar, and
 * Consultar builds the range of the query from what the edits hold.
 */
#include "sales/ui/ufrmReimprimirCFe.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "sales/CuponsEmitidos.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWidget>

TfrmReimprimirCFe::TfrmReimprimirCFe(QWidget *parent) : TfrmCuponsEmitidos(false, parent)
{
    setObjectName(QStringLiteral("frmReimprimirCFe"));
    auto *Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *h = new QHBoxLayout(Panel2);
    h->setContentsMargins(0, 0, 0, 0);
    const auto data = [this](const char *nome) {
        auto *e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    const auto hora = [this](const char *nome) {
        auto *e = new QTimeEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    dpInicio = data("dpInicio");
    tpInicio = hora("tpInicio");
    dpFim = data("dpFim");
    tpFim = hora("tpFim");
    h->addWidget(new QLabel(QStringLiteral("Período de:"), Panel2));
    h->addWidget(dpInicio);
    h->addWidget(tpInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), Panel2));
    h->addWidget(dpFim);
    h->addWidget(tpFim);
    h->addStretch(1);
    // Position 0 puts the period above what the base form placed in its body.
    Corpo()->insertWidget(0, Panel2);
    const auto refazer = [this] {
        // Changes made before the first show are ignored, since the period is not complete until
        // showEvent fills it.
        if (m_mostrado) {
            Mostrar();
        }
    };
    for (QDateEdit *e : {dpInicio, dpFim}) {
        connect(e, &QDateEdit::dateChanged, this, refazer);
    }
    for (QTimeEdit *e : {tpInicio, tpFim}) {
        connect(e, &QTimeEdit::timeChanged, this, refazer);
    }
}

void TfrmReimprimirCFe::showEvent(QShowEvent *event)
{
    // Runs once, so showing the form again keeps the period the user typed. On 15 March the range
    // becomes 01/03 00:00:00 to 15/03 23:59:59.
    if (!event->spontaneous() && !m_mostrado) {
        const QDate hoje = QDate::currentDate();
        // Blocked signals keep the four assignments from being announced one by one with a
        // half-filled period.
        const QSignalBlocker b1(dpInicio), b2(tpInicio), b3(dpFim), b4(tpFim);
        dpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
        tpInicio->setTime(QTime(0, 0));
        dpFim->setDate(hoje);
        tpFim->setTime(QTime(23, 59, 59));
        m_mostrado = true;
    }
    // Comes after the defaults, so whatever the base does on show already finds the full period.
    TfrmCuponsEmitidos::showEvent(event);
}

void TfrmReimprimirCFe::Consultar()
{
    CuponsEmitidos::PrepararReimpressao(*zqCFe, TipoEmissao, QDateTime(dpInicio->date(), tpInicio->time()),
                                        QDateTime(dpFim->date(), tpFim->time()));
    zqCFe->FieldByName(QStringLiteral("dtEmissao"))->SetDisplayLabel(QStringLiteral("Dt Emissão"));
    setWindowTitle(CuponsEmitidos::TituloReimpressao(TipoEmissao));
}
