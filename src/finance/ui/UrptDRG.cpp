#include "finance/ui/UrptDRG.h"

#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"

#include <QPainter>
#include <QPen>

#include <memory>

TrptDRG::TrptDRG(QWidget *parent) : TrptSimples({}, parent)
{
    setWindowTitle(QRLabel2);
    QuickRep.Summary = false;
    QuickRep.FonteDetalhe = FonteImpressao::Monoespacada();
    QuickRep.TamanhoFonteDetalhe = 10;
    QuickRep.AddColumn(QString(), 190, QStringLiteral("linha"));
    QuickRep.TamanhoFonteTitulo = 16;
    // Under the title, on every page, a band with a rule two pixels (of the screen's 96 per
    // inch) thick.
    QuickRep.AddBandaLivre(
        2,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &) {
            p.setPen(QPen(Qt::black, 2 * 25.4 / 96));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        },
        TReportBandaLugar::Cabecalho);
}

void TrptDRG::BtnPrintClick()
{
    QuickRep.Titulo = QRLabel2;
    QuickRep.Filtro = QRLabelFiltro;
    const QStringList linhas = QRMemo;
    QuickRep.SetRows(std::make_unique<TFuncRows>([linhas] { return int(linhas.size()); },
                                                 [linhas](int i, const QString &) { return QVariant(linhas.at(i)); }));
    PrintReport(QuickRep, this, windowTitle(), true, true);
}
