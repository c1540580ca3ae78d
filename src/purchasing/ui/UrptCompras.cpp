#include "purchasing/ui/UrptCompras.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/ui/UlstCompras.h"
#include "shell/ui/UBaseForm.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QStringList UrptCompras_SqlFornecedores()
{
    return {QStringLiteral("SELECT p.idPessoa AS `Id. Fornecedor`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
            QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"),
            QStringLiteral("  c.uf AS `UF`, c.cidade AS `Cidade`, p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`,"),
            QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
            QStringLiteral("  p.cep AS `cep`, p.tel AS `Telefone`, p.email AS `e-mail`"),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral("WHERE p.tpFornecedor = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR"),
            QStringLiteral("  p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR"),
            QStringLiteral("  p.rgIe LIKE '%%' OR c.uf LIKE '%%' OR c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR"),
            QStringLiteral("  p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR"),
            QStringLiteral("  p.complemento LIKE '%%' OR p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
            QStringLiteral("ORDER BY p.razaoSocial")};
}

} // namespace

TrptCompras::TrptCompras(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT c.idCompra, c.status, p.razaoSocial, c.dtEmissao, p.tel, p.cel, p.email,"),
                    QStringLiteral("  CONCAT_WS(' - ', ci.cidade, ci.uf) AS Cidade, c.vTotal"),
                    QStringLiteral("FROM compras c"), QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa"),
                    QStringLiteral("LEFT JOIN cidades ci ON ci.codCidade = p.codCidade"),
                    QStringLiteral("WHERE c.dtEmissao BETWEEN :dtInicio AND :dtFim")},
                   parent)
{
    setObjectName(QStringLiteral("rptCompras"));
    setWindowTitle(QStringLiteral("Lista de Pedidos de Compras"));
    QuickRep.Titulo = QStringLiteral("Lista de Pedidos de Compras");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    QuickRep.Zebrado = true;
    QuickRep.ZebradoPrimeira = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);

    auto *fornecedor = new QWidget(PanelForm);
    auto *hf = new QHBoxLayout(fornecedor);
    hf->setContentsMargins(0, 0, 0, 0);
    edtFornecedor = new QLineEdit(QStringLiteral("Todos"), fornecedor);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtFornecedor->setReadOnly(true);
    edtFornecedor->setFocusPolicy(Qt::ClickFocus);
    btnFornecedor = new QPushButton(QStringLiteral(". . ."), fornecedor);
    btnFornecedor->setObjectName(QStringLiteral("btnFornecedor"));
    btnFornecedor->setAutoDefault(false);
    hf->addWidget(edtFornecedor, 1);
    hf->addWidget(btnFornecedor);
    AddFiltro(QStringLiteral("Fornecedor:"), fornecedor);
    connect(btnFornecedor, &QPushButton::clicked, this, &TrptCompras::btnFornecedorClick);

    const QDate hoje = QDate::currentDate();
    auto *periodo = new QWidget(PanelForm);
    auto *hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    edtDtInicio = new TDateEditEx(periodo);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    edtDtFim = new TDateEditEx(periodo);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    edtDtFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    hp->addWidget(edtDtInicio);
    hp->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    hp->addWidget(edtDtFim);
    AddFiltro(QStringLiteral("Período de:"), periodo);

    rgStatus = AddFiltro(QStringLiteral("Status"), new TRadioGroupEx(PanelForm));
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->AddItem(QStringLiteral("Todos"), QString());
    rgStatus->AddItem(QStringLiteral("Aberto"), QStringLiteral("A"));
    rgStatus->AddItem(QStringLiteral("Finalizado"), QStringLiteral("F"));
    rgStatus->SetItemIndex(0);

    QuickRep.AddColumn(QStringLiteral("ID"), 16, QStringLiteral("idCompra"), TReportFormat::Integer, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("St."), 8, QStringLiteral("status"), TReportFormat::Text, Qt::AlignHCenter);
    QuickRep.AddColumn(QStringLiteral("Fornecedor"), 62, QStringLiteral("razaoSocial"));
    QuickRep.AddColumn(QStringLiteral("Dt. Emissão"), 20, QStringLiteral("dtEmissao"), TReportFormat::Date);
    QuickRep.AddColumn(QStringLiteral("Tel"), 24, QStringLiteral("tel"));
    QuickRep.AddColumn(QStringLiteral("Cel"), 24, QStringLiteral("cel"));
    QuickRep.AddColumn(QStringLiteral("Email"), 45, QStringLiteral("email"));
    QuickRep.AddColumn(QStringLiteral("Cidade"), 50, QStringLiteral("Cidade"));
    QuickRep.AddColumn(QStringLiteral("Total"), 26, QStringLiteral("vTotal"), TReportFormat::Money, Qt::AlignRight);
}

void TrptCompras::btnFornecedorClick()
{
    GuardHandler(this, "btnFornecedorClick", [this] {
        TConexao *c = zqMestre->Connection();
        if (!c) {
            return;
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Fornecedores"));
        busca.zrqAuxiliar->SetSQL(UrptCompras_SqlFornecedores());
        TDataSet *z = busca.zrqAuxiliar;
        const int r = ExecutarBuscaCompras ? ExecutarBuscaCompras(busca) : busca.exec();
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        IdFornecedor = z->FieldByName(QStringLiteral("Id. Fornecedor"))->AsInt64();
        edtFornecedor->setText(z->FieldByName(QStringLiteral("Razão Social"))->AsString());
    });
}

void TrptCompras::Filtrar()
{
    const QDate inicio = edtDtInicio->date();
    const QDate fim = edtDtFim->date();
    zqMestre->SetParam(QStringLiteral("dtInicio"), inicio);
    zqMestre->SetParam(QStringLiteral("dtFim"), fim);
    QString filtro = QStringLiteral("Periodo de:") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" a ") + fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(": ");
    const QString status = rgStatus->IndexByValue().toString();
    if (!status.isEmpty()) {
        AddSQL(QStringLiteral("  AND c.status = :status"), QStringLiteral("status"), status);
        filtro += QStringLiteral("Status: [") + status + QStringLiteral("]:");
    }
    if (IdFornecedor > 0) {
        AddSQL(QStringLiteral("  AND c.idPessoa = :idFornecedor"), QStringLiteral("idFornecedor"), IdFornecedor);
        filtro += QStringLiteral(" Fornecedor: ") + edtFornecedor->text() + QStringLiteral(":");
    }
    AddSQL(QStringLiteral("ORDER BY c.idCompra"));
    QuickRep.Filtro = filtro;
}
