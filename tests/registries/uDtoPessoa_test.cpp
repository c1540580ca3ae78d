// The person snapshot against the test server: a person read with its city and route, one
// without either, a key nobody has, keys of 0 and below that empty it without a query, the key
// forced in, the address text, and a read that fails.
#include "PessoasTeste.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "registries/uDtoPessoa.h"

#include <gtest/gtest.h>

namespace Teste_uDtoPessoa {

namespace {

class PessoaDtoTest : public PessoasTeste::Fixture
{
protected:
    void SetUp() override
    {
        PessoasTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO rotas (idRota, nome, taxaEntrega) VALUES (5, 'CENTRO', 7.50)"));
        Exec(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, tpCliente, razaoSocial, nomeFantasia, cpfCnpj, codCidade, idRota, "
            "logradouro, numero, bairro, limiteCredito, comissaoVenda, dtNascimento, contratoData, diaVencimento, "
            "estadoCivil, idPlanoVenda, idTabelaPreco, pRT, tipo, status) VALUES (10, 'S', 'MARIA DA SILVA', 'MARIA', "
            "'52998224725', '3550308', 5, 'RUA A', '10', 'CENTRO', 1500.25, 2.5, '1980-05-17', '2024-01-31', 12, 'C', "
            "3, "
            "4, 1.75, 'F', 'A')"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo) VALUES (11, 'SEM ENDERECO', 'J')"));
    }
};

TEST_F(PessoaDtoTest, AKeyReadsThePersonWithItsCityAndRoute)
{
    TPessoaDto p(conexao.get());
    p.SetIdpessoa(10);
    EXPECT_EQ(10, p.Idpessoa());
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), p.Razaosocial);
    EXPECT_EQ(QStringLiteral("MARIA"), p.Nomefantasia);
    EXPECT_EQ(QStringLiteral("52998224725"), p.Cpfcnpj);
    EXPECT_EQ(QStringLiteral("S"), p.Tpcliente);
    EXPECT_EQ(QStringLiteral("3550308"), p.Codcidade);
    EXPECT_EQ(QStringLiteral("SAO PAULO"), p.Cidade);
    EXPECT_EQ(QStringLiteral("SP"), p.Uf);
    EXPECT_EQ(5, p.Idrota);
    EXPECT_EQ(QStringLiteral("CENTRO"), p.Nomerota);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("7.5")), p.Taxarota);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1500.25")), p.Limitecredito);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("2.5")), p.Comissaovenda);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.75")), p.Prt);
    EXPECT_EQ(QDate(1980, 5, 17), p.Dtnascimento);
    EXPECT_EQ(QDate(2024, 1, 31), p.Contratodata);
    EXPECT_TRUE(Datas::IsZeroDate(p.Dtadmissao)); // never set
    EXPECT_EQ(12, p.Diavencimento);
    EXPECT_EQ(QStringLiteral("C"), p.Estadocivil);
    EXPECT_EQ(3, p.IdPlanoVenda);
    EXPECT_EQ(4, p.IdTabelaPreco);
    EXPECT_EQ(QStringLiteral("RUA A, 10, CENTRO, SAO PAULO"), p.GetEndereco());
}

TEST_F(PessoaDtoTest, APersonWithoutCityOrRouteHasNone)
{
    TPessoaDto p(conexao.get());
    p.SetIdpessoa(10);
    p.SetIdpessoa(11); // each key reads again: nothing of the first person stays
    EXPECT_EQ(11, p.Idpessoa());
    EXPECT_EQ(QStringLiteral("SEM ENDERECO"), p.Razaosocial);
    EXPECT_EQ(QString(), p.Cidade);
    EXPECT_EQ(QString(), p.Uf);
    EXPECT_EQ(QString(), p.Nomerota);
    EXPECT_EQ(Currency(), p.Taxarota);
    EXPECT_EQ(QString(), p.Cpfcnpj);
    EXPECT_EQ(Currency(), p.Limitecredito);
}

TEST_F(PessoaDtoTest, AKeyNobodyHasLeavesAnEmptySnapshot)
{
    TPessoaDto p(conexao.get());
    p.SetIdpessoa(10);
    p.SetIdpessoa(999);
    EXPECT_EQ(0, p.Idpessoa());
    EXPECT_EQ(QString(), p.Razaosocial);
    EXPECT_EQ(QString(), p.Cidade);
    EXPECT_EQ(0, p.Idrota);
}

TEST_F(PessoaDtoTest, ZeroAndBelowEmptyItWithoutAQuery)
{
    // A connection that was never opened fails any query: emptying must not need one.
    TConexao fechada;
    for (int chave : {0, -5}) {
        SCOPED_TRACE(chave);
        TPessoaDto p(&fechada);
        p.ForceId(10);
        p.Razaosocial = QStringLiteral("MARIA");
        p.Taxarota = Currency(3);
        p.Dtnascimento = QDate(2000, 1, 1);
        EXPECT_NO_THROW(p.SetIdpessoa(chave));
        EXPECT_EQ(0, p.Idpessoa());
        EXPECT_EQ(QString(), p.Razaosocial);
        EXPECT_EQ(Currency(), p.Taxarota);
        EXPECT_TRUE(Datas::IsZeroDate(p.Dtnascimento));
    }
}

TEST_F(PessoaDtoTest, AFailedReadReachesTheCaller)
{
    TConexao fechada;
    TPessoaDto p(&fechada);
    EXPECT_THROW(p.SetIdpessoa(10), Exception);
}

TEST_F(PessoaDtoTest, ForceIdSetsOnlyTheKey)
{
    TPessoaDto p(conexao.get());
    p.ForceId(7);
    EXPECT_EQ(7, p.Idpessoa());
    EXPECT_EQ(QString(), p.Razaosocial);
    EXPECT_EQ(QString(), p.Cidade);
    p.SetIdpessoa(10);
    p.ForceId(8); // the other fields stay as they were
    EXPECT_EQ(8, p.Idpessoa());
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), p.Razaosocial);
}

TEST(PessoaDto, TheAddressLeavesOutEmptyParts)
{
    struct Case
    {
        const char *logradouro, *numero, *bairro, *cidade, *endereco;
    };
    const Case cases[] = {
        {"Rua A", "10", "", "X", "Rua A, 10, X"},
        {"Rua A", "10", "Centro", "X", "Rua A, 10, Centro, X"},
        {"Rua A", "", "", "", "Rua A"},
        {"", "", "Centro", "", ", Centro"},
    };
    for (const Case &c : cases) {
        TPessoaDto p(nullptr);
        p.Logradouro = QString::fromUtf8(c.logradouro);
        p.Numero = QString::fromUtf8(c.numero);
        p.Bairro = QString::fromUtf8(c.bairro);
        p.Cidade = QString::fromUtf8(c.cidade);
        EXPECT_EQ(QString::fromUtf8(c.endereco), p.GetEndereco()) << c.endereco;
    }
}

} // namespace

} // namespace Teste_uDtoPessoa
