/*
 * Prints a seller's commission list from the statement that TGeracaoComissao supplies, with the
 * columns fixed at construction. Preparar() must run before the report does: it stores the seller
 * and closing date that Filtrar() later binds, and sets the caption and totals. The totals are
 * handed in ready-made and are not worked out from the printed rows.
 */
#include "finance/ui/UrptComissao.h"

#include "core/UDataSet.h"
#include "finance/GeracaoComissao.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

// The same modoStatus picks the statement and the columns, so both must change together.
TrptComissao::TrptComissao(bool modoStatus, QWidget *parent)
    : TrptBase(TGeracaoComissao::SQLLista(modoStatus), true, parent)
{
    setWindowTitle(QStringLiteral("Comissão no período"));
    QuickRep.Titulo = QStringLiteral("Comissão no período");
    if (modoStatus) {
        QuickRep.AddColumn(QStringLiteral("Conta"), 18, QStringLiteral("statusConta"));
    }
    QuickRep.AddColumn(QStringLiteral("Comissão"), 20, QStringLiteral("statusComissao"));
    QuickRep.AddColumn(QStringLiteral("Dt. Venci."), 20, QStringLiteral("dtBase"), TReportFormat::Date);
    QuickRep.AddColumn(QStringLiteral("Venda"), 16, QStringLiteral("idVenda"), TReportFormat::Integer,
                       Qt::AlignRight);
    if (modoStatus) {
        QuickRep.AddColumn(QStringLiteral("Parcelas"), 16, QStringLiteral("parcelas"), TReportFormat::Text,
                           Qt::AlignCenter);
    }
    QuickRep.AddColumn(QStringLiteral("Valor $"), 24, QStringLiteral("vValor"), TReportFormat::Money, Qt::AlignRight);
    // The text column gives up the room of the two status-mode columns: 18 + 16 = 34, and 110 - 34
    // = 76, so the total width is equal in both modes.
    QuickRep.AddColumn(QStringLiteral("Histórico"), modoStatus ? 76 : 110, QStringLiteral("historico"))
        .WordWrap = true;
    QuickRep.Summary = false;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
}

void TrptComissao::Preparar(qint32 idVendedor, const QString &vendedor, const QDate &fechamento,
                            const QList<QPair<QString, Currency>> &resumo)
{
    m_idVendedor = idVendedor;
    m_fechamento = fechamento;
    QuickRep.Filtro = QStringLiteral("Data de Fechamento: ") + fechamento.toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(", Vendedor: ") + vendedor;
    // The summary copies the window's totals.
    QuickRep.Resumo.clear();
    for (const auto &r : resumo) {
        const Currency valor = r.second;
        // The amount is captured by value because the function runs at print time, when the
        // caller's list may be gone. It ignores the row range it receives.
        QuickRep.AddResumo(r.first, [valor](const TReportRows &, int, int) { return QVariant::fromValue(valor); });
    }
}

void TrptComissao::Filtrar()
{
    zqMestre->SetParam(QStringLiteral("idVendedor"), m_idVendedor);
    // The limit is the end of the closing day, so entries made during that day are meant to count.
    zqMestre->SetParam(QStringLiteral("dtHrFim"), TGeracaoComissao::FimDoDia(m_fechamento));
}
