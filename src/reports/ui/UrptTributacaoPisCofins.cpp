#include "reports/ui/UrptTributacaoPisCofins.h"

#include "core/CodedItems.h"
#include "core/UMensagens.h"
#include "registries/Cst.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosFiscais.h"
#include "reports/ui/ULinhasRelatorio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QShowEvent>

namespace {

// The exit codes of the report, 05 among them.
QStringList UrptTributacaoPisCofins_Saida()
{
    return {
        QStringLiteral("[01] Operação Tributável (base de cálculo = valor da operação alíquota normal (cumulativo/não "
                       "cumulativo))"),
        QStringLiteral("[02] Operação Tributável (base de cálculo = valor da operação (alíquota diferenciada))"),
        QStringLiteral("[04] Operação Tributável (tributação monofásica (alíquota zero))"),
        QStringLiteral("[05] Operação Tributável - (Substituição Tributária)"),
        QStringLiteral("[06] Operação Tributável (alíquota zero)"),
        QStringLiteral("[07] Operação Isenta da Contribuição"),
        QStringLiteral("[08] Operação Sem Incidência da Contribuição"),
        QStringLiteral("[09] Operação com Suspensão da Contribuição"),
        QStringLiteral("[49] Outras Operações de Saída"),
        QStringLiteral("[99] Outras Operações"),
    };
}

// The entry codes of the registry's list, then 99 in every regime.
QStringList UrptTributacaoPisCofins_Entrada()
{
    QStringList r;
    for (const QString &item : ListarCstPisCofinsEntrada()) {
        if (BracketCode(item) != QLatin1String("99")) {
            r << item;
        }
    }
    r << QStringLiteral("[99] Outras Operações");
    return r;
}

} // namespace

TrptTributacaoPisCofins::TrptTributacaoPisCofins(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Relatório de tributação PIS/COFINS"));
    QuickRep.Titulo = QStringLiteral("Relatório de Tributação PIS\\COFINS");
    cbMovimentacao = AddFiltro(QStringLiteral("Movimentacao"), new QComboBox(this));
    cbMovimentacao->setObjectName(QStringLiteral("cbMovimentacao"));
    cbMovimentacao->addItems({QStringLiteral("[E] Entrada"), QStringLiteral("[S] Saída")});
    cbMovimentacao->setCurrentIndex(1);
    cbCST = AddFiltro(QStringLiteral("CST PIS\\COFINS"), new QComboBox(this));
    cbCST->setObjectName(QStringLiteral("cbCST"));
    cbCST->setMinimumWidth(350);
    AddFiltro(QStringLiteral("Período"), CriarPeriodoDias(this, dtpInicio, dtpFim));
    Filtrar2();
    connect(cbMovimentacao, &QComboBox::currentIndexChanged, this, [this] { Filtrar2(); });

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Produto"), 100, QStringLiteral("produto"));
    QuickRep.AddColumn(QStringLiteral("NCM"), 25, QStringLiteral("ncm"));
    QuickRep.AddColumn(QStringLiteral("Quantidade"), 30, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(TextoMascara(DinheiroDoBanco(r[QStringLiteral("qtde")]), 3, 4)); };
    QuickRep.AddColumn(QStringLiteral("Sub total"), 30, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) {
            return QVariant(TextoMascara(DinheiroDoBanco(r[QStringLiteral("subTotal")]), 2, 4));
        };
    QuickRep.Summary = false;
    QuickRep.AddResumo(
        QStringLiteral("Total Geral"),
        [](const TReportRows &rows, int a, int b) {
            return QVariant(TextoMascara(ReportSomar(rows, QStringLiteral("subTotal"), a, b), 2, 4));
        },
        TReportFormat::Text);
}

void TrptTributacaoPisCofins::Filtrar2()
{
    cbCST->clear();
    cbCST->addItems(cbMovimentacao->currentIndex() == 0 ? UrptTributacaoPisCofins_Entrada()
                                                        : UrptTributacaoPisCofins_Saida());
    cbCST->setCurrentIndex(-1);
}

void TrptTributacaoPisCofins::showEvent(QShowEvent *event)
{
    PeriodoDoMes(dtpInicio, dtpFim);
    TrptGerencial::showEvent(event);
}

void TrptTributacaoPisCofins::BtnPrintClick()
{
    if (cbCST->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um CST."), windowTitle(), MsgFlags::Information);
        return;
    }
    TrptGerencial::BtnPrintClick();
}

void TrptTributacaoPisCofins::Filtrar()
{
    AddSQL(SqlTributacaoPisCofins(BracketCode(cbMovimentacao->currentText()), BracketCode(cbCST->currentText()),
                                  dtpInicio->date(), dtpFim->date()));
    QuickRep.Titulo = QStringLiteral("Relatório de Tributação PIS\\COFINS-") + cbMovimentacao->currentText();
    QuickRep.Filtro = QStringLiteral("Periodo de:") + TextoData(dtpInicio->date()) + QStringLiteral(" a ") +
                      TextoData(dtpFim->date()) + QStringLiteral(" CST: ") + cbCST->currentText();
}
