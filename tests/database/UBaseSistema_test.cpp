#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "database/UBaseSistema.h"
#include "database/UDefZUVO.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace Teste_UBaseSistema {

namespace {

QString UBaseSistemaTeste_Texto(const QString &sql)
{
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

class UBaseSistemaTest : public ::testing::Test
{
protected:
    // A company database of the program's, migrated once: the reference tables are shaped on it.
    static QString Banco() { return TestDb::Connection().database.toLower() + QStringLiteral("_loja"); }
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        if (const QString erro = CriarBaseCompleta(Banco()); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Banco()));
        }
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(pasta.isValid());
        ScriptedPresenter::Install();
        esquema = TestDb::Connection().database.toLower() + QStringLiteral("_base");
        Apagar();
        conexao = MakeTestConexao();
        conexao->Database = Banco();
        conexao->Connect();
    }
    void TearDown() override
    {
        conexao.reset();
        if (TestDb::Available()) {
            Apagar();
        }
    }

    void Apagar() { TestDb::DropDatabase(TestDb::Database(), esquema, nullptr); }
    static QString Texto(const QString &sql) { return UBaseSistemaTeste_Texto(sql); }
    QString Contar(const QString &banco, const char *tabela) const
    {
        return Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2").arg(banco, QString::fromLatin1(tabela)));
    }
    void Escrever(const char *nome, const QByteArray &conteudo) const
    {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
    QString Pasta() const { return pasta.path() + QLatin1Char('/'); }

    QTemporaryDir pasta;
    QString esquema;
    std::unique_ptr<TConexao> conexao;
};

TEST_F(UBaseSistemaTest, CatalogosDoProgramaEnchemABaseEOPrimeiroUsoCopiaDela)
{
    // The first run of a company database builds the reference schema from the program's data
    // folder and copies its rows; EXTERIOR is the database's own city.
    qputenv("KELMORA_DATA_DIR", QByteArray(KELMORA_SOURCE_DIR "/data"));
    qputenv("KELMORA_BASE_SISTEMA", esquema.toUtf8());
    TDefZUVO::ConfigInicial(*conexao);
    qunsetenv("KELMORA_DATA_DIR");
    qunsetenv("KELMORA_BASE_SISTEMA");

    struct Contagem
    {
        const char *tabela;
        int linhas;
    };
    const Contagem contagens[] = {
        {"bancos", 513}, {"cest", 1184}, {"cfops", 619},    {"cidades", 5571},  {"cnaes", 1331},
        {"cps", 193},    {"ncm", 10504}, {"paises", 253},   {"nat_receita", 0}, {"contas_caixa", 0},
    };
    const QString banco = Banco();
    for (const Contagem &c : contagens) {
        EXPECT_EQ(Contar(esquema, c.tabela), QString::number(c.linhas)) << c.tabela;
        EXPECT_EQ(Contar(banco, c.tabela), QString::number(c.linhas + (QByteArray(c.tabela) == "cidades")))
            << c.tabela;
    }
    for (const QString &b : {esquema, banco}) {
        EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(uf, ' ', cidade) FROM `%1`.cidades WHERE codCidade = 3550308")
                            .arg(b)),
                  QStringLiteral("SP São Paulo"));
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(pNacional, ' ', pInternacional) FROM `%1`.ncm WHERE codNcm = "
                                   "'23091000'")
                        .arg(banco)),
              QStringLiteral("17.29 24.47"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(codCfop, ':', COALESCE(idNatOp, '-'), ':', estoque) "
                                   "ORDER BY codCfop) FROM `%1`.cfops WHERE codCfop IN (1102, 5102, 5929)")
                        .arg(banco)),
              QStringLiteral("1102:1:0,5102:2:0,5929:-:1"));

    // The same files again: nothing to load.
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, QStringLiteral(KELMORA_SOURCE_DIR "/data/base/"), esquema),
              QStringList());
}

