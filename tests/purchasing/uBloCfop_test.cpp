// The CFOP access against the test server: reading, updating one row, inserting a new code,
// a code not found after one found, refused arguments and a failed write.
#include "../fiscal/NumeracaoTeste.h"
#include "core/Exception.h"
#include "purchasing/uBloCfop.h"

#include <gtest/gtest.h>

namespace Teste_uBloCfop {

namespace {

class CfopBloTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES "
                            "('1102', 1, 'COMPRA', 0), ('1949', 1, 'OUTRA ENTRADA', 1)"));
    }
};

TEST_F(CfopBloTest, ReadsAndUpdatesOnlyThatRow)
{
    TCfopBlo blo(conexao.get());
    EXPECT_EQ(blo.dto(), nullptr);
    TCfopDto *c = blo.SelectByCFOP(QStringLiteral("1949"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->fPesquisado);
    EXPECT_EQ(c->fIdNatOp, 1);
    EXPECT_EQ(c->fDescricao, "OUTRA ENTRADA");
    EXPECT_FALSE(c->fEstoque);
    c->fIdNatOp = 2;
    blo.Gravar();
    EXPECT_EQ(Texto(QStringLiteral("SELECT idNatOp FROM cfops WHERE codCfop = '1949'")), "2");
    EXPECT_EQ(Texto(QStringLiteral("SELECT idNatOp FROM cfops WHERE codCfop = '1102'")), "1");
    EXPECT_EQ(Texto(QStringLiteral("SELECT estoque FROM cfops WHERE codCfop = '1949'")), "1");

    // A code not there leaves the record read before.
    EXPECT_EQ(blo.SelectByCFOP(QStringLiteral("6102")), nullptr);
    ASSERT_NE(blo.dto(), nullptr);
    EXPECT_EQ(blo.dto()->fCodCfop, "1949");
}

TEST_F(CfopBloTest, InsertsANewCodeMovingStock)
{
    TCfopBlo blo(conexao.get());
    auto novo = std::make_unique<TCfopDto>(false);
    novo->Clear();
    novo->fCodCfop = QStringLiteral("5102");
    novo->fIdNatOp = 2;
    novo->fDescricao = QStringLiteral("VENDA");
    blo.SetDto(std::move(novo));
    blo.Gravar();
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(idNatOp, '|', descricao, '|', estoque) FROM cfops WHERE codCfop = '5102'")),
              "2|VENDA|0");
}

TEST_F(CfopBloTest, RefusalsAndFailures)
{
    EXPECT_THROW(TCfopBlo(nullptr), EParamError);
    TCfopBlo blo(conexao.get());
    try {
        blo.SelectByCFOP(QString());
        ADD_FAILURE() << "an empty code was read";
    } catch (const EParamError &e) {
        EXPECT_EQ(e.message(), "Informe um CFOP.");
    }
    auto repetido = std::make_unique<TCfopDto>(false);
    repetido->fCodCfop = QStringLiteral("1102");
    blo.SetDto(std::move(repetido));
    try {
        blo.Gravar();
        ADD_FAILURE() << "a repeated code was inserted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TCfopBlo.Gravar: Erro ao Gravar Cfop.\r")))
            << e.message().toStdString();
        EXPECT_GT(e.message().size(), 40);
    }
}

} // namespace

} // namespace Teste_uBloCfop
