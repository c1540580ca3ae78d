#include "reports/ui/UrptClienteClassificacao.h"

#include "core/CodedItems.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "reports/URelatoriosVendas.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const double UrptClienteClassificacao_Linha = 4.2;

} // namespace

TrptClienteClassificacao::TrptClienteClassificacao(QWidget *parent)
    : TrptGerencial(SqlClienteClassificacaoBase(), parent)
{
    const QString titulo = QStringLiteral("Relatório de Clientes por Classificação");
    setWindowTitle(titulo);
    QuickRep.Titulo = titulo;
    QuickRep.Paisagem = true;
    // This list's shading starts with grey.
    gZebrado = true;

    btnClassificacao = AddBusca(QStringLiteral("Selecione a Classificação:"), edtClassificacao,
                                QStringLiteral("edtClassificacao"), QStringLiteral("btnClassificacao"), QString());
    connect(btnClassificacao, &QPushButton::clicked, this, &TrptClienteClassificacao::btnClassificacaoClick);
    cbContador = AddFiltro(QStringLiteral("Contador/Credenciado"), new TComboBoxEx2(this));
    cbContador->setObjectName(QStringLiteral("cbContador"));
    QStringList contadores{QStringLiteral("- Nenhum")};
    if (DM1 && DM1->ZConnection->Connected()) {
        contadores =
            ListFromQuery(DM1->ZConnection->Db(),
                          QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE tpCredenciada = 'S' "
                                         "ORDER BY razaoSocial"),
                          QStringLiteral("idPessoa"), false, QStringLiteral("Nenhum"), QStringLiteral("razaoSocial"));
    }
    cbContador->SetItems(contadores);
    cbContador->SetItemIndex(0);

    auto *cidade = new QWidget(this);
    auto *hc = new QHBoxLayout(cidade);
    hc->setContentsMargins(0, 0, 0, 0);
    edtUF = new QLineEdit(QStringLiteral("****"), cidade);
    edtUF->setObjectName(QStringLiteral("edtUF"));
    edtUF->setReadOnly(true);
    edtUF->setMaximumWidth(50);
    edtCidade = new QLineEdit(QStringLiteral("Todos"), cidade);
    edtCidade->setObjectName(QStringLiteral("edtCidade"));
    edtCidade->setReadOnly(true);
    btnCidade = new QPushButton(QStringLiteral(". . ."), cidade);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    hc->addWidget(edtUF);
    hc->addWidget(edtCidade, 1);
    hc->addWidget(btnCidade);
    AddFiltro(QStringLiteral("UF / Cidade"), cidade);
    connect(btnCidade, &QPushButton::clicked, this, &TrptClienteClassificacao::btnCidadeClick);

    chkComClassificacao = AddFiltro(QString(), new QCheckBox(QStringLiteral("Apenas Cliente com Classificação"), this));
    chkComClassificacao->setObjectName(QStringLiteral("chkComClassificacao"));
    chkMensalistas = AddFiltro(QString(), new QCheckBox(QStringLiteral("Apenas Mensalistas"), this));
    chkMensalistas->setObjectName(QStringLiteral("chkMensalistas"));
    chkEndereco = AddFiltro(QString(), new QCheckBox(QStringLiteral("Exibir endereço completo"), this));
    chkEndereco->setObjectName(QStringLiteral("chkEndereco"));
    auto *aniv = new QWidget(this);
    auto *ha = new QHBoxLayout(aniv);
    ha->setContentsMargins(0, 0, 0, 0);
    chkAniversario = new QCheckBox(QStringLiteral("Aniversariando em"), aniv);
    chkAniversario->setObjectName(QStringLiteral("chkAniversario"));
    cbMes = new TComboBoxEx2(aniv);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    QStringList meses;
    for (int m = 1; m <= 12; ++m) {
        meses << QLatin1Char('[') + QString::number(m) + QStringLiteral("] ") + MonthName(m);
    }
    cbMes->SetItems(meses);
    cbMes->SetItemIndex(QDate::currentDate().month() - 1);
    cbMes->setEnabled(false);
    ha->addWidget(chkAniversario);
    ha->addWidget(cbMes, 1);
    AddFiltro(QString(), aniv);
    connect(chkAniversario, &QCheckBox::toggled, cbMes, &QWidget::setEnabled);
    btnLimpar = AddFiltro(QString(), new QPushButton(QStringLiteral("Limpar"), this));
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    connect(btnLimpar, &QPushButton::clicked, this, &TrptClienteClassificacao::btnLimparClick);

    QuickRep.AddColumn(QStringLiteral("Cliente"), 75, QString()).Getter = [](const TReportRow &r) {
        return QVariant(r[QStringLiteral("idPessoa")].toString() + QStringLiteral(" - ") +
                        r[QStringLiteral("razaoSocial")].toString());
    };
    QuickRep.AddColumn(QStringLiteral("Classificação"), 35, QStringLiteral("classificacao"));
    QuickRep.AddColumn(QStringLiteral("Contador/Credenciado"), 55, QStringLiteral("contador"));
    QuickRep.AddColumn(QStringLiteral("Tel"), 25, QStringLiteral("tel"));
    QuickRep.AddColumn(QStringLiteral("Cidade"), 50, QStringLiteral("cidade"));
    QuickRep.AddColumn(QStringLiteral("Cel"), 25, QStringLiteral("cel"));
    QuickRep.AddResumo(
        QStringLiteral("Quantidade: "), [](const TReportRows &, int a, int b) { return QVariant(b - a + 1); },
        TReportFormat::Integer);
}

