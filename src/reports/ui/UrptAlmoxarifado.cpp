#include "reports/ui/UrptAlmoxarifado.h"

#include "core/UDataSet.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosProdutos.h"
#include "reports/ui/ULinhasRelatorio.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

Currency UrptAlmoxarifado_V(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]);
}

} // namespace

TrptAlmoxarifado::TrptAlmoxarifado(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Saída por Setor"));
    QuickRep.Titulo = QStringLiteral("Saída por Setor");
    QuickRep.Summary = false;
    BitBtn1 = AddBusca(QStringLiteral("Setor"), edtSetor, QStringLiteral("edtSetor"), QStringLiteral("BitBtn1"),
                       QStringLiteral("Todos"));
    connect(BitBtn1, &QPushButton::clicked, this, &TrptAlmoxarifado::BitBtn1Click);
    AddFiltro(QStringLiteral("Período:"), CriarPeriodoDias(this, dtpInicio, dtpFim));

    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("Setor"));
    g.Header = [](const TReportRow &r) { return QVariant(r[QStringLiteral("Setor")].toString()); };
    g.Footer = false;
    // Each row's subtotal to four decimals, the group's total with two.
    g.Resumo.push_back({QStringLiteral("TOTAL:"),
                        [](const TReportRows &rows, int a, int b) {
                            Currency t;
                            for (int i = a; i <= b; ++i) {
                                t += DinheiroDoBanco(rows.Value(i, QStringLiteral("SubTotal"))).rounded(4);
                            }
                            return QVariant(QStringLiteral("R$") + t.toFixed(2, QLatin1Char(',')));
                        },
                        TReportFormat::Text});
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Data"), 20, QStringLiteral("dtResposta"), TReportFormat::Date);
    QuickRep.AddColumn(QStringLiteral("Produto"), 60, QStringLiteral("Produto"));
    QuickRep.AddColumn(QStringLiteral("Qtde."), 18, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptAlmoxarifado_V(r, "Qtde").toBrazilian(3)); };
    QuickRep.AddColumn(QStringLiteral("V. Uni."), 22, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(TextoMascara(UrptAlmoxarifado_V(r, "valCompra"), 3, 4)); };
    QuickRep.AddColumn(QStringLiteral("Sub. Total"), 22, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptAlmoxarifado_V(r, "SubTotal").toBrazilian(2)); };
    QuickRep.AddColumn(QStringLiteral("Solicitante"), 48, QStringLiteral("Solicitante"));
    AddSomaReais(QStringLiteral("TOTAL GERAL:"), QStringLiteral("SubTotal"), 2);
}

void TrptAlmoxarifado::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista Auxiliar de Setores"),
           {
               QStringLiteral("SELECT s.idSetor AS ID, s.nome AS Nome FROM setores s"),
               QStringLiteral(" WHERE (s.idSetor LIKE '%%' OR s.nome LIKE '%%')"),
               QStringLiteral(" ORDER BY s.idSetor"),
           },
           [this](TDataSet &q) {
               IdSetor = q.FieldByName(QStringLiteral("ID"))->AsInteger();
               edtSetor->setText(q.FieldByName(QStringLiteral("Nome"))->AsString());
           });
}

void TrptAlmoxarifado::Filtrar()
{
    std::optional<qint32> setor;
    if (edtSetor->text() != QLatin1String("Todos") && IdSetor > 0) {
        setor = IdSetor;
    }
    AddSQL(SqlSaidaPorSetor(setor, dtpInicio->date(), dtpFim->date()));
    QuickRep.Filtro = QStringLiteral("Periodo de:") + TextoData(dtpInicio->date()) + QStringLiteral(" a ") +
                      TextoData(dtpFim->date()) + QLatin1Char(':');
}
