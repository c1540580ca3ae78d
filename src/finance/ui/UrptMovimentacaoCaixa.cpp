#include "finance/ui/UrptMovimentacaoCaixa.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/ui/UReportPreview.h"

#include <QColor>
#include <QPainter>

namespace {

// A value of the credit or debit column as "R$1.234,50"; blank when the row has none.
QVariant UrptMovimentacaoCaixa_Valor(const TReportRow &row, const char *campo)
{
    const QVariant v = row[QLatin1String(campo)];
    if (v.isNull()) {
        return QString();
    }
    return QStringLiteral("R$") + Currency::fromSql(v.toString()).toBrazilian(2);
}

constexpr double UrptMovimentacaoCaixa_AlturaTotais = 12;

} // namespace

TrptMovimentacaoCaixa::TrptMovimentacaoCaixa(QWidget *parent) : TrptSimples({}, parent)
{
    setWindowTitle(QStringLiteral("Movimentação do Caixa"));
    QuickRep.Titulo = QStringLiteral("Movimentação do Caixa");
    QuickRep.Zebrado = true;
    QuickRep.ZebradoPrimeira = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    QuickRep.Summary = false;
    QuickRep.AddColumn(QStringLiteral("C/Caixa"), 22, QStringLiteral("codContasCaixa"));
    QuickRep.AddColumn(QStringLiteral("Histórico"), 62, QStringLiteral("historico"));
    TReportColumn &credito = QuickRep.AddColumn(QStringLiteral("Crédito"), 24, QString());
    credito.Getter = [](const TReportRow &r) { return UrptMovimentacaoCaixa_Valor(r, "valCredito"); };
    credito.Align = Qt::AlignRight;
    TReportColumn &debito = QuickRep.AddColumn(QStringLiteral("Débito"), 24, QString());
    debito.Getter = [](const TReportRow &r) { return UrptMovimentacaoCaixa_Valor(r, "valDebito"); };
    debito.Align = Qt::AlignRight;
    QuickRep.AddColumn(QStringLiteral("Caixa"), 30, QStringLiteral("Caixa"));
    QuickRep.AddColumn(QStringLiteral("Operador"), 28, QStringLiteral("login"));

    // The register and payment line under the page header.
    QuickRep.AddBandaLivre(
        6,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(9, true));
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CAIXA: ") + qrlCaixa);
        },
        TReportBandaLugar::Cabecalho);
    // The summary with the list's four balances, also under an empty movement.
    QuickRep.AddBandaLivre(
        UrptMovimentacaoCaixa_AlturaTotais,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
            const double alto = (r.height() - 1) / 2;
            p.setFont(info.Fonte(9, true));
            p.drawText(QRectF(r.left(), r.top() + 1, 25, alto), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Totais:"));
            const QString itens[][2] = {{QStringLiteral("Créditos:"), QRCredito},
                                        {QStringLiteral("Débitos:"), QRDebito},
                                        {QStringLiteral("Saldo Anterior:"), QRSaldoAnterior},
                                        {QStringLiteral("Saldo Atual:"), QRTotal}};
            const double largura = (r.width() - 25) / 2;
            for (int i = 0; i < 4; ++i) {
                const double x = r.left() + 25 + (i % 2) * largura;
                const double y = r.top() + 1 + (i / 2) * alto;
                p.setFont(info.Fonte(8, true));
                p.drawText(QRectF(x, y, largura / 2, alto), Qt::AlignLeft | Qt::AlignVCenter, itens[i][0]);
                p.setFont(info.Fonte(8));
                p.drawText(QRectF(x + largura / 2, y, largura / 2 - 4, alto), Qt::AlignRight | Qt::AlignVCenter,
                           itens[i][1]);
            }
        },
        TReportBandaLugar::Fim);
}

void TrptMovimentacaoCaixa::BtnPrintClick()
{
    zqMestre->Close();
    zqMestre->SetSQL(FSQLBase);
    for (auto it = FParametros.cbegin(); it != FParametros.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QuickRep.Filtro = QRLabelFiltro;
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true, true);
}
