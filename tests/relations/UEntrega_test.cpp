// The pending delivery of a sale against the private server: the remaining quantities after
// earlier deliveries (delivered minus returned), cancelled items left out, nothing written when
// nothing remains, the commit flag, and an id that is not a number refused with the prefix.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"
#include "relations/UEntrega.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QString UEntregaTest_Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_entrega");
}

class EntregaTest : public SchemaFixture
{
protected:
    QString schema() const override { return UEntregaTest_Schema(); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefCidades(db);
            DefPessoas(db);
            DefPessoasKelmora(db);
            DefTipoPg(db);
            DefPlanoVendas(db);
            DefCategorias(db);
            DefGrupoProduto(db);
            DefMarcas(db);
            DefProdutos(db);
            DefProdutosPet(db);
            DefProdutosBarras(db);
            DefProdutosEstoque(db);
            DefVendas(db);
            DefItensVendas(db);
            DefEntrega(db);
            DefEntregaItens(db);
        });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        Exec(QStringLiteral("DELETE FROM entrega_itens"));
        Exec(QStringLiteral("DELETE FROM entrega"));
        Exec(QStringLiteral("DELETE FROM itens_vendas"));
        Exec(QStringLiteral("DELETE FROM vendas"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome) VALUES (1, 'RACAO'), (2, 'AREIA'), (3, 'COLEIRA') "
                            "ON DUPLICATE KEY UPDATE nome = VALUES(nome)"));
        Exec(QStringLiteral("INSERT INTO vendas (idVenda, status) VALUES (500, 'F')"));
        Exec(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde, cancelado) VALUES "
                            "(500, 1, 1, 'RACAO', 'KG', 5, 'N'), (500, 2, 2, 'AREIA', 'UN', 3, 'N'), "
                            "(500, 3, 3, 'COLEIRA', 'UN', 1, 'S')"));
        conexao->Commit();
    }
    QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList Itens(int idEntrega)
    {
        return Linhas(QStringLiteral("SELECT idItem, idProduto, nome, un, qtde, qtdeDevolvida FROM entrega_itens "
                                     "WHERE idEntrega = %1 ORDER BY idItem")
                          .arg(idEntrega));
    }
    int Comprometidas()
    {
        QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("entrega_outra"), schema());
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM entrega")));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// The delivery and its items take their keys from getId, as the delivery screens do: never the
// key a screen has just been handed, and always on this server's residue.
TEST_F(EntregaTest, KeysComeFromGetIdOnThisServer)
{
    Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')"));
    const QString daTela = Linhas(QStringLiteral("SELECT getId('entrega')")).value(0);
    const QString itemDaTela = Linhas(QStringLiteral("SELECT getId('entrega_itens')")).value(0);
    TEntrega e(*conexao);
    e.IdVenda = QStringLiteral("500");
    const int id = e.GerarParaEntrega(false);
    ASSERT_GT(id, 0);
    EXPECT_NE(daTela.toInt(), id);
    EXPECT_EQ(0, id % 2);
    const QStringList itens =
        Linhas(QStringLiteral("SELECT idEntregaItem FROM entrega_itens WHERE idEntrega = %1 ORDER BY idItem").arg(id));
    ASSERT_EQ(2, itens.size());
    for (const QString &k : itens) {
        EXPECT_NE(itemDaTela, k);
        EXPECT_EQ(0, k.toInt() % 2) << k.toStdString();
    }
}

TEST_F(EntregaTest, TheRemainingQuantitiesOfTheLiveItems)
{
    struct Case
    {
        const char *nome;
        const char *anteriores; // earlier delivery rows: (idItem, qtde, qtdeDevolvida)
        QStringList esperado;
    };
    const Case cases[] = {
        {"first delivery", "", {"1|1|RACAO|KG|5.000|0.000", "2|2|AREIA|UN|3.000|0.000"}},
        {"part delivered", "(1, 2, 0)", {"1|1|RACAO|KG|3.000|0.000", "2|2|AREIA|UN|3.000|0.000"}},
        {"returned goods count again", "(1, 5, 1), (2, 3, 0)", {"1|1|RACAO|KG|1.000|0.000"}},
        {"all delivered", "(1, 5, 0), (2, 3, 0)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM entrega_itens"));
        Exec(QStringLiteral("DELETE FROM entrega"));
        if (*c.anteriores) {
            Exec(QStringLiteral("INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (90, 500, 'E')"));
            QString linhas = QString::fromLatin1(c.anteriores);
            linhas.replace(QStringLiteral("("), QStringLiteral("(90, 1, 'X', "));
            Exec(QStringLiteral("INSERT INTO entrega_itens (idEntrega, idProduto, nome, idItem, qtde, qtdeDevolvida) "
                                "VALUES ") +
                 linhas);
        }
        TEntrega e(*conexao);
        e.IdVenda = QStringLiteral("500");
        const int id = e.GerarParaEntrega(false);
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega WHERE idEntrega <> 90")),
                      QStringList{QStringLiteral("0")});
        } else {
            ASSERT_GT(id, 0);
            EXPECT_EQ(Linhas(QStringLiteral("SELECT idVenda, situacao FROM entrega WHERE idEntrega = %1").arg(id)),
                      QStringList{QStringLiteral("500|A")});
            EXPECT_EQ(Itens(id), c.esperado);
        }
        conexao->Rollback();
    }
}

TEST_F(EntregaTest, CommitsOnlyWhenAsked)
{
    for (const bool commit : {false, true}) {
        TEntrega e(*conexao);
        e.IdVenda = QStringLiteral("500");
        ASSERT_GT(e.GerarParaEntrega(commit), 0);
        EXPECT_EQ(Comprometidas(), commit ? 1 : 0) << commit;
        conexao->Rollback();
    }
}

TEST_F(EntregaTest, AnIdThatIsNoNumberIsRefusedBeforeAnyStatement)
{
    for (const char *id : {"", "500; DROP TABLE entrega", "abc", "-3"}) {
        TEntrega e(*conexao);
        e.IdVenda = QString::fromLatin1(id);
        try {
            e.GerarParaEntrega(false);
            ADD_FAILURE() << id;
        } catch (const Exception &ex) {
            EXPECT_TRUE(ex.message().startsWith(QStringLiteral("TEntrega.GerarParaEntrega\r"))) << id;
        }
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega")), QStringList{QStringLiteral("0")});
}

} // namespace
