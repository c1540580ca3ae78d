#include "finance/ui/UrptPlanoContasCaixa.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

namespace {

QDateTimeEdit *UrptPlanoContasCaixa_Momento(QWidget *pai, const char *nome)
{
    auto *e = new QDateTimeEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    e->setCalendarPopup(true);
    return e;
}

QString UrptPlanoContasCaixa_Momento(const QDateTime &m)
{
    return m.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

TrptPlanoContasCaixa::TrptPlanoContasCaixa(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT c.codContasCaixa, c.descricao, c.tipo FROM contas_caixa AS c")}, parent)
{
    setWindowTitle(QStringLiteral("Relatório do Plano de Contas do Caixa"));
    QuickRep.Titulo = QStringLiteral("Relatório do Plano de contas do Caixa");
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    QuickRep.Summary = false;

    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    dpInicio = UrptPlanoContasCaixa_Momento(periodo, "dpInicio");
    dpFim = UrptPlanoContasCaixa_Momento(periodo, "dpFim");
    h->addWidget(dpInicio);
    h->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período"), periodo);
    rgAgrupamento = new TRadioGroupEx(this);
    rgAgrupamento->setObjectName(QStringLiteral("rgAgrupamento"));
    rgAgrupamento->AddItem(QStringLiteral("Simples"));
    rgAgrupamento->AddItem(QStringLiteral("Detalhado"));
    rgAgrupamento->SetItemIndex(0);
    AddFiltro(QStringLiteral("Agrupamento"), rgAgrupamento);
    rgTipo = new TRadioGroupEx(this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->AddItem(QStringLiteral("Todos"));
    rgTipo->AddItem(QStringLiteral("Crédito"));
    rgTipo->AddItem(QStringLiteral("Débito"));
    rgTipo->SetItemIndex(0);
    AddFiltro(QStringLiteral("Tipo"), rgTipo);
    auto *conta = new QWidget(this);
    auto *hc = new QHBoxLayout(conta);
    hc->setContentsMargins(0, 0, 0, 0);
    edtContas = new QLineEdit(QStringLiteral("Todos"), conta);
    edtContas->setObjectName(QStringLiteral("edtContas"));
    edtContas->setReadOnly(true);
    BitBtn1 = new QPushButton(QStringLiteral(". . ."), conta);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    hc->addWidget(edtContas, 1);
    hc->addWidget(BitBtn1);
    AddFiltro(QStringLiteral("Conta"), conta);
    connect(BitBtn1, &QPushButton::clicked, this, &TrptPlanoContasCaixa::BitBtn1Click);
    connect(edtContas, &QLineEdit::textChanged, this, &TrptPlanoContasCaixa::edtContasChange);

    // An account line: its code and description, its total; an entry line: its moment and
    // history, its value; the blank line before a group has nothing.
    QuickRep.AddColumn(QStringLiteral("Conta"), 150, QString()).Getter = [this](const TReportRow &row) -> QVariant {
        const TLinhaPosicaoContas &l = m_linhas.at(row.index);
        switch (l.Tipo) {
        case TLinhaPosicaoContas::Conta:
            return l.Codigo + QStringLiteral(" - ") + l.Descricao;
        case TLinhaPosicaoContas::Lancamento:
            return QStringLiteral("      ") + UrptPlanoContasCaixa_Momento(l.DtLancamento) + QStringLiteral("   ") +
                   l.Historico;
        case TLinhaPosicaoContas::Espaco:
            break;
        }
        return QString();
    };
    QuickRep.AddColumn(QStringLiteral("Total"), 35, QString(), TReportFormat::Decimal).Getter =
        [this](const TReportRow &row) -> QVariant {
        const TLinhaPosicaoContas &l = m_linhas.at(row.index);
        if (l.Tipo == TLinhaPosicaoContas::Lancamento) {
            return QVariant::fromValue(l.Valor);
        }
        return l.Tipo == TLinhaPosicaoContas::Conta && l.TemTotal ? QVariant::fromValue(l.Total) : QVariant();
    };
    QuickRep.Negrito = [this](const TReportRow &row) {
        return QVariant(row.index >= 0 && row.index < m_linhas.size() && m_linhas.at(row.index).Sintetica());
    };
    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_linhas.size()); },
                                                 [](int, const QString &) { return QVariant(); }));
}

void TrptPlanoContasCaixa::showEvent(QShowEvent *event)
{
    if (!m_mostrado) {
        m_mostrado = true;
        const QDate hoje = QDate::currentDate();
        dpInicio->setDateTime(QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
        dpFim->setDateTime(QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)));
    }
    TrptFiltrado::showEvent(event);
}

TFiltroPosicaoContas TrptPlanoContasCaixa::FiltroAtual() const
{
    TFiltroPosicaoContas f;
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    f.Detalhado = rgAgrupamento->ItemIndex() == 1;
    f.Conta = CodigoConta;
    const int tipo = rgTipo->ItemIndex();
    f.TipoLancamento = tipo == 1 ? QStringLiteral("C") : tipo == 2 ? QStringLiteral("D") : QString();
    return f;
}

void TrptPlanoContasCaixa::BtnPrintClick()
{
    const TFiltroPosicaoContas f = FiltroAtual();
    try {
        if (!DM1 || !DM1->ZConnection) {
            throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
        }
        m_linhas = PosicaoContasCaixa(*DM1->ZConnection, f);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() + QStringLiteral(".\r") +
                        e.message());
    }
    QuickRep.Filtro = QStringLiteral("Periodo de ") + UrptPlanoContasCaixa_Momento(f.Inicio) +
                      QStringLiteral(" a ") + UrptPlanoContasCaixa_Momento(f.Fim) + QStringLiteral("  Conta: ") +
                      (f.Conta.isEmpty() ? QStringLiteral("Todas") : CodigoConta + QStringLiteral(" - ") + edtContas->text());
    Imprimir();
}

void TrptPlanoContasCaixa::BitBtn1Click()
{
    if (!DM1 || !DM1->ZConnection) {
        return;
    }
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar do Plano de Contas"));
    // A bank account is never in the report: it is not offered either.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT codContasCaixa, descricao, tipoLancamento, tipo"), QStringLiteral("FROM contas_caixa"),
        QStringLiteral("WHERE COALESCE(tipo, '') NOT IN ('S', 'B') AND (codContasCaixa LIKE '%%' OR descricao LIKE "
                       "'%%')"),
        QStringLiteral("ORDER BY codContasCaixa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    CodigoConta = d->FieldByName(QStringLiteral("codContasCaixa"))->AsString().trimmed();
    edtContas->setText(d->FieldByName(QStringLiteral("descricao"))->AsString());
}

void TrptPlanoContasCaixa::edtContasChange()
{
    if (!edtContas->text().isEmpty()) {
        rgTipo->SetItemIndex(0);
        rgTipo->setEnabled(false);
    }
}
