// The natures' table access against the test server: the three selects (a CFOP without a
// nature, one not registered, the same record refilled, refused arguments), storing a new
// nature and an old one with the transfer flag left alone, and failed stores.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "fiscal/uBloNatOp.h"

#include <functional>
#include <gtest/gtest.h>

namespace Teste_uBloNatOp {

namespace {

class NatOpBloTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // The schema's own natures 1 COMPRA and 2 VENDA are there.
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, obs, alteraProduto, transferencia) VALUES "
                            "(5, 'TRANSFERENCIA', 'S', 'ENTRE LOJAS', 'N', 'S')"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp) VALUES ('5102', 2), ('5152', 5), ('5949', NULL)"));
    }
};

TEST_F(NatOpBloTest, TheThreeSelects)
{
    TNatOpBlo blo(conexao.get());
    const std::shared_ptr<TNatOpDto> r = blo.Registro();
    struct Case
    {
        const char *como;
        std::function<std::shared_ptr<TNatOpDto>()> select;
        bool achou;
        int id; // of the record afterwards
        const char *descricao;
    };
    const Case cases[] = {
        {"CFOP of a nature", [&] { return blo.SelectByCFOP(QStringLiteral("5152")); }, true, 5, "TRANSFERENCIA"},
        {"CFOP not registered", [&] { return blo.SelectByCFOP(QStringLiteral("6102")); }, false, 5, "TRANSFERENCIA"},
        {"CFOP without a nature", [&] { return blo.SelectByCFOP(QStringLiteral("5949")); }, true, 0, ""},
        {"by description", [&] { return blo.SelectByDescricao(QStringLiteral("VENDA")); }, true, 2, "VENDA"},
        {"description not there", [&] { return blo.SelectByDescricao(QStringLiteral("VENDA' OR 'x' = 'x")); }, false, 2,
         "VENDA"},
        {"by key", [&] { return blo.SelectById(1); }, true, 1, "COMPRA"},
        {"key 0 without a row", [&] { return blo.SelectById(0); }, false, 1, "COMPRA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.como);
        const std::shared_ptr<TNatOpDto> n = c.select();
        EXPECT_EQ(c.achou ? r.get() : nullptr, n.get()); // the same record, refilled
        EXPECT_EQ(c.id, r->IdNatOp);
        EXPECT_EQ(QString::fromUtf8(c.descricao), r->Descricao);
    }
    blo.SelectByCFOP(QStringLiteral("5152"));
    EXPECT_EQ(QStringLiteral("S"), r->Tipo);
    EXPECT_EQ(QStringLiteral("ENTRE LOJAS"), r->Obs);
    EXPECT_EQ(QStringLiteral("N"), r->AlteraProduto);
    blo.SelectByCFOP(QStringLiteral("5949"));
    EXPECT_TRUE(r->Tipo.isEmpty());
    EXPECT_TRUE(r->Obs.isEmpty());

    struct Recusa
    {
        std::function<void()> select;
        const char *mensagem;
    };
    const Recusa recusas[] = {
        {[&] { blo.SelectByCFOP(QString()); }, "Informe um CFOP."},
        {[&] { blo.SelectByDescricao(QString()); }, "A descrição da natureza de operação."},
        {[&] { blo.SelectById(-1); }, "A ID da natureza de operação deve ser maior ou igual a zero."},
    };
    for (const Recusa &c : recusas) {
        try {
            c.select();
            ADD_FAILURE() << "no error for " << c.mensagem;
        } catch (const EParamError &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
    }
}

TEST_F(NatOpBloTest, StoringLeavesTheTransferFlagAlone)
{
    TNatOpBlo blo(conexao.get());
    TNatOpDto &r = *blo.Registro();
    r.Descricao = QStringLiteral("DEVOLUCAO");
    r.Tipo = QStringLiteral("E");
    r.AlteraProduto = QStringLiteral("S");
    blo.Gravar();
    ASSERT_GT(r.IdNatOp, 5);
    const QString linha = QStringLiteral("SELECT CONCAT_WS('|', descricao, tipo, obs, alteraProduto, transferencia) "
                                         "FROM nat_op WHERE idNatOp = %1");
    EXPECT_EQ(QStringLiteral("DEVOLUCAO|E||S|N"), Texto(linha.arg(r.IdNatOp)));

    ASSERT_NE(nullptr, blo.SelectById(5));
    r.Descricao = QStringLiteral("TRANSF. ENTRE LOJAS");
    blo.Gravar();
    EXPECT_EQ(5, r.IdNatOp);
    EXPECT_EQ(QStringLiteral("TRANSF. ENTRE LOJAS|S|ENTRE LOJAS|N|S"), Texto(linha.arg(5)));
    EXPECT_EQ(QStringLiteral("4"), Texto("SELECT COUNT(*) FROM nat_op"));
}

TEST_F(NatOpBloTest, FailedStores)
{
    TNatOpBlo blo(conexao.get());
    TNatOpDto &r = *blo.Registro();
    r.Descricao = QStringLiteral("NOVA");
    r.Tipo = QStringLiteral("EE"); // wider than its column
    r.AlteraProduto = QStringLiteral("S");
    try {
        blo.Gravar();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TNatOpBlo.Gravar: Erro ao Gravar NatOp.\r"))) << e.what();
    }
    EXPECT_EQ(0, r.IdNatOp);
    ASSERT_NE(nullptr, blo.SelectById(5));
    r.Tipo = QStringLiteral("SS");
    EXPECT_THROW(blo.Gravar(), Exception);
    EXPECT_EQ(5, r.IdNatOp);
    r.Tipo = QStringLiteral("E");
    blo.Gravar();
    EXPECT_EQ(QStringLiteral("3|E"),
              Texto("SELECT CONCAT_WS('|', COUNT(*), MAX(IF(idNatOp = 5, tipo, ''))) FROM nat_op"));
}

} // namespace

} // namespace Teste_uBloNatOp
