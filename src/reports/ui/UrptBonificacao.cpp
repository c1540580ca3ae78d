#include "reports/ui/UrptBonificacao.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"
#include "shell/ui/UBaseForm.h"

#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const double UrptBonificacao_LinhaMm = 4.2;

} // namespace

TrptBonificacao::TrptBonificacao(QWidget *parent) : TrptGerencial(SqlBonificacaoBase(), parent)
{
    setWindowTitle(QStringLiteral("Relatório de bonificação"));
    QuickRep.Titulo = QStringLiteral("Relatório de Bonificação");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;

    btnBeneficiario = AddBusca(QStringLiteral("Beneficiário"), edtBeneficiario, QStringLiteral("edtBeneficiario"),
                               QStringLiteral("btnBeneficiario"), QStringLiteral("Todos"));
    connect(btnBeneficiario, &QPushButton::clicked, this, &TrptBonificacao::btnBeneficiarioClick);
    auto *periodo = new QWidget(this);
    auto *hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    dpInicio = new QDateTimeEdit(InicioDoMes(QDate::currentDate()), periodo);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpFim = new QDateTimeEdit(FimDoMes(QDate::currentDate()), periodo);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    for (QDateTimeEdit *d : {dpInicio, dpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    hp->addWidget(dpInicio);
    hp->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    hp->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período de"), periodo);

    QuickRep.AddGroup(QStringLiteral("nomeRT")).Footer = false;
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Venda"), 20, QStringLiteral("idVenda"));
    QuickRep.AddColumn(QStringLiteral("Vendedor"), 50, QStringLiteral("vendedor"));
    QuickRep.AddColumn(QStringLiteral("Valor"), 25, QStringLiteral("vTotal"), TReportFormat::Money, direita);
    QuickRep.AddColumn(QStringLiteral("Plano de venda"), 40, QStringLiteral("plano"));
    QuickRep.AddColumn(QStringLiteral("status"), 25, QString()).Getter = [](const TReportRow &r) {
        return QVariant(StatusVendaTexto(r[QStringLiteral("status")].toString()));
    };
    QuickRep.AddColumn(QStringLiteral("Cliente"), 60, QStringLiteral("cliente"));
    QuickRep.AddColumn(QStringLiteral("Comissão"), 25, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) {
            return QVariant(DinheiroDoBanco(r[QStringLiteral("vRT")]).toBrazilian(2) + QLatin1Char('$'));
        };
    QuickRep.AddColumn(QStringLiteral("Data"), 25, QStringLiteral("dtVenda"), TReportFormat::Date);
    // The summary block in a fixed-width font, so that its padded columns line up; one band per
    // line, so that a summary of many beneficiaries runs on over the next pages.
    TReportBandaLivre &b = QuickRep.AddBandaLivre(UrptBonificacao_LinhaMm, {}, TReportBandaLugar::Fim);
    b.Linhas = [this](const TReportDesenhoInfo &) { return int(m_resumo.size()); };
    b.DesenharLinha = [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        if (info.Linha < 0 || info.Linha >= int(m_resumo.size())) {
            return;
        }
        p.setFont(info.Fonte(10, false, FonteImpressao::Monoespacada()));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_resumo.at(info.Linha));
    };
}

void TrptBonificacao::btnBeneficiarioClick()
{
    GuardHandler(this, "btnBeneficiarioClick", [this] {
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Beneficiários"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia,"),
            QStringLiteral("       c.cidade AS Cidade, c.uf AS UF"),
            QStringLiteral("  FROM pessoas p"),
            QStringLiteral("  LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral(" WHERE p.tpBeneficiario = 'S'"),
            QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
            QStringLiteral("     OR c.cidade LIKE '%%' OR c.uf LIKE '%%')"),
            QStringLiteral(" ORDER BY p.razaoSocial"),
        });
        busca.Open();
        if (ExecutarBuscaGerencial(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
            busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        idBeneficiario = busca.zrqAuxiliar->FieldByName(QStringLiteral("Id. Pessoa"))->AsInteger();
        edtBeneficiario->setText(busca.zrqAuxiliar->FieldByName(QStringLiteral("Razão Social"))->AsString());
    });
}

void TrptBonificacao::Filtrar()
{
    const std::optional<qint32> id = idBeneficiario > 0 ? std::optional<qint32>(idBeneficiario) : std::nullopt;
    AddSQL(SqlBonificacaoCondicoes(id, dpInicio->dateTime(), dpFim->dateTime()));

    // The summary's own statement: it joins neither the seller nor the plan.
    const TSqlRelatorio resumo = SqlBonificacaoResumo(id, dpInicio->dateTime(), dpFim->dateTime());
    TDataSet q(zqMestre->Connection());
    q.ReadOnly = true;
    q.SetSQL(resumo.SQL);
    for (auto it = resumo.Parametros.cbegin(); it != resumo.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    q.Open();
    QList<TResumoBeneficiario> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << TResumoBeneficiario{q.FieldByName(QStringLiteral("idPessoaRT"))->AsInt64(),
                                      q.FieldByName(QStringLiteral("nomeRT"))->AsString(),
                                      DinheiroDoBanco(q.FieldByName(QStringLiteral("vendas"))->Value()),
                                      DinheiroDoBanco(q.FieldByName(QStringLiteral("comissao"))->Value())};
    }
    m_resumo = LinhasResumoBonificacao(linhas);

    QString filtro;
    if (id) {
        filtro = QStringLiteral("Beneficiario: ") + edtBeneficiario->text();
    }
    QuickRep.Filtro = filtro + QStringLiteral(" Periodo de: ") + TextoDataHora(dpInicio->dateTime()) +
                      QStringLiteral(" a ") + TextoDataHora(dpFim->dateTime());
}
