// The generation dialog under offscreen against the private server: the pending sales of the
// period with their items, the limit refused and put back, a ticked sale left with nothing to
// carry unticked with its message, and the generation of the ticked sales committed at once.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "database/UDM1.h"
#include "relations/ui/UfrmGerarEntregas.h"

#include <QDateEdit>
#include <QStandardItemModel>
#include <QTimer>

namespace Teste_UfrmGerarEntregas {

namespace {

class GerarEntregasTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_gerar_tela"); }
    void prepare() override { CriarModeloEntregas(Schema()); }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (const char *sql :
             {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM entrega_itens", "DELETE FROM entrega", "DELETE FROM itens_vendas",
              "DELETE FROM vendas", "DELETE FROM pessoas",
              "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (9, 'ANA', 'S')",
              "INSERT INTO vendas (idVenda, idCliente, razaoSocial, dtVenda, status, vTotal) VALUES "
              "(500, 9, 'ANA', CURRENT_DATE(), 'R', 62), (501, 9, 'ANA', CURRENT_DATE(), 'A', 5)",
              "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde) VALUES "
              "(500, 1, 1, 'RACAO', 'KG', 5), (500, 2, 2, 'AREIA', 'UN', 3), (501, 1, 1, 'RACAO', 'KG', 1)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        dm->ZConnection->Commit();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        dm.reset();
    }
    static QStringList Coluna(QStandardItemModel *m, int c)
    {
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) {
            r << m->item(i, c)->text();
        }
        return r;
    }
    std::unique_ptr<TDM1> dm;
};

TEST_F(GerarEntregasTest, GeneratesTheTickedSalesWithinTheLimits)
{
    TfrmGerarEntregas d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Gerar entregas"));
    EXPECT_EQ(d.dtDe->date(), QDate::currentDate().addDays(-7));
    EXPECT_EQ(Coluna(d.fdmVendas, 1), QStringList{"500"}); // the open sale is not offered
    EXPECT_EQ(Coluna(d.fdmVendas, 3), QStringList{"9 - ANA"});
    EXPECT_EQ(Coluna(d.fdmItens, 4), (QStringList{"5,000", "3,000"}));
    EXPECT_EQ(Coluna(d.fdmItens, 5), (QStringList{"5,000", "3,000"}));

    d.fdmItens->item(0, 4)->setText(QStringLiteral("6"));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Quantidade superior ao limite disponível."));
    EXPECT_EQ(d.fdmItens->item(0, 4)->text(), QStringLiteral("5,000"));

    // A ticked sale with nothing to carry is unticked, and then none is left.
    d.fdmItens->item(0, 4)->setText(QStringLiteral("0"));
    d.fdmItens->item(1, 4)->setText(QStringLiteral("0"));
    d.MarcarTodos(true);
    presenter->answers = {MsgResult::Yes};
    d.btnGerarClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma venda para gerar a entrega."));
    EXPECT_EQ(d.fdmVendas->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM `%1`.entrega").arg(Schema())).toInt(), 0);

    d.fdmItens->item(0, 4)->setText(QStringLiteral("2,5"));
    d.MarcarTodos(true);
    presenter->answers = {MsgResult::Yes};
    d.btnGerarClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Concluido!\r1 vendas geradas para entrega."));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ei.idItem, ':', ei.qtde) ORDER BY ei.idItem) FROM `%1`.entrega e "
                                     "JOIN `%1`.entrega_itens ei ON ei.idEntrega = e.idEntrega WHERE e.idVenda = 500")
                          .arg(Schema()))
                  .toString(),
              QStringLiteral("1:2.500"));
}

} // namespace

} // namespace Teste_UfrmGerarEntregas
