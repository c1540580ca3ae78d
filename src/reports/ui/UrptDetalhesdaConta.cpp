#include "reports/ui/UrptDetalhesdaConta.h"

#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"

#include <QDateTimeEdit>

TrptDetalhesdaConta::TrptDetalhesdaConta(QWidget *parent) : TrptGerencial(SqlDetalhesdaContaBase(), parent)
{
    setWindowTitle(QStringLiteral("Detalhes da Conta"));
    QuickRep.Titulo = QStringLiteral("Detalhes da Conta");
    QuickRep.Paisagem = false;
    AddPeriodo(QStringLiteral("Período de "), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));

    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("produto"));
    g.Footer = false;
    TReportResumo qtde;
    qtde.Rotulo = QStringLiteral("Qtde.");
    qtde.Format = TReportFormat::Integer;
    qtde.Valor = [](const TReportRows &, int a, int b) { return QVariant(b - a + 1); };
    g.Resumo.push_back(qtde);
    AddSomaReais(QStringLiteral("Sub. Total:"), QStringLiteral("vTotal"), 2, &QuickRep.Groups.back());
    TReportResumo branco;
    branco.Format = TReportFormat::Text;
    branco.Valor = [](const TReportRows &, int, int) { return QVariant(QString()); };
    QuickRep.Groups.back().Resumo.push_back(branco);
    QuickRep.AddColumn(QStringLiteral("Conta"), 20, QStringLiteral("idConta"));
    QuickRep.AddColumn(QStringLiteral("Cliente"), 80, QStringLiteral("razaoSocial"));
    QuickRep.AddColumn(QStringLiteral("Dt. Venc."), 25, QStringLiteral("dtVencimento"), TReportFormat::Date);
    QuickRep.AddColumn(QStringLiteral("Dt. Baixa"), 25, QStringLiteral("dtBaixa"), TReportFormat::Date);
    AddColunaReais(QStringLiteral("Valor"), 30, QStringLiteral("vTotal"), 2);
    QuickRep.Summary = false;
    AddSomaReais(QStringLiteral("TOTAL:"), QStringLiteral("vTotal"), 2);
}

void TrptDetalhesdaConta::showEvent(QShowEvent *event)
{
    dpInicio->setDateTime(InicioDoMes(QDate::currentDate()));
    dpFim->setDateTime(FimDoMes(QDate::currentDate()));
    TrptGerencial::showEvent(event);
}

void TrptDetalhesdaConta::Filtrar()
{
    AddSQL(SqlDetalhesdaContaCondicoes(dpInicio->dateTime(), dpFim->dateTime()));
    QuickRep.Filtro = QStringLiteral("Detalhes das Contas do período de ") + TextoInstanteSql(dpInicio->dateTime()) +
                      QStringLiteral(" a ") + TextoInstanteSql(dpFim->dateTime());
}
