#include "finance/ui/UrptDRG.h"

#include "core/ui/UReportPreview.h"

#include <memory>

TrptDRG::TrptDRG(QWidget *parent) : TrptSimples({}, parent)
{
    setWindowTitle(QRLabel2);
    QuickRep.Summary = false;
    QuickRep.FonteDetalhe = QStringLiteral("Courier New");
    QuickRep.TamanhoFonteDetalhe = 10;
    QuickRep.AddColumn(QString(), 190, QStringLiteral("linha"));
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