TEST_F(UBaseSistemaTest, UmArquivoNovoRecarregaSoASuaTabela)
{
    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL\n104\tCAIXA\n");
    Escrever("paises.tsv", "codPais\tpais\n1058\tBrasil\n");
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), (QStringList{"bancos", "paises"}));
    // Rows a shop keeps in a table without a file stay.
    TestDb::Exec(QStringLiteral("INSERT INTO `%1`.nat_receita (idNatReceita, cst, natReceita, descricao) "
                                "VALUES (1, '04', '101', 'DA LOJA')")
                     .arg(esquema));

    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL S.A.\n237\tBRADESCO\n341\tITAU\n");
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList{"bancos"});
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(codBanco, ' ', nome) ORDER BY codBanco SEPARATOR "
                                   "'|') FROM `%1`.bancos")
                        .arg(esquema)),
              QStringLiteral("001 BANCO DO BRASIL S.A.|237 BRADESCO|341 ITAU"));
    EXPECT_EQ(Contar(esquema, "paises"), QStringLiteral("1"));
    EXPECT_EQ(Contar(esquema, "nat_receita"), QStringLiteral("1"));
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList());
}

TEST_F(UBaseSistemaTest, ArquivoForaDaFormaEhRecusadoEATabelaFicaComoEstava)
{
    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL\n");
    ASSERT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList{"bancos"});

    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"vazio", "", "Arquivo bancos.tsv, linha 1: arquivo vazio, falta o cabeçalho."},
        {"cabeçalho", "codBanco\tdescricao\n237\tBRADESCO\n",
         "Arquivo bancos.tsv, linha 1: o cabeçalho deve ser \"codBanco nome\"."},
        {"campos a menos", "codBanco\tnome\n237\tBRADESCO\n341\n", "Arquivo bancos.tsv, linha 3: 1 campos, esperados 2."},
        // Refused by the server after the table was emptied: the whole table's transaction goes back.
        {"valor grande demais", "codBanco\tnome\n237\tBRADESCO\n341\t" + QByteArray(300, 'I') + '\n',
         "Tabela bancos: "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Escrever("bancos.tsv", c.conteudo);
        try {
            TBaseSistema::Atualizar(*conexao, Pasta(), esquema);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TBaseSistema.Atualizar:\r") +
                                               QString::fromUtf8(c.mensagem)))
                << e.message().toStdString();
        }
        EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(codBanco) FROM `%1`.bancos").arg(esquema)),
                  QStringLiteral("001"));
    }
    // The good file once more is loaded: the refused ones left no digest behind.
    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL\n");
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList());
    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL\n104\tCAIXA\n");
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList{"bancos"});
}

TEST_F(UBaseSistemaTest, DuasEstacoesAoMesmoTempoEnchemCadaTabelaUmaVez)
{
    QByteArray cidades = "codCidade\tuf\tcidade\n";
    for (int i = 0; i < 3000; ++i) {
        cidades += QByteArray::number(3500000 + i) + "\tSP\tCIDADE " + QByteArray::number(i) + '\n';
    }
    Escrever("cidades.tsv", cidades);
    Escrever("bancos.tsv", "codBanco\tnome\n001\tBANCO DO BRASIL\n");
    QStringList carregadas[2];
    QString falhas[2];
    auto estacao = [&](int i) {
        TConexao c;
        ConfigureTestConexao(c, Banco());
        try {
            c.Connect();
            carregadas[i] = TBaseSistema::Atualizar(c, Pasta(), esquema);
        } catch (const Exception &e) {
            falhas[i] = e.message();
        }
    };
    std::thread a(estacao, 0);
    std::thread b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas[0], QString());
    EXPECT_EQ(falhas[1], QString());
    QStringList todas = carregadas[0] + carregadas[1];
    todas.sort();
    EXPECT_EQ(todas, (QStringList{"bancos", "cidades"}));
    EXPECT_EQ(Contar(esquema, "cidades"), QStringLiteral("3000"));
}

TEST_F(UBaseSistemaTest, PastaSemCatalogosNaoCriaNada)
{
    Escrever("outro.tsv", "x\n");
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta(), esquema), QStringList());
    EXPECT_EQ(TBaseSistema::Atualizar(*conexao, Pasta() + QStringLiteral("nao-ha/"), esquema), QStringList());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                        .arg(esquema)),
              QStringLiteral("0"));
}

} // namespace

} // namespace Teste_UBaseSistema
