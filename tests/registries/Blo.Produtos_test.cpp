// The product table access against the test server: the default select with the stock and
// group joins, products the joins leave out, filters that name their table, posts that never
// write the joined columns, and the duplication of a product.
#include "ProdutosTeste.h"
#include "core/DateHelpers.h"
#include "registries/Blo.Produtos.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_Blo_Produtos {

using Blo::Produtos::TProdutosBlo;

class BloProdutosTest : public ProdutosTeste::Fixture
{
protected:
    void SetUp() override
    {
        ProdutosTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // Group 1 "GERAL" comes with the schema; the trigger gives each product its stock row.
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codBarras, valVenda, tipoProd, "
                            "dtCadastro) VALUES (10, 1, 'RACAO', '789', 1.234, 6, '2024-01-31')"));
        Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = 12.5 WHERE idProduto = 10"));
        Exec(QStringLiteral("INSERT INTO produtos_barras (idProduto, codBarras) VALUES (10, '555')"));
    }

    std::shared_ptr<TObjLst<TProdutosDto>> Lista(const TReturnObjLst<TProdutosDto> &r)
    {
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_NE(nullptr, r.Value);
        return r.Value;
    }
};

TEST_F(BloProdutosTest, DefaultSelectCarriesTheStockAndGroupJoins)
{
    TProdutosBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    ASSERT_EQ(3 + 77 + 3, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  e.estoque,"), sql.at(1));
    EXPECT_EQ(QStringLiteral("  g.descricao AS nomeGrupoProduto,"), sql.at(2));
    EXPECT_EQ(QStringLiteral("  produtos.idProduto,"), sql.at(3));
    EXPECT_EQ(QStringLiteral("  produtos.idgrupoProduto,"), sql.at(4));
    EXPECT_EQ(QStringLiteral("  produtos.idCnae,"), sql.at(5));
    EXPECT_EQ(QStringLiteral("  produtos.tipoProd"), sql.at(79));
    EXPECT_EQ(QStringLiteral("FROM produtos"), sql.at(80));
    EXPECT_EQ(QStringLiteral("  JOIN produtos_estoque AS e ON (e.idProduto      = produtos.idProduto)"), sql.at(81));
    EXPECT_EQ(QStringLiteral("  JOIN grupo_produtos   AS g ON (g.idGrupoProduto = produtos.idGrupoProduto)"),
              sql.at(82));
    for (const QString &linha : sql) {
        EXPECT_FALSE(linha.startsWith(QStringLiteral("  produtos.estoque,"))) << linha.toStdString();
        EXPECT_FALSE(linha.startsWith(QStringLiteral("  produtos.nomeGrupoProduto"))) << linha.toStdString();
    }
}

TEST_F(BloProdutosTest, SelectByBarcodeFillsStockAndGroup)
{
    TProdutosBlo blo(conexao.get());
    auto lista = Lista(blo.SelectBy(QStringLiteral("codBarras"), QStringLiteral("789")));
    ASSERT_EQ(1, lista->Count());
    TProdutosDto &p = *lista->First();
    EXPECT_EQ(TState::Ready, p.State());
    EXPECT_EQ(10, p.IdProduto.Value());
    EXPECT_EQ(Currency::fromRaw(125000), p.EstoqueTotal.Value());
    EXPECT_EQ(QStringLiteral("GERAL"), p.NomeGrupoProduto.Value());
    EXPECT_EQ(QStringLiteral("RACAO"), p.Nome.Value());
    EXPECT_EQ(QDate(2024, 1, 31), p.DtCadastro.Value());
    // The three decimals read stay until a value is assigned, which keeps two.
    EXPECT_EQ(Currency::fromRaw(12340), p.ValVenda.Value());
    p.ValVenda.SetValue(Currency::fromRaw(12345));
    EXPECT_EQ(Currency::fromRaw(12300), p.ValVenda.Value());
    EXPECT_EQ(QStringLiteral("Aplicação"), p.TipoProd.AsString());
    // Columns left NULL stay null in the record.
    EXPECT_TRUE(p.Ncm.IsNull());

    // Only the main barcode is looked at.
    EXPECT_EQ(0, Lista(blo.SelectBy(QStringLiteral("codBarras"), QStringLiteral("555")))->Count());
}

TEST_F(BloProdutosTest, ProductsTheJoinsLeaveOutAreFoundByNoSelect)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (20, 1, 'SEM ESTOQUE')"));
    Exec(QStringLiteral("DELETE FROM produtos_estoque WHERE idProduto = 20"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (21, NULL, 'SEM GRUPO')"));
    Exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (22, 99, 'GRUPO INEXISTENTE')"));
    Exec(QStringLiteral("SET SESSION foreign_key_checks = 1"));

    TProdutosBlo blo(conexao.get());
    for (int id : {20, 21, 22}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(0, Lista(blo.SelectBy(QStringLiteral("produtos.idProduto"), id))->Count());
    }
    auto todos = Lista(blo.SelectAll());
    ASSERT_EQ(1, todos->Count());
    EXPECT_EQ(10, todos->First()->IdProduto.Value());
}

TEST_F(BloProdutosTest, FiltersNameTheirTableWhereTheJoinsShareTheColumn)
{
    TProdutosBlo blo(conexao.get());
    struct Case
    {
        QList<TFilterPair> filtros;
        bool erro;
        qsizetype achados;
    };
    const Case cases[] = {
        {{{QStringLiteral("idProduto"), 10}}, true, 0},
        {{{QStringLiteral("produtos.idProduto"), 10}}, false, 1},
        {{{QStringLiteral("descricao"), QStringLiteral("GERAL")}}, true, 0},
        {{{QStringLiteral("g.descricao"), QStringLiteral("GERAL")}}, false, 1},
        {{{QStringLiteral("nome"), QStringLiteral("RACAO")}, {QStringLiteral("produtos.idgrupoProduto"), 1}}, false, 1},
        // A value is a literal, whatever it holds.
        {{{QStringLiteral("nome"), QStringLiteral("x' OR '1' = '1")}}, false, 0},
        // A column is a name, never a piece of statement.
        {{{QStringLiteral("1 = 1 OR nome"), QStringLiteral("x")}}, true, 0},
        {{{QStringLiteral("nome"), QStringLiteral("RACAO")}, {QStringLiteral("nome) OR (1"), 1}}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filtros.first().first.toStdString());
        // Filter pairs and the single-pair form answer alike.
        for (int forma = 0; forma < (c.filtros.size() == 1 ? 2 : 1); ++forma) {
            const TReturnObjLst<TProdutosDto> r =
                forma == 0 ? blo.SelectBy(c.filtros) : blo.SelectBy(c.filtros.first().first, c.filtros.first().second);
            EXPECT_EQ(c.erro, r.HasError) << r.Mensage.toStdString();
            EXPECT_EQ(c.erro, !r.Mensage.isEmpty()) << r.Mensage.toStdString();
            if (r.Value) {
                EXPECT_EQ(c.achados, r.Value->Count());
            } else {
                EXPECT_TRUE(c.erro);
            }
        }
    }
    // The ambiguity is the server's message, in the result.
    const TReturnObjLst<TProdutosDto> r = blo.SelectBy(QStringLiteral("idProduto"), 10);
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("ambiguous"))) << r.Mensage.toStdString();
    ASSERT_NE(nullptr, r.Value);
    EXPECT_EQ(0, r.Value->Count());
}

