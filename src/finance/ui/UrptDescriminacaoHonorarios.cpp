#include "finance/ui/UrptDescriminacaoHonorarios.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "finance/RelatoriosReceber.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>

namespace {

TTotaisHonorarios UrptDescriminacaoHonorarios_Totais(const TReportRows &rows, int primeira, int ultima)
{
    TTotaisHonorarios t;
    for (int i = primeira; i <= ultima; ++i) {
        const QVariant v = rows.Value(i, QStringLiteral("vTotal"));
        t.Somar(rows.Value(i, QStringLiteral("idItem")).toInt(), v.isNull() ? Currency() : Currency::fromSql(v.toString()));
    }
    return t;
}

} // namespace

TrptDescriminacaoHonorarios::TrptDescriminacaoHonorarios(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    setWindowTitle(QStringLiteral("Relatório de descriminação de honorários"));
    QuickRep.Titulo = QStringLiteral("Descrimição de Honorários");
    RadioGroup1 = new TRadioGroupEx(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->AddItem(QStringLiteral("Competência"));
    RadioGroup1->AddItem(QStringLiteral("Vencimento"));
    RadioGroup1->SetItemIndex(0);
    AddFiltro(QStringLiteral("Data"), RadioGroup1);
    const QDate hoje = QDate::currentDate();
    auto *datas = new QWidget(this);
    auto *h = new QHBoxLayout(datas);
    h->setContentsMargins(0, 0, 0, 0);
    lblInicio = new QLabel(QStringLiteral("Mês"), datas);
    lblInicio->setObjectName(QStringLiteral("lblInicio"));
    dtpInicio = new TDateEditEx(datas);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    lblFim = new QLabel(QStringLiteral(" a "), datas);
    lblFim->setObjectName(QStringLiteral("lblFim"));
    dtpFim = new TDateEditEx(datas);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    h->addWidget(lblInicio);
    h->addWidget(dtpInicio);
    h->addWidget(lblFim);
    h->addWidget(dtpFim);
    AddFiltro(QString(), datas);
    connect(RadioGroup1, &TRadioGroupEx::ItemClicked, this, &TrptDescriminacaoHonorarios::RadioGroup1Click);
    RadioGroup1Click();

    TReport &r = QuickRep;
    r.AddGroup(QStringLiteral("razaoSocial")).Footer = false;
    r.AddColumn(QStringLiteral("Vencimento"), 22, QStringLiteral("dtVencimento"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Pagamento"), 22, QStringLiteral("dtBaixa"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Conta"), 16, QStringLiteral("idConta"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Item"), 10, QStringLiteral("idItem"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Descrição"), 50, QStringLiteral("nome"));
    r.AddColumn(QStringLiteral("Qtde"), 16, QStringLiteral("qtde"), TReportFormat::Decimal, Qt::AlignRight).Decimals = 3;
    r.AddColumn(QStringLiteral("Val. Un."), 20, QStringLiteral("valUn"), TReportFormat::Money, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Total"), 22, QStringLiteral("vTotal"), TReportFormat::Money, Qt::AlignRight);
    r.AddResumo(QStringLiteral("Honorarios"), [](const TReportRows &rows, int a, int b) {
        return QVariant::fromValue(UrptDescriminacaoHonorarios_Totais(rows, a, b).Honorarios);
    });
    r.AddResumo(QStringLiteral("Vendas"), [](const TReportRows &rows, int a, int b) {
        return QVariant::fromValue(UrptDescriminacaoHonorarios_Totais(rows, a, b).Vendas);
    });
    r.AddResumo(QStringLiteral("Total"), [](const TReportRows &rows, int a, int b) {
        return QVariant::fromValue(UrptDescriminacaoHonorarios_Totais(rows, a, b).Total());
    });
}

void TrptDescriminacaoHonorarios::RadioGroup1Click()
{
    const bool vencimento = RadioGroup1->ItemIndex() == 1;
    lblInicio->setText(vencimento ? QStringLiteral("Periodo de") : QStringLiteral("Mês"));
    lblFim->setVisible(vencimento);
    dtpFim->setVisible(vencimento);
}

void TrptDescriminacaoHonorarios::Filtrar()
{
    const bool competencia = RadioGroup1->ItemIndex() != 1;
    const TSQLRelatorioReceber s = SQLDescriminacaoHonorarios(competencia, dtpInicio->date(), dtpFim->date());
    zqMestre->SetSQL(s.SQL);
    for (auto it = s.Params.cbegin(); it != s.Params.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QuickRep.Filtro = competencia ? QStringLiteral("COMPETENCIA: ") + dtpInicio->date().toString(QStringLiteral("MM/yyyy"))
                                  : QStringLiteral("VENCIMENTO DE ") + dtpInicio->date().toString(QStringLiteral("dd/MM/yyyy")) +
                                        QStringLiteral(" A ") + dtpFim->date().toString(QStringLiteral("dd/MM/yyyy"));
}
