#include "finance/ui/UrptCheques.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "finance/ui/UCheques.h"

#include <QDate>
#include <QHBoxLayout>

namespace {

QString UrptCheques_Codigo(const TComboBoxEx2 *c)
{
    return c->currentIndex() > 0 ? c->GetCode().toString() : QString();
}

Currency UrptCheques_Money(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

TResumoCheques UrptCheques_Resumo(const TReportRows &rows, int primeira, int ultima)
{
    TResumoCheques r;
    for (int i = primeira; i <= ultima; ++i) {
        r.Somar(rows.Value(i, QStringLiteral("status")).toString(), UrptCheques_Money(rows.Value(i, QStringLiteral("valor"))));
    }
    return r;
}

} // namespace

TrptFiltroCheques::TrptFiltroCheques(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT ch.*, c.historico, c.tipo, p.razaoSocial AS cliente, b.nome AS nomeBanco"),
                    QStringLiteral("FROM cheques ch"),
                    QStringLiteral("LEFT JOIN contas c ON c.idConta = ch.idConta LEFT JOIN pessoas p ON p.idPessoa = "
                                   "c.idPessoa LEFT JOIN bancos b ON b.codBanco = ch.codBanco"),
                    QStringLiteral("WHERE (1=1)")},
                   parent)
{
    rgFiltro = new TRadioGroupEx(this);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->AddItem(QStringLiteral("Data de Cadastro"));
    rgFiltro->AddItem(QStringLiteral("Bom Para"));
    rgFiltro->SetItemIndex(0);
    AddFiltro(QStringLiteral("Filtro por"), rgFiltro);
    const QDate hoje = QDate::currentDate();
    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    dtpInicio = new TDateEditEx(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim = new TDateEditEx(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    h->addWidget(dtpInicio);
    h->addWidget(dtpFim);
    AddFiltro(QStringLiteral("Período de"), periodo);
    cbStatus = new TComboBoxEx2(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetAutoDrop(false);
    cbStatus->SetItems(QStringList{QStringLiteral(" -  Todos")} + ItensStatusCheque());
    cbStatus->SetItemIndex(0);
    AddFiltro(QStringLiteral("Status"), cbStatus);
    cbTipo = new TComboBoxEx2(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetAutoDrop(false);
    cbTipo->SetItems(QStringList{QStringLiteral(" -  Todos")} + ItensTipoCheque());
    cbTipo->SetItemIndex(0);
    AddFiltro(QStringLiteral("Tipo"), cbTipo);
}

TFiltroCheques TrptFiltroCheques::FiltroAtual() const
{
    TFiltroCheques f;
    f.PorBomPara = rgFiltro->ItemIndex() == 1;
    f.Inicio = dtpInicio->date();
    f.Fim = dtpFim->date();
    f.Status = UrptCheques_Codigo(cbStatus);
    f.Tipo = UrptCheques_Codigo(cbTipo);
    return f;
}

void TrptFiltroCheques::FiltrarCheques(const QString &ordem)
{
    const TFiltroCheques f = FiltroAtual();
    AddSQL(QStringLiteral("  AND ") + CondicaoCheques(f));
    const QVariantMap p = ParametrosCheques(f);
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    AddSQL(QStringLiteral("ORDER BY ") + ordem);
    QuickRep.Filtro = LegendaCheques(f.Inicio, f.Fim, cbStatus->currentText(), cbTipo->currentText());
}

// ---- the cheque report ------------------------------------------------------------------------

TrptCheques::TrptCheques(QWidget *parent) : TrptFiltroCheques(parent)
{
    setWindowTitle(QStringLiteral("Relatório de Cheques"));
    QuickRep.Titulo = QStringLiteral("Relatório de Cheques");
    QuickRep.Paisagem = true;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    TReport &r = QuickRep;
    r.AddColumn(QStringLiteral("ID"), 12, QStringLiteral("idCheque"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Bom Para"), 20, QStringLiteral("bomPara"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Tipo"), 10, QStringLiteral("tipo"));
    r.AddColumn(QStringLiteral("Histórico"), 45, QStringLiteral("historico"));
    r.AddColumn(QStringLiteral("Banco"), 30, QStringLiteral("nomeBanco"));
    r.AddColumn(QStringLiteral("Conta"), 18, QStringLiteral("conta"));
    r.AddColumn(QStringLiteral("Agência"), 14, QStringLiteral("agencia"));
    r.AddColumn(QStringLiteral("Valor"), 22, QStringLiteral("valor"), TReportFormat::Money, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Status"), 20, QString()).Getter = [](const TReportRow &row) {
        return StatusCheque(row[QStringLiteral("status")].toString());
    };
    r.AddColumn(QStringLiteral("Número"), 18, QStringLiteral("numero"));
    r.AddColumn(QStringLiteral("Cliente"), 40, QStringLiteral("cliente"));
    r.AddColumn(QStringLiteral("Proprietário"), 35, QStringLiteral("proprietario"));
    const auto qtde = [](int TResumoCheques::*m) {
        return [m](const TReportRows &rows, int a, int b) { return QVariant(UrptCheques_Resumo(rows, a, b).*m); };
    };
    const auto valor = [](Currency TResumoCheques::*m) {
        return [m](const TReportRows &rows, int a, int b) { return QVariant::fromValue(UrptCheques_Resumo(rows, a, b).*m); };
    };
    r.AddResumo(QStringLiteral("Qtde. Aberto:"), qtde(&TResumoCheques::Abertos), TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Qtde. Compensado:"), qtde(&TResumoCheques::Compensados), TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Qtde. Devolvido:"), qtde(&TResumoCheques::Devolvidos), TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Qtde. TOTAL:"),
                [](const TReportRows &rows, int a, int b) { return QVariant(UrptCheques_Resumo(rows, a, b).Total()); },
                TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Valor Aberto:"), valor(&TResumoCheques::ValAbertos));
    r.AddResumo(QStringLiteral("Valor Compensado:"), valor(&TResumoCheques::ValCompensados));
    r.AddResumo(QStringLiteral("Valor Devolvido:"), valor(&TResumoCheques::ValDevolvidos));
    r.AddResumo(QStringLiteral("Valor TOTAL:"), [](const TReportRows &rows, int a, int b) {
        return QVariant::fromValue(UrptCheques_Resumo(rows, a, b).ValTotal());
    });
}

void TrptCheques::Filtrar()
{
    FiltrarCheques(QStringLiteral("ch.bomPara, ch.idCheque"));
}
