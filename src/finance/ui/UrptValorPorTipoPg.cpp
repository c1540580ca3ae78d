/*
 * Prints one row per payment type for a period, followed by a block of totals. The constructor
 * lays out columns and bands whose getters read m_linhas and Totais only when the report is drawn.
 * BtnPrintClick therefore has to fill both, and the filter text, before it calls Imprimir. The
 * rows bypass the report's field lookup: the row source gives only a count, and each column
 * indexes m_linhas itself.
 */
#include "finance/ui/UrptValorPorTipoPg.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "database/UDM1.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTime>

#include <iterator>
#include <vector>

namespace {

QDateTimeEdit *UrptValorPorTipoPg_Momento(QWidget *pai, const char *nome, const QDateTime &valor)
{
    auto *e = new QDateTimeEdit(valor, pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    e->setCalendarPopup(true);
    return e;
}

// Shows the seconds, which the two editors leave out of their display.
QString UrptValorPorTipoPg_Texto(const QDateTime &m)
{
    return m.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

TrptValorPorTipoPg::TrptValorPorTipoPg(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT t.codTipoPg, t.descricao FROM tipo_pg AS t")}, parent)
{
    setWindowTitle(QStringLiteral("Valor por forma de pagamento"));
    QuickRep.Titulo = QStringLiteral("Valores por forma de pagamento");
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    QuickRep.Summary = false;
    const QDate hoje = QDate::currentDate();
    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    // The range starts as the whole current month: in February 2024 it runs from 01/02/2024 00:00
    // to 29/02/2024 23:59:59.
    dpInicio = UrptValorPorTipoPg_Momento(periodo, "dpInicio", QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
    dpFim = UrptValorPorTipoPg_Momento(periodo, "dpFim",
                                       QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)));
    h->addWidget(dpInicio);
    h->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período"), periodo);

    // The getter captures the member pointer by value because it outlives this call. The field
    // name stays empty since the amount comes from m_linhas at the row's index.
    const auto coluna = [this](const QString &titulo, double largura, Currency TLinhaValorTipoPg::*membro) {
        QuickRep.AddColumn(titulo, largura, QString(), TReportFormat::Decimal).Getter =
            [this, membro](const TReportRow &row) { return QVariant::fromValue(m_linhas.at(row.index).*membro); };
    };
    QuickRep.AddColumn(QStringLiteral("Forma"), 50, QString()).Getter = [this](const TReportRow &row) {
        return QVariant(m_linhas.at(row.index).Descricao);
    };
    coluna(QStringLiteral("Vendas à Vista"), 28, &TLinhaValorTipoPg::Avista);
    coluna(QStringLiteral("Entrada"), 28, &TLinhaValorTipoPg::Entrada);
    coluna(QStringLiteral("Parcelas"), 28, &TLinhaValorTipoPg::Parcela);
    coluna(QStringLiteral("Val. Recebido"), 28, &TLinhaValorTipoPg::Recebido);
    coluna(QStringLiteral("Val. Em Aberto"), 28, &TLinhaValorTipoPg::EmAberto);
    // The heading over the two on-term columns, on every page.
    QuickRep.AddBandaLivre(
        5,
        [](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8, true));
            // The box is tied to the column widths: 78 is 50 + 28, the first two columns, and 56
            // is the two 28-wide columns beneath the heading. Changing one of those widths means
            // changing these numbers too.
            p.drawText(QRectF(rect.left() + 78, rect.top(), 56, rect.height()), Qt::AlignCenter,
                       QStringLiteral("Vendas à Prazo"));
        },
        TReportBandaLugar::Cabecalho);
    const QStringList legenda = LegendaValoresPorTipoPg();
    // Paired by position with the lines of LegendaValoresPorTipoPg, so both lists must keep the
    // same order. The legend may not have more than these seven lines, or membros.at() below
    // throws.
    Currency TTotaisValorTipoPg::*const totais[] = {
        &TTotaisValorTipoPg::Avista,   &TTotaisValorTipoPg::AprazoEntrada, &TTotaisValorTipoPg::AprazoParcela,
        &TTotaisValorTipoPg::Aprazo,   &TTotaisValorTipoPg::Vendido,       &TTotaisValorTipoPg::Recebido,
        &TTotaisValorTipoPg::EmAberto};
    // The legend on the left, each total facing its line on the right.
    std::vector<Currency TTotaisValorTipoPg::*> membros(std::begin(totais), std::end(totais));
    // The height grows with the legend: seven lines give 7 * 4.5 + 3 = 34.5, the 3 being the room
    // for the rule on top. The totals are read through this while drawing, so they are those of
    // the latest print.
    QuickRep.AddBandaLivre(
        4.5 * double(legenda.size()) + 3,
        [this, legenda, membros](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            const double linha = 4.5, valorW = 35;
            p.drawLine(QPointF(rect.left(), rect.top() + 1), QPointF(rect.right(), rect.top() + 1));
            for (int i = 0; i < legenda.size(); ++i) {
                const QRectF r(rect.left(), rect.top() + 3 + i * linha, rect.width() - valorW - 2, linha);
                p.setFont(info.Fonte(6.5));
                p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), legenda.at(i));
                p.setFont(info.Fonte(8, true));
                p.drawText(QRectF(rect.right() - valorW, r.top(), valorW, linha), int(Qt::AlignRight | Qt::AlignVCenter),
                           CurrencyToTextF(Totais.*membros.at(size_t(i)), ffCurrency, 2));
            }
        },
        TReportBandaLugar::Fim);
    // The count is taken from m_linhas on each call, so a new print needs no new row source. The
    // value function returns nothing because every column has its own getter.
    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_linhas.size()); },
                                                 [](int, const QString &) { return QVariant(); }));
}

void TrptValorPorTipoPg::BtnPrintClick()
{
    // Read once, so the query and the printed filter line state the same range.
    const QDateTime inicio = dpInicio->dateTime(), fim = dpFim->dateTime();
    try {
        if (!DM1 || !DM1->ZConnection) {
            throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
        }
        // Assigned only if the query succeeds; after a failure the rows and totals of the previous
        // print remain.
        m_linhas = ValoresPorTipoPg(*DM1->ZConnection, inicio, fim);
    } catch (const Exception &e) {
        // The missing-connection error above passes through here as well, so both kinds of failure
        // reach the caller with the window title in front.
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() + QStringLiteral(".\r") +
                        e.message());
    }
    Totais = TTotaisValorTipoPg::Somar(m_linhas);
    QuickRep.Filtro =
        QStringLiteral("Periodo de ") + UrptValorPorTipoPg_Texto(inicio) + QStringLiteral(" a ") + UrptValorPorTipoPg_Texto(fim);
    Imprimir();
}
