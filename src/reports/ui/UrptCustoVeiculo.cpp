#include "reports/ui/UrptCustoVeiculo.h"

#include "core/CodedItems.h"
#include "core/UMensagens.h"
#include "reports/UFormatosRelatorio.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The readings and values of the rows, a missing reading as none.
TCustoVeiculo UrptCustoVeiculo_Calcular(const TReportRows &rows, int a, int b)
{
    QList<std::optional<Currency>> leituras;
    QList<Currency> valores;
    for (int i = a; i <= b; ++i) {
        const QVariant l = rows.Value(i, QStringLiteral("leitura"));
        leituras << (l.isNull() ? std::nullopt : std::optional<Currency>(DinheiroDoBanco(l)));
        valores << DinheiroDoBanco(rows.Value(i, QStringLiteral("valor")));
    }
    return CalcularCustoVeiculo(leituras, valores);
}

QString UrptCustoVeiculo_Reais(Currency v)
{
    return QStringLiteral("R$ ") + TextoMascara(v, 2, 4);
}

} // namespace

TrptCustoVeiculo::TrptCustoVeiculo(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Custo por Veículo"));
    QuickRep.Titulo = QStringLiteral("Custo por Veículo");
    QuickRep.Summary = false;
    BitBtn1 = AddBusca(QStringLiteral("Selecione o Plano de Contas do Veículo"), edtContas, QStringLiteral("edtContas"),
                       QStringLiteral("BitBtn1"), QString());
    connect(BitBtn1, &QPushButton::clicked, this, &TrptCustoVeiculo::BitBtn1Click);
    AddPeriodo(QStringLiteral("Período de "), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    dpFim->setDateTime(QDateTime(dpFim->date(), QTime(23, 59, 59)));

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("ID"), 18, QStringLiteral("idLivroCaixa"), TReportFormat::Text);
    QuickRep.AddColumn(QStringLiteral("Dt. Lança."), 32, QStringLiteral("dtLancamento"), TReportFormat::DateTime);
    QuickRep.AddColumn(QStringLiteral("Histórico"), 80, QStringLiteral("historico"));
    QuickRep.AddColumn(QStringLiteral("Leitura"), 28, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) {
            // A reading lower than the one before stands as it was recorded.
            const QVariant l = r[QStringLiteral("leitura")];
            return QVariant(l.isNull() ? QString() : DinheiroDoBanco(l).toBrazilian(3));
        };
    QuickRep.AddColumn(QStringLiteral("Valor"), 28, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) {
            return QVariant(UrptCustoVeiculo_Reais(DinheiroDoBanco(r[QStringLiteral("valor")])));
        };
    QuickRep.AddResumo(
        QStringLiteral("Total KM"),
        [this](const TReportRows &rows, int a, int b) {
            Custo = UrptCustoVeiculo_Calcular(rows, a, b);
            return QVariant(Custo.TotalKm.toBrazilian(3));
        },
        TReportFormat::Text);
    QuickRep.AddResumo(
        QStringLiteral("Total Custo"),
        [](const TReportRows &rows, int a, int b) {
            return QVariant(UrptCustoVeiculo_Reais(UrptCustoVeiculo_Calcular(rows, a, b).TotalCusto));
        },
        TReportFormat::Text);
    QuickRep.AddResumo(
        QStringLiteral("Custo/KM"),
        [](const TReportRows &rows, int a, int b) {
            return QVariant(UrptCustoVeiculo_Reais(UrptCustoVeiculo_Calcular(rows, a, b).CustoKm));
        },
        TReportFormat::Text);
}

void TrptCustoVeiculo::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista auxiliar do Plano de Contas"),
           {
               QStringLiteral("SELECT c.codContasCaixa AS `Cod. Contas Caixa`, c.descricao AS `Descrição`"),
               QStringLiteral("  FROM contas_caixa c"),
               QStringLiteral(" WHERE c.tipo <> 'S' AND c.tipoLancamento = 'D'"),
               QStringLiteral("   AND (c.codContasCaixa LIKE '%%' OR c.descricao LIKE '%%')"),
               QStringLiteral(" ORDER BY c.codContasCaixa"),
           },
           [this](TDataSet &q) {
               MostrarCodigo(edtContas, q, QStringLiteral("Cod. Contas Caixa"), QStringLiteral("Descrição"));
           });
}

void TrptCustoVeiculo::BtnPrintClick()
{
    if (edtContas->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o Plano de Contas do Veículo"), windowTitle(), MsgFlags::Error);
        return;
    }
    Custo = TCustoVeiculo();
    TrptGerencial::BtnPrintClick();
}

void TrptCustoVeiculo::Filtrar()
{
    AddSQL(SqlCustoVeiculo(BracketCode(edtContas->text()), dpInicio->dateTime(), dpFim->dateTime()));
    QuickRep.Filtro = QStringLiteral("Custo por Veículo do período de ") +
                      dpInicio->dateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" a ") +
                      dpFim->dateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - ") +
                      edtContas->text();
}
