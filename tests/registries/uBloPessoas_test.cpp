// The writer of imported persons against the test server: finding a person by document (none,
// one, two with the same document), inserting with a key from getId, updating, the city code
// left out when empty, names and number kept whole (or refused), what a failure leaves, and no commit.
#include "PessoasTeste.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "registries/uBloPessoas.h"

#include <gtest/gtest.h>

namespace Teste_uBloPessoas {

namespace {

class PessoasBloTest : public PessoasTeste::Fixture
{
protected:
    void Pessoa(int id, const char *cpfCnpj, const char *razao, const char *codCidade = "3550308")
    {
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, codCidade, tipo, email, "
                            "idPlanoVenda) VALUES (%1, '%2', '%3', '%4', 'J', 'A@B.COM', 2)")
                 .arg(id)
                 .arg(QLatin1String(razao), QLatin1String(cpfCnpj), QLatin1String(codCidade)));
    }
    QString Coluna(int id, const char *coluna)
    {
        return Texto(QStringLiteral("SELECT %1 FROM pessoas WHERE idPessoa = %2").arg(QLatin1String(coluna)).arg(id));
    }
};

TEST_F(PessoasBloTest, AnUnknownDocumentAnswersNoneAndLeavesTheRecord)
{
    TPessoasBlo blo(conexao.get());
    blo.dto()->Razaosocial = QStringLiteral("O QUE HAVIA");
    EXPECT_EQ(nullptr, blo.SelectByCpfCnpj(QStringLiteral("11222333000181")));
    EXPECT_EQ(QStringLiteral("O QUE HAVIA"), blo.dto()->Razaosocial);
}

TEST_F(PessoasBloTest, AnEmptyDocumentIsRefused)
{
    TPessoasBlo blo(conexao.get());
    try {
        blo.SelectByCpfCnpj(QString());
        FAIL() << "no error";
    } catch (const EParamError &e) {
        EXPECT_EQ(QStringLiteral("Informe o CPF/CNPJ da pessoa"), e.message());
    }
}

TEST_F(PessoasBloTest, AStoredDocumentFillsTheRecordAlsoWithWhatOnlyTheLoaderReads)
{
    Exec(QStringLiteral("INSERT INTO rotas (idRota, nome, taxaEntrega) VALUES (3, 'NORTE', 4)"));
    Pessoa(20, "11222333000181", "FORNECEDOR UM");
    Exec(QStringLiteral("UPDATE pessoas SET idRota = 3, numero = '99', dtNascimento = '1990-02-03', "
                        "limiteCredito = 10.5 WHERE idPessoa = 20"));
    TPessoasBlo blo(conexao.get());
    const std::shared_ptr<TPessoaDto> p = blo.SelectByCpfCnpj(QStringLiteral("11222333000181"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(blo.dto(), p); // the writer's own record
    EXPECT_EQ(20, p->Idpessoa());
    EXPECT_EQ(QStringLiteral("FORNECEDOR UM"), p->Razaosocial);
    EXPECT_EQ(QStringLiteral("SAO PAULO"), p->Cidade);
    EXPECT_EQ(QStringLiteral("SP"), p->Uf);
    EXPECT_EQ(QStringLiteral("NORTE"), p->Nomerota);
    EXPECT_EQ(Currency(4), p->Taxarota);
    EXPECT_EQ(2, p->IdPlanoVenda);
    EXPECT_EQ(QStringLiteral("99"), p->Numero);
    EXPECT_EQ(QDate(1990, 2, 3), p->Dtnascimento);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("10.5")), p->Limitecredito);
}

TEST_F(PessoasBloTest, OfTwoPersonsWithOneDocumentTheFirstTheServerGivesWins)
{
    Pessoa(31, "52998224725", "PRIMEIRO");
    Pessoa(30, "52998224725", "SEGUNDO");
    const QString primeiro = Texto(QStringLiteral("SELECT idPessoa FROM pessoas WHERE cpfCnpj = '52998224725'"));
    TPessoasBlo blo(conexao.get());
    const std::shared_ptr<TPessoaDto> p = blo.SelectByCpfCnpj(QStringLiteral("52998224725"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(primeiro.toInt(), p->Idpessoa());
}

TEST_F(PessoasBloTest, AnInsertTakesAKeyKeepsTheNamesAndTheNumberWholeAndNeverCommits)
{
    TPessoasBlo blo(conexao.get());
    blo.Clear();
    TPessoaDto &p = *blo.dto();
    // A note's party: xNome and xFant of 60 characters, a number with its block.
    const QString razao = QStringLiteral("COOPERATIVA AGROPECUARIA DOS PRODUTORES DO VALE DO PARAIBA S");
    const QString fantasia = QStringLiteral("F").repeated(60);
    p.Razaosocial = razao;
    p.Nomefantasia = fantasia;
    p.Numero = QStringLiteral("1500 BLOCO B");
    p.Cpfcnpj = QStringLiteral("12ABC34501DE35");
    p.Tipo = QStringLiteral("J");
    p.Tpfornecedor = QStringLiteral("S");
    p.Limitecredito = Currency::fromSql(QStringLiteral("1234.56"));
    p.Contratodata = QDate(2024, 6, 1);
    blo.Gravar();
    const int id = p.Idpessoa();
    ASSERT_GT(id, 0);
    EXPECT_EQ(razao, Coluna(id, "razaoSocial"));
    EXPECT_EQ(fantasia, Coluna(id, "nomeFantasia"));
    EXPECT_EQ(QStringLiteral("1500 BLOCO B"), Coluna(id, "numero"));
    EXPECT_EQ(QStringLiteral("12ABC34501DE35"), Coluna(id, "cpfCnpj"));
    EXPECT_EQ(QStringLiteral("S"), Coluna(id, "tpFornecedor"));
    EXPECT_EQ(QStringLiteral(""), Coluna(id, "tpCliente")); // every listed column is written
    EXPECT_EQ(QStringLiteral("1234.56"), Coluna(id, "limiteCredito"));
    EXPECT_EQ(QStringLiteral("2024-06-01"), Coluna(id, "contratoData"));
    // A date never set (or set to day zero) is no date: NULL, never 1899-12-30.
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "dtNascimento"));
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "dtAdmissao"));
    // The empty city code is left out: the column takes its default.
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "codCidade"));
    // The caller commits: another workstation does not see the row yet.
    EXPECT_EQ(0,
              ScalarOnSecond(
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idPessoa = %2").arg(PessoasTeste::T("pessoas")).arg(id))
                  .toInt());
}

