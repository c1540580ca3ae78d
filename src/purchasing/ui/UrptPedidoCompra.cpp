#include "purchasing/ui/UrptPedidoCompra.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace {

const double UrptPedidoCompra_LinhaMm = 5;
// The remark's lines (8 points) beside its caption.
const double UrptPedidoCompra_ObsTopo = 1;
const double UrptPedidoCompra_ObsPasso = 3.6;
const double UrptPedidoCompra_ObsLargura = 165;

// A value of the order's header, read from the first item row (every row carries it).
QString UrptPedidoCompra_Texto(const TReport &r, const char *campo)
{
    const TReportRows *rows = r.Rows();
    if (!rows || rows->Count() == 0) {
        return QString();
    }
    const QVariant v = rows->Value(0, QString::fromLatin1(campo));
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString UrptPedidoCompra_Valor(const TReport &r, const char *campo)
{
    return Currency::fromSql(UrptPedidoCompra_Texto(r, campo)).rounded(2).toBrazilian(2, false);
}

} // namespace

TrptPedidoCompra::TrptPedidoCompra(QWidget *parent)
    : TrptSimples({QStringLiteral("SELECT i.idItem, CONCAT(i.idProduto, ' - ', COALESCE(p.nome, '')) AS Produto,"),
                   QStringLiteral("  i.qtde, i.valUn, i.subTotal, c.idCompra, LPAD(c.idCompra, 10, '0') AS codigo,"),
                   QStringLiteral("  pe.razaoSocial, c.praso, c.intervalo, c.vEntrada, c.qtdeParcelas, c.vParcela,"),
                   QStringLiteral("  c.obs"), QStringLiteral("FROM itens_compras i"),
                   QStringLiteral("JOIN produtos p ON p.idProduto = i.idProduto"),
                   QStringLiteral("JOIN compras c ON c.idCompra = i.idCompra"),
                   QStringLiteral("LEFT JOIN pessoas pe ON pe.idPessoa = c.idPessoa"),
                   QStringLiteral("WHERE i.idCompra = :idCompra"), QStringLiteral("ORDER BY i.idItem")},
                  parent)
{
    setObjectName(QStringLiteral("rptPedidoCompra"));
    setWindowTitle(QStringLiteral("Pedido de Compra"));
    QuickRep.Titulo = QStringLiteral("Pedido de Compra");
    QuickRep.Summary = false;
    QuickRep.Zebrado = true;
    QuickRep.ZebradoPrimeira = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);

    TReport *r = &QuickRep;
    QuickRep.AddBandaLivre(
        3 * UrptPedidoCompra_LinhaMm + 2,
        [r](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8));
            const double meio = rc.width() * 0.45;
            const auto texto = [&](double x, int linha, const QString &t) {
                p.drawText(QRectF(rc.left() + x, rc.top() + 1 + linha * UrptPedidoCompra_LinhaMm, rc.width() - x,
                                  UrptPedidoCompra_LinhaMm),
                           int(Qt::AlignLeft | Qt::AlignVCenter), t);
            };
            texto(0, 0, QStringLiteral("Código Pedido: ") + UrptPedidoCompra_Texto(*r, "codigo"));
            texto(meio, 0, QStringLiteral("Fornecedor: ") + UrptPedidoCompra_Texto(*r, "razaoSocial"));
            texto(0, 1, QStringLiteral("Prazo: ") + UrptPedidoCompra_Texto(*r, "praso"));
            texto(meio, 1, QStringLiteral("Intervalo (dias): ") + UrptPedidoCompra_Texto(*r, "intervalo"));
            texto(0, 2, QStringLiteral("Entrada: ") + UrptPedidoCompra_Valor(*r, "vEntrada"));
            const QString parcelas = UrptPedidoCompra_Texto(*r, "qtdeParcelas");
            texto(meio, 2,
                  QStringLiteral("Parcelamento: ") + (parcelas.isEmpty() ? QStringLiteral("0") : parcelas) +
                      QStringLiteral(" X ") + UrptPedidoCompra_Valor(*r, "vParcela"));
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(rc.left(), rc.bottom() - 0.2), QPointF(rc.right(), rc.bottom() - 0.2));
        },
        TReportBandaLugar::Inicio);

    QuickRep.AddColumn(QStringLiteral("ID Item"), 15, QStringLiteral("idItem"), TReportFormat::Integer, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("Produto"), 95, QStringLiteral("Produto"));
    QuickRep.AddColumn(QStringLiteral("Qtde."), 25, QStringLiteral("qtde"), TReportFormat::Decimal, Qt::AlignRight)
        .Decimals = 3;
    QuickRep.AddColumn(QStringLiteral("Val. Un"), 25, QStringLiteral("valUn"), TReportFormat::Decimal, Qt::AlignRight)
        .Decimals = 3;
    QuickRep.AddColumn(QStringLiteral("Sub. Total"), 30, QStringLiteral("subTotal"), TReportFormat::Money,
                       Qt::AlignRight);

    QuickRep.AddResumo(
        QStringLiteral("Qtde.: "), [](const TReportRows &, int primeira, int ultima) { return ultima - primeira + 1; },
        TReportFormat::Integer);
    QuickRep.AddResumo(QStringLiteral("Total"), [](const TReportRows &rows, int primeira, int ultima) {
        return QVariant::fromValue(ReportSomar(rows, QStringLiteral("subTotal"), primeira, ultima));
    });
    // The remark a line at a time at a fixed pitch: one longer than a page breaks between its
    // lines, each printed once.
    TReportBandaLivre &obs = QuickRep.AddBandaLivre(
        0,
        [r](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            if (info.NaFaixa(UrptPedidoCompra_ObsTopo, UrptPedidoCompra_ObsPasso)) {
                p.setFont(info.Fonte(8, true));
                p.drawText(QRectF(rc.left(), rc.top() + UrptPedidoCompra_ObsTopo, 25, UrptPedidoCompra_ObsPasso),
                           int(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("Observações:"));
            }
            const QFont fonte = info.Fonte(8);
            p.setFont(fonte);
            ReportDesenharLinhas(
                p, info, rc, UrptPedidoCompra_ObsTopo, 25, UrptPedidoCompra_ObsLargura,
                ReportLinhasTexto(info, UrptPedidoCompra_Texto(*r, "obs"), fonte, UrptPedidoCompra_ObsLargura),
                UrptPedidoCompra_ObsPasso);
        },
        TReportBandaLugar::Fim);
    obs.PassoMm = UrptPedidoCompra_ObsPasso;
    obs.PassoInicioMm = UrptPedidoCompra_ObsTopo;
    obs.Altura = [r](const TReportDesenhoInfo &info) {
        const qsizetype linhas =
            ReportLinhasTexto(info, UrptPedidoCompra_Texto(*r, "obs"), info.Fonte(8), UrptPedidoCompra_ObsLargura)
                .size();
        return std::max(UrptPedidoCompra_LinhaMm + 2,
                        UrptPedidoCompra_ObsTopo + double(std::max<qsizetype>(1, linhas)) * UrptPedidoCompra_ObsPasso);
    };
}

bool TrptPedidoCompra::ImprimirPedido(qint64 idCompra)
{
    zqMestre->Close();
    zqMestre->SetSQL(SQLBase());
    zqMestre->SetParam(QStringLiteral("idCompra"), idCompra);
    QuickRepBeforePrint();
    return PrintReport(QuickRep, this, windowTitle(), true);
}

void TrptPedidoCompra::BtnPrintClick()
{
    TDataSet *c = DM1 ? DM1->zqCompras : nullptr;
    if (!c || !c->Active() || c->IsEmpty()) {
        return;
    }
    ImprimirPedido(c->FieldByName(QStringLiteral("idCompra"))->AsInt64());
}