TEST_F(BloProdutosTest, PostsNeverWriteTheJoinedColumns)
{
    TProdutosBlo blo(conexao.get());
    // A key taken is never handed out again: the insert gets a later one.
    const qint64 tomado = Texto(QStringLiteral("SELECT getId('produtos')")).toLongLong();
    TProdutosDto novo;
    novo.Nome.SetValue(QStringLiteral("AREIA"));
    novo.IdgrupoProduto.SetValue(1);
    novo.EstoqueTotal.SetValue(Currency(99));
    novo.NomeGrupoProduto.SetValue(QStringLiteral("OUTRO"));
    blo.SetDto(&novo);
    const TReturnBoolean inserido = blo.Post();
    ASSERT_FALSE(inserido.HasError) << inserido.Mensage.toStdString();
    EXPECT_GT(novo.IdProduto.Value(), tomado);
    const QString id = QString::number(novo.IdProduto.Value());
    EXPECT_EQ(QStringLiteral("0.000"),
              Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = ") + id));
    // Columns never assigned take the table's defaults.
    EXPECT_EQ(
        QStringLiteral("A UN 1"),
        Texto(QStringLiteral("SELECT CONCAT_WS(' ', status, un, qtdeDiasVenc) FROM produtos WHERE idProduto = ") + id));

    auto lista = Lista(blo.SelectBy(QStringLiteral("produtos.idProduto"), 10));
    ASSERT_EQ(1, lista->Count());
    TProdutosDto &lido = *lista->First();
    lido.EstoqueTotal.SetValue(Currency(1));
    lido.NomeGrupoProduto.SetValue(QStringLiteral("OUTRO"));
    lido.Nome.SetValue(QStringLiteral("RACAO GATO"));
    blo.SetDto(&lido);
    const TReturnBoolean alterado = blo.Post();
    ASSERT_FALSE(alterado.HasError) << alterado.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("RACAO GATO 12.500 GERAL"),
              Texto(QStringLiteral("SELECT CONCAT_WS(' ', p.nome, e.estoque, g.descricao) FROM produtos p "
                                   "JOIN produtos_estoque e ON e.idProduto = p.idProduto "
                                   "JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto "
                                   "WHERE p.idProduto = 10")));
    EXPECT_EQ(QStringLiteral("GERAL"), Texto(QStringLiteral("SELECT GROUP_CONCAT(descricao) FROM grupo_produtos")));
}

TEST_F(BloProdutosTest, DuplicateTakesANewKeyAndStartsItsOwnStock)
{
    TProdutosBlo blo(conexao.get());
    auto lista = Lista(blo.SelectBy(QStringLiteral("produtos.idProduto"), 10));
    ASSERT_EQ(1, lista->Count());
    TProdutosDto &copia = *lista->First();
    const QDate hoje = QDate::currentDate();
    copia.CodBarras.SetValue(QString());
    copia.DtCadastro.SetValue(hoje);
    copia.DtAtualizacao.SetValue(hoje);
    blo.SetDto(&copia);
    const TReturnBoolean r = blo.Insert();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 novo = copia.IdProduto.Value();
    EXPECT_NE(10, novo);

    auto lidos = Lista(blo.SelectBy(QStringLiteral("produtos.idProduto"), novo));
    ASSERT_EQ(1, lidos->Count());
    const TProdutosDto &d = *lidos->First();
    EXPECT_EQ(QString(), d.CodBarras.Value());
    EXPECT_EQ(hoje, d.DtCadastro.Value());
    EXPECT_EQ(hoje, d.DtAtualizacao.Value());
    EXPECT_EQ(QStringLiteral("RACAO"), d.Nome.Value());
    EXPECT_EQ(Currency::fromRaw(12340), d.ValVenda.Value());
    EXPECT_EQ(TTipoProd::Aplicacao, d.TipoProd.Value());
    EXPECT_EQ(Currency(), d.EstoqueTotal.Value()); // its own new stock row, not the source's
    EXPECT_EQ(QStringLiteral("12.500"),
              Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 10")));
}

} // namespace Teste_Blo_Produtos
