#include "reports/ui/UrptEstoque.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

Currency UrptEstoque_Valor(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]);
}

Currency UrptEstoque_Somar(const TReportRows &rows, int primeira, int ultima)
{
    Currency total;
    for (int i = primeira; i <= ultima; ++i) {
        total += UrptEstoque_Valor(TReportRow{&rows, i}, "subTotal");
    }
    return total;
}

} // namespace

TrptEstoque::TrptEstoque(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Posição do Estoque"));
    QuickRep.Titulo = QStringLiteral("Posição do Estoque");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    BtnCancel->setText(QStringLiteral("Sair"));

    ComboGrupo = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    ComboGrupo->setObjectName(QStringLiteral("ComboGrupo"));
    cbEstoque = AddFiltro(QStringLiteral("Estoque"), new TComboBoxEx2(this));
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    cbTabelaPrecos = AddFiltro(QStringLiteral("Tabela de preços"), new TComboBoxEx2(this));
    cbTabelaPrecos->setObjectName(QStringLiteral("cbTabelaPrecos"));
    btnVendedor = AddBusca(QStringLiteral("Marca"), edtMarca, QStringLiteral("edtMarca"), QStringLiteral("btnVendedor"),
                           QStringLiteral("TODOS"));
    connect(btnVendedor, &QPushButton::clicked, this, [this] { EscolherMarca(edtMarca); });
    rgStatus = new QWidget(this);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    auto *h = new QHBoxLayout(rgStatus);
    h->setContentsMargins(0, 0, 0, 0);
    rbAtivo = new QRadioButton(QStringLiteral("Ativo"), rgStatus);
    rbInativo = new QRadioButton(QStringLiteral("Inativo"), rgStatus);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), rgStatus);
    for (QRadioButton *b : {rbAtivo, rbInativo, rbTodos}) {
        h->addWidget(b);
    }
    rbAtivo->setChecked(true);
    AddFiltro(QStringLiteral("Situação"), rgStatus);

    QStringList estoques{QStringLiteral("- Todos")};
    QStringList tabelas{QStringLiteral("- Padrão")};
    if (DM1 && DM1->ZConnection->Connected()) {
        const QSqlDatabase db = DM1->ZConnection->Db();
        estoques =
            ListFromQuery(db,
                          QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' "
                                         "ORDER BY idEstoque"),
                          QStringLiteral("idEstoque"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
        tabelas =
            ListFromQuery(db, QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos ORDER BY idTabelaPreco"),
                          QStringLiteral("idTabelaPreco"), false, QStringLiteral("Padrão"), QStringLiteral("nome"));
    }
    cbEstoque->SetItems(estoques);
    cbEstoque->SetItemIndex(0);
    cbTabelaPrecos->SetItems(tabelas);
    cbTabelaPrecos->SetItemIndex(0);
    ComboGrupo->SetItems({QStringLiteral("Todos")});
    ComboGrupo->SetItemIndex(0);

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("grupo"));
    g.Header = [](const TReportRow &r) {
        return QVariant(QStringLiteral("Grupo: ") + r[QStringLiteral("grupo")].toString());
    };
    g.Footer = false;
    g.Resumo.push_back({QStringLiteral("Total por Grupo"),
                        [](const TReportRows &rows, int a, int b) {
                            return QVariant(TextoMascara(UrptEstoque_Somar(rows, a, b), 2, 4));
                        },
                        TReportFormat::Text});
    QuickRep.AddColumn(QStringLiteral("ID"), 20, QStringLiteral("idProduto"));
    QuickRep.AddColumn(QStringLiteral("Nome"), 110, QStringLiteral("nome"));
    QuickRep.AddColumn(QStringLiteral("Unid."), 15, QStringLiteral("un"));
    const struct
    {
        const char *titulo;
        const char *campo;
        int minimo;
    } colunas[] = {{"Estoq. Min.", "EstoqueMin", 2},
                   {"Estoq. Atual", "estoqueCalc", 2},
                   {"Val. Venda", "valVenda", 3},
                   {"Subtotal", "subTotal", 2}};
    for (const auto &c : colunas) {
        const char *campo = c.campo;
        const int minimo = c.minimo;
        QuickRep.AddColumn(QString::fromUtf8(c.titulo), 30, QString(), TReportFormat::Text, direita).Getter =
            [campo, minimo](const TReportRow &r) {
                return QVariant(TextoMascara(UrptEstoque_Valor(r, campo), minimo, 4));
            };
    }
    QuickRep.AddResumo(
        QStringLiteral("Total Geral"),
        [](const TReportRows &rows, int a, int b) {
            return QVariant(TextoMascara(UrptEstoque_Somar(rows, a, b), 2, 4));
        },
        TReportFormat::Text);
}

void TrptEstoque::MontaBomboGrupo()
{
    QStringList itens{QStringLiteral("Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        QSqlQuery q(DM1->ZConnection->Db());
        if (q.exec(QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY descricao"))) {
            while (q.next()) {
                itens << QLatin1Char('[') + Zeros(q.value(0).toLongLong(), 3) + QStringLiteral("] ") +
                             q.value(1).toString();
            }
        }
    }
    const QString atual = ComboGrupo->currentText();
    ComboGrupo->SetItems(itens);
    ComboGrupo->SetItemIndex(std::max(0, int(itens.indexOf(atual))));
}

void TrptEstoque::showEvent(QShowEvent *event)
{
    MontaBomboGrupo();
    TrptGerencial::showEvent(event);
}

void TrptEstoque::Filtrar()
{
    TFiltroSaldo f;
    if (ComboGrupo->currentIndex() > 0) {
        f.IdGrupo = ComboGrupo->GetCode().toInt();
    }
    if (cbEstoque->currentIndex() > 0) {
        f.IdEstoque = cbEstoque->GetCode().toInt();
    }
    std::optional<qint32> tabela;
    if (cbTabelaPrecos->currentIndex() > 0) {
        tabela = cbTabelaPrecos->GetCode().toInt();
    }
    if (edtMarca->text() != QStringLiteral("TODOS")) {
        f.IdMarca = CodeFromBracketText(edtMarca->text()).toInt();
    }
    QString situacao = QStringLiteral("Todos");
    if (rbAtivo->isChecked()) {
        f.Status = QStringLiteral("A");
        situacao = rbAtivo->text();
    } else if (rbInativo->isChecked()) {
        f.Status = QStringLiteral("I");
        situacao = rbInativo->text();
    }
    AddSQL(SqlPosicaoEstoque(f, tabela));
    QuickRep.Filtro = QStringLiteral("Situação do Produtos: ") + situacao;
}
