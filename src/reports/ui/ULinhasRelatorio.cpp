/*
 * Turns a list of prepared lines into report rows, each drawn by one free band that takes font,
 * shading, columns and rule from the line itself. The list is read when the report draws, not when
 * it is installed. Small helpers go with it: opening a built statement with its parameters, a
 * period row preset to the current month, date text and a scoped wait cursor.
 */
#include "reports/ui/ULinhasRelatorio.h"

#include "core/UDataSet.h"
#include "core/ui/UReport.h"

#include <QApplication>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <memory>

void InstalarLinhas(TReport &relatorio, const QList<TLinhaRelatorio> &linhas, double alturaMm)
{
    // The lambdas keep this pointer, not a copy: the list must stay alive while the report can
    // draw, and whatever it holds by then is what gets printed.
    const QList<TLinhaRelatorio> *fonte = &linhas;
    // Field lookups give an empty value because the band takes its cells straight from the list by
    // row index.
    relatorio.SetRows(std::make_unique<TFuncRows>([fonte] { return int(fonte->size()); },
                                                  [](int, const QString &) { return QVariant(); }));
    relatorio.AddBandaLivre(
        alturaMm,
        [fonte](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TLinhaRelatorio &l = fonte->at(info.Row.index);
            if (l.Cinza) {
                p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
            }
            QFont f = info.Fonte(7.5, l.Negrito, l.Mono ? QStringLiteral("DejaVu Sans Mono") : QString());
            f.setStrikeOut(l.Riscado);
            p.setFont(f);
            p.setPen(QPen(Qt::black, 0));
            if (!l.Colunas) {
                p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), l.Celulas.join(QStringLiteral("   ")));
            } else {
                const TColunasLinha &c = *l.Colunas;
                // X holds one edge more than there are cells: with X = {0, 20, 50}, cell 0 spans 0
                // to 19 after the 1 mm gap, and a third cell would not be drawn.
                for (int i = 0; i < l.Celulas.size() && i + 1 < int(c.X.size()); ++i) {
                    const double x0 = r.left() + c.X[i];
                    const double x1 = r.left() + c.X[i + 1];
                    // Cells past the end of Direita align left.
                    const bool direita = i < int(c.Direita.size()) && c.Direita[i];
                    p.drawText(QRectF(x0, r.top(), x1 - x0 - 1, r.height()),
                               int((direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), l.Celulas.at(i));
                }
            }
            if (l.Regua) {
                p.drawLine(QPointF(r.left(), r.bottom() - 0.2), QPointF(r.right(), r.bottom() - 0.2));
            }
        },
        TReportBandaLugar::PorLinha)
        .Celulas = [fonte](int row) {
            return row >= 0 && row < fonte->size() ? fonte->at(row).Celulas : QStringList();
        };
}

void AbrirSqlRelatorio(TDataSet &q, const TSqlRelatorio &sql)
{
    q.ReadOnly = true;
    q.SetSQL(sql.SQL);
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    q.Open();
}

QWidget *CriarPeriodoDias(QWidget *pai, QDateEdit *&inicio, QDateEdit *&fim)
{
    auto *periodo = new QWidget(pai);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    inicio = new QDateEdit(periodo);
    inicio->setObjectName(QStringLiteral("dtpInicio"));
    fim = new QDateEdit(periodo);
    fim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit *d : {inicio, fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    h->addWidget(new QLabel(QStringLiteral("De "), periodo));
    h->addWidget(inicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    h->addWidget(fim);
    PeriodoDoMes(inicio, fim);
    return periodo;
}

void PeriodoDoMes(QDateEdit *inicio, QDateEdit *fim)
{
    const QDate hoje = QDate::currentDate();
    inicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    // The month's length gives its last day, so February 2024 ends on the 29th.
    fim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

QString TextoData(const QDate &dia)
{
    return dia.toString(QStringLiteral("dd/MM/yyyy"));
}

TCursorEspera::TCursorEspera()
{
    // Qt stacks override cursors, so nested objects each undo only their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TCursorEspera::~TCursorEspera()
{
    QApplication::restoreOverrideCursor();
}
