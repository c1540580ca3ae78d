#include "reports/ui/UrptRelacaoSimplesProduto.h"

#include "reports/UFormatosRelatorio.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "reports/URelatoriosProdutos.h"

TrptRelacaoSimplesProduto::TrptRelacaoSimplesProduto(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Relação Simples de Produtos"));
    QuickRep.Titulo = QStringLiteral("Relação Simples de Produtos");
    QuickRep.Summary = false;
    cbGrupoProdutos = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    cbGrupoProdutos->setObjectName(QStringLiteral("cbGrupoProdutos"));
    cbTabelaPrecos = AddFiltro(QStringLiteral("Tabela de preços"), new TComboBoxEx2(this));
    cbTabelaPrecos->setObjectName(QStringLiteral("cbTabelaPrecos"));
    QStringList grupos{QStringLiteral("- Todos")};
    QStringList tabelas{QStringLiteral("- Padrão")};
    if (DM1 && DM1->ZConnection->Connected()) {
        const QSqlDatabase db = DM1->ZConnection->Db();
        grupos = ListFromQuery(db, QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos"),
                               QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"),
                               QStringLiteral("descricao"));
        tabelas =
            ListFromQuery(db, QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos ORDER BY idTabelaPreco"),
                          QStringLiteral("idTabelaPreco"), false, QStringLiteral("Padrão"), QStringLiteral("nome"));
    }
    cbGrupoProdutos->SetItems(grupos);
    cbGrupoProdutos->SetItemIndex(0);
    cbTabelaPrecos->SetItems(tabelas);
    cbTabelaPrecos->SetItemIndex(0);
    QuickRep.AddColumn(QStringLiteral("Produto"), 90, QStringLiteral("Produto"));
    QuickRep.AddColumn(QStringLiteral("Grupo"), 45, QStringLiteral("Grupo"));
    QuickRep.AddColumn(QStringLiteral("UN"), 15, QStringLiteral("un"));
    QuickRep
        .AddColumn(QStringLiteral("Val. Venda"), 30, QString(), TReportFormat::Text, Qt::AlignRight | Qt::AlignVCenter)
        .Getter = [](const TReportRow &r) {
        return QVariant(DinheiroDoBanco(r[QStringLiteral("valVenda")]).toBrazilian(3));
    };
    QuickRep.AddResumo(
        QStringLiteral("Qtde.:"),
        [](const TReportRows &, int a, int b) { return QVariant(QString::number(b < a ? 0 : b - a + 1)); },
        TReportFormat::Text);
}

void TrptRelacaoSimplesProduto::Filtrar()
{
    std::optional<qint32> grupo;
    std::optional<qint32> tabela;
    if (cbGrupoProdutos->currentIndex() > 0) {
        grupo = BracketCode(cbGrupoProdutos->currentText()).toInt();
    }
    if (cbTabelaPrecos->currentIndex() > 0) {
        tabela = BracketCode(cbTabelaPrecos->currentText()).toInt();
    }
    AddSQL(SqlRelacaoSimplesProduto(grupo, tabela));
    QuickRep.Filtro = QStringLiteral("Grupo de Produto: ") + cbGrupoProdutos->currentText();
}
