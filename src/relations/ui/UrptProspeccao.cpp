#include "relations/ui/UrptProspeccao.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "relations/ui/TelasProspeccao.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UUCControls.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

TrptProspeccao::TrptProspeccao(QWidget *parent) : TrptFiltrado(SqlBaseRelatorioProspeccao(), parent)
{
    setObjectName(QStringLiteral("rptProspeccao"));
    setWindowTitle(QStringLiteral("Prospecção"));
    QuickRep.Titulo = QStringLiteral("Prospecção");
    QuickRep.Paisagem = true;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(0xEE, 0xEE, 0xEE);
    QuickRep.Summary = false;

    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    const QDate hoje = QDate::currentDate();
    dtInicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), periodo);
    dtInicio->setObjectName(QStringLiteral("dtInicio"));
    dtFim = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), periodo);
    dtFim->setObjectName(QStringLiteral("dtFim"));
    for (QDateEdit *d : {dtInicio, dtFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    h->addWidget(dtInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    h->addWidget(dtFim);
    AddFiltro(QStringLiteral("De "), periodo);
    auto *vendedor = new QWidget(this);
    auto *hv = new QHBoxLayout(vendedor);
    hv->setContentsMargins(0, 0, 0, 0);
    edtVendedor = new QLineEdit(QStringLiteral("Todos"), vendedor);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->setReadOnly(true);
    btnVendedor = new QPushButton(QStringLiteral(". . ."), vendedor);
    btnVendedor->setObjectName(QStringLiteral("btnVendedor"));
    btnVendedor->setAutoDefault(false);
    hv->addWidget(edtVendedor, 1);
    hv->addWidget(btnVendedor);
    AddFiltro(QStringLiteral("Vendedor:"), vendedor);
    cbSolOrcamento = AddFiltro(QStringLiteral("Sol. Orçamento"), new QComboBox(this));
    cbSolOrcamento->setObjectName(QStringLiteral("cbSolOrcamento"));
    cbSolOrcamento->addItems({QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    cbSituacao = AddFiltro(QStringLiteral("Situação"), new QComboBox(this));
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItem(QStringLiteral("Todos"));
    for (const QString &c : CodigosSituacaoProspeccao()) {
        cbSituacao->addItem(SituacaoProspeccao(c));
    }
    cbReacao = AddFiltro(QStringLiteral("Reação"), new QComboBox(this));
    cbReacao->setObjectName(QStringLiteral("cbReacao"));
    cbReacao->addItem(QStringLiteral("Todos"));
    cbReacao->addItems(ReacoesProspeccao());

    TReportGroup g;
    g.KeyField = QStringLiteral("idVendedor");
    g.Header = [](const TReportRow &row) { return row[QStringLiteral("nomeVendedor")]; };
    g.FooterCaption = QString();
    g.Resumo.push_back({QStringLiteral("Quant."),
                        [](const TReportRows &, int primeira, int ultima) { return QVariant(ultima - primeira + 1); },
                        TReportFormat::Integer, 0});
    QuickRep.Groups.push_back(g);
    QuickRep.AddColumn(QStringLiteral("ID"), 14, QStringLiteral("idProspeccao"), TReportFormat::Integer, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("Dt.  Prospecção"), 28, QStringLiteral("dtHrProspeccao"));
    QuickRep.AddColumn(QStringLiteral("Reação"), 34, QStringLiteral("nomeReacao"));
    QuickRep.AddColumn(QStringLiteral("ST"), 8, QStringLiteral("status"));
    QuickRep.AddColumn(QStringLiteral("Empresa"), 60, QStringLiteral("nome"));
    QuickRep.AddColumn(QStringLiteral("Responsável"), 45, QStringLiteral("responsavel"));
    QuickRep.AddColumn(QStringLiteral("Tel/Cel"), 40, QStringLiteral("telCel"));
    QuickRep.AddColumn(QStringLiteral("SO"), 10, QStringLiteral("orcamento"));
    // The notes on a second line, only under a visit that has them.
    auto &obs = QuickRep.AddBandaLivre(0, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        p.setFont(info.Fonte(8));
        p.drawText(r.adjusted(14, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                   QStringLiteral("Obs: ") + info.Row[QStringLiteral("obs")].toString().simplified());
    });
    obs.Altura = [](const TReportDesenhoInfo &info) {
        return info.Row[QStringLiteral("obs")].toString().trimmed().isEmpty() ? 0.0 : 4.5;
    };
    QuickRep.AddResumo(
        QStringLiteral("Quant."), [](const TReportRows &, int primeira, int ultima) { return QVariant(ultima - primeira + 1); },
        TReportFormat::Integer);
    connect(btnVendedor, &QPushButton::clicked, this,
            [this] { GuardHandler(this, "btnVendedorClick", [this] { btnVendedorClick(); }); });
}

void TrptProspeccao::showEvent(QShowEvent *event)
{
    const bool primeira = !findChild<TUCControls *>();
    TrptFiltrado::showEvent(event);
    if (!primeira) {
        return;
    }
    auto *uc = new TUCControls(this, QStringLiteral("rptProspeccao"));
    uc->AplicarDireitos();
    // Without the right to choose, the operator reports on his own seller.
    if (!btnVendedor->isEnabled()) {
        if (TConexao *c = ConexaoCompartilhada()) {
            GuardHandler(this, "FormShow", [this, c] {
                if (const auto v = TelasProspeccao_VendedorDoOperador(*c)) {
                    m_idVendedor = v->Id;
                    edtVendedor->setText(QLatin1Char('[') + QString::number(v->Id) + QStringLiteral("] ") + v->Nome);
                }
            });
        }
    }
}

TFiltroProspeccao TrptProspeccao::Filtro() const
{
    return TelasProspeccao_Filtro(dtInicio, dtFim, m_idVendedor, cbSolOrcamento, cbSituacao, cbReacao);
}

void TrptProspeccao::Filtrar()
{
    QVariantMap p;
    const QStringList c = CondicoesProspeccao(Filtro(), p);
    AddSQL(QStringLiteral("   AND (") + c.join(QStringLiteral(") AND (")) + QLatin1Char(')'));
    AddSQL(QStringLiteral(" ORDER BY p.razaoSocial, pr.idVendedor, pr.idProspeccao"));
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QuickRep.Filtro = QStringLiteral("Período: ") + dtInicio->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" a ") + dtFim->date().toString(QStringLiteral("dd/MM/yyyy"));
}

void TrptProspeccao::btnVendedorClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Vendedores"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("WHERE p.tpFuncionario = 'S' AND p.tpVendedor = 'S'"),
        QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    bool ok = false;
    const qint64 id = d->FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(&ok);
    if (ok) {
        m_idVendedor = id;
        edtVendedor->setText(QLatin1Char('[') + QString::number(id) + QStringLiteral("] ") +
                             d->FieldByName(QStringLiteral("Razão Social"))->AsString());
    }
}