TEST_F(PessoasBloTest, ANameLongerThanItsColumnIsRefusedNeverCut)
{
    struct Case
    {
        const char *nome;
        void (*preencher)(TPessoaDto &);
    };
    const Case cases[] = {
        {"a legal name of 61", [](TPessoaDto &p) { p.Razaosocial = QStringLiteral("R").repeated(61); }},
        {"a trade name of 61",
         [](TPessoaDto &p) {
             p.Razaosocial = QStringLiteral("CERTA");
             p.Nomefantasia = QStringLiteral("F").repeated(61);
         }},
        {"a number of 61",
         [](TPessoaDto &p) {
             p.Razaosocial = QStringLiteral("CERTA");
             p.Numero = QStringLiteral("9").repeated(61);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TPessoasBlo blo(conexao.get());
        blo.Clear();
        c.preencher(*blo.dto());
        try {
            blo.Gravar();
            FAIL() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TPessoasBlo.Gravar: Erro ao Gravar Pessoas.\r")))
                << e.message().toStdString();
        }
        EXPECT_EQ(0, blo.dto()->Idpessoa());
    }
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM pessoas")));
}

TEST_F(PessoasBloTest, AnUpdateRewritesEveryColumnButAnEmptyCityCode)
{
    Pessoa(40, "11222333000181", "ANTIGO");
    TPessoasBlo blo(conexao.get());
    TPessoaDto &p = *blo.dto();
    p.ForceId(40);
    p.Razaosocial = QStringLiteral("NOVO");
    blo.Gravar();
    EXPECT_EQ(40, p.Idpessoa());
    EXPECT_EQ(QStringLiteral("NOVO"), Coluna(40, "razaoSocial"));
    EXPECT_EQ(QStringLiteral("3550308"), Coluna(40, "codCidade")); // kept
    EXPECT_EQ(QStringLiteral(""), Coluna(40, "email"));            // the record had none
    EXPECT_EQ(QStringLiteral(""), Coluna(40, "cpfCnpj"));

    p.Codcidade = QStringLiteral("3304557");
    blo.Gravar();
    EXPECT_EQ(QStringLiteral("3304557"), Coluna(40, "codCidade"));
}

TEST_F(PessoasBloTest, AFailedWriteEmptiesTheRecordAndSaysWhy)
{
    struct Case
    {
        const char *nome;
        int chave;
        const char *codCidade;
    };
    const Case cases[] = {
        {"an insert with a city nobody has", 0, "1234567"},
        {"an update of a person nobody has", 777, "3550308"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TPessoasBlo blo(conexao.get());
        TPessoaDto &p = *blo.dto();
        p.ForceId(c.chave);
        p.Razaosocial = QStringLiteral("FALHA");
        p.Codcidade = QString::fromLatin1(c.codCidade);
        try {
            blo.Gravar();
            FAIL() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TPessoasBlo.Gravar: Erro ao Gravar Pessoas.\r")))
                << e.message().toStdString();
            EXPECT_GT(e.message().size(), QStringLiteral("TPessoasBlo.Gravar: Erro ao Gravar Pessoas.\r").size());
        }
        EXPECT_EQ(0, p.Idpessoa());
        EXPECT_EQ(QString(), p.Razaosocial);
        EXPECT_EQ(QString(), p.Codcidade);
    }
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM pessoas")));
}

TEST_F(PessoasBloTest, TheImportersOrderGivesAStoredPersonTheCallerKeeps)
{
    std::shared_ptr<TPessoaDto> guardado;
    {
        TPessoasBlo blo(conexao.get());
        ASSERT_EQ(nullptr, blo.SelectByCpfCnpj(QStringLiteral("52998224725")));
        blo.Clear();
        blo.dto()->Razaosocial = QStringLiteral("DESTINATARIO");
        blo.dto()->Cpfcnpj = QStringLiteral("52998224725");
        blo.dto()->Codcidade = QStringLiteral("3304557");
        blo.Gravar();
        guardado = blo.dto();
    }
    ASSERT_GT(guardado->Idpessoa(), 0);
    EXPECT_EQ(QStringLiteral("DESTINATARIO"), guardado->Razaosocial);
    TPessoasBlo outro(conexao.get());
    const std::shared_ptr<TPessoaDto> achado = outro.SelectByCpfCnpj(QStringLiteral("52998224725"));
    ASSERT_NE(nullptr, achado);
    EXPECT_EQ(guardado->Idpessoa(), achado->Idpessoa());
    EXPECT_EQ(QStringLiteral("RIO DE JANEIRO"), achado->Cidade);
}

} // namespace

} // namespace Teste_uBloPessoas