void TrptClienteClassificacao::btnClassificacaoClick()
{
    Buscar("btnClassificacaoClick", QStringLiteral("Lista auxiliar de Classificações"), SqlBuscaClassificacoes(),
           [this](TDataSet &q) {
               idClassificacao = q.FieldByName(QStringLiteral("ID"))->AsInteger();
               edtClassificacao->setText(q.FieldByName(QStringLiteral("Classificação"))->AsString());
               chkComClassificacao->setEnabled(false);
           });
}

void TrptClienteClassificacao::btnCidadeClick()
{
    Buscar("btnCidadeClick", QStringLiteral("Lista auxiliar de Cidades"), SqlBuscaCidades(), [this](TDataSet &q) {
        codCidade = q.FieldByName(QStringLiteral("Cod. Cidade"))->AsString();
        edtUF->setText(q.FieldByName(QStringLiteral("UF"))->AsString());
        edtCidade->setText(q.FieldByName(QStringLiteral("Cidade"))->AsString());
    });
}

void TrptClienteClassificacao::btnLimparClick()
{
    idClassificacao = 0;
    edtClassificacao->clear();
    chkComClassificacao->setEnabled(true);
    edtCidade->setText(QStringLiteral("Todas"));
    edtUF->setText(QStringLiteral("****"));
    codCidade.clear();
    cbContador->SetItemIndex(0);
}

void TrptClienteClassificacao::Filtrar()
{
    TFiltroClientes f;
    if (idClassificacao > 0) {
        f.IdClassificacao = idClassificacao;
    }
    if (cbContador->currentIndex() > 0) {
        f.IdContador = cbContador->GetCode().toInt();
    }
    f.CodCidade = codCidade;
    if (chkAniversario->isChecked()) {
        f.MesAniversario = cbMes->GetCode().toInt();
    }
    f.ApenasComClassificacao = chkComClassificacao->isEnabled() && chkComClassificacao->isChecked();
    f.ApenasMensalistas = chkMensalistas->isChecked();
    AddSQL(SqlClienteClassificacaoCondicoes(f));

    // The third column: the accountant, or the birth date for the birthdays of a month.
    TReportColumn &terceira = QuickRep.Columns[2];
    if (chkAniversario->isChecked()) {
        terceira.Caption = QStringLiteral("Dt. Nascimento");
        terceira.Field = QStringLiteral("dtNascimento");
        terceira.Format = TReportFormat::Date;
    } else {
        terceira.Caption = QStringLiteral("Contador/Credenciado");
        terceira.Field = QStringLiteral("contador");
        terceira.Format = TReportFormat::Text;
    }
    QuickRep.Bandas.clear();
    if (chkEndereco->isChecked()) {
        // The address line takes the shade of its row.
        const bool primeiraCinza = gZebrado;
        QuickRep.AddBandaLivre(
            UrptClienteClassificacao_Linha,
            [primeiraCinza](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
                if (primeiraCinza != (info.Row.index % 2 == 1)) {
                    p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
                }
                p.setFont(info.Fonte(8));
                p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Endereço: ") + info.Row[QStringLiteral("endereco")].toString());
            },
            TReportBandaLugar::PorLinha);
    }
    QuickRep.Filtro.clear();
}
