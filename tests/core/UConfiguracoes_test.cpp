// The settings table against the real server: defaults, upper-case groups and keys, exact
// round trips, transactions, and password settings kept encrypted.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "core/UProtecao.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace Teste_UConfiguracoes {

class ConfigTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        SetProtectionKey(QByteArray(32, 'k'));
    }
};

TEST_F(ConfigTest, MissingRowOrNullGivesTheDefault)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('INFOGERAL', 'NULO', NULL)"));
    EXPECT_EQ(GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Falta"), 42, *conexao).toInt(), 42);
    EXPECT_EQ(GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Nulo"), QStringLiteral("d"), *conexao).toString(),
              QStringLiteral("d"));
    EXPECT_EQ(TestDb::ConfigRowCount(), 1);
}

TEST_F(ConfigTest, RoundTripsExactlyWithUpperCaseGroupAndKey)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QVariant value;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("O'Brien \\ 'x' \\\\ \"y\""), QStringLiteral("O'Brien \\ 'x' \\\\ \"y\"")},
        {QStringLiteral("Ração, São João; ç ã é ü"), QStringLiteral("Ração, São João; ç ã é ü")},
        {QStringLiteral("'; DROP TABLE configuracoes; --"), QStringLiteral("'; DROP TABLE configuracoes; --")},
        {true, QStringLiteral("True")},
        {false, QStringLiteral("False")},
        {123, QStringLiteral("123")},
        // Every workstation writes the same decimal comma, whatever its locale.
        {1.5, QStringLiteral("1,5")},
        {QVariant::fromValue(Currency::fromRaw(-12345)), QStringLiteral("-1,2345")},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString chave = QStringLiteral("Chave%1").arg(++i);
        SetConfig(QStringLiteral("InfoGeral"), chave, c.value, true, *conexao);
        EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("INFOGERAL"), chave.toUpper()).toString(), c.stored);
        EXPECT_EQ(GetConfig(QStringLiteral("INFOGERAL"), chave, QStringLiteral("padrão"), *conexao).toString(),
                  c.stored);
        EXPECT_EQ(GetConfig(QStringLiteral("infogeral"), chave.toLower(), QString(), *conexao).toString(), c.stored);
    }
    EXPECT_EQ(TestDb::ConfigRowCount(), i);
    // An empty text leaves no row (the real column takes no NULL), and so reads as the default,
    // also over a stored value.
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Vazia"), QStringLiteral("x"), true, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Vazia"), QString(), true, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Nunca"), QString(), true, *conexao);
    EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("INFOGERAL"), QStringLiteral("VAZIA")).toString(),
              QStringLiteral("<no row>"));
    EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("INFOGERAL"), QStringLiteral("NUNCA")).toString(),
              QStringLiteral("<no row>"));
    EXPECT_EQ(GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Vazia"), 7, *conexao).toInt(), 7);
}

TEST_F(ConfigTest, SecondSetUpdatesTheSameRow)
{
    REQUIRE_TEST_DB();
    SetConfig(QStringLiteral("Vendas"), QStringLiteral("Limite"), QStringLiteral("1"), true, *conexao);
    SetConfig(QStringLiteral("VENDAS"), QStringLiteral("limite"), QStringLiteral("2"), true, *conexao);
    EXPECT_EQ(TestDb::ConfigRowCount(), 1);
    EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("VENDAS"), QStringLiteral("LIMITE")).toString(), QStringLiteral("2"));
}

// Two workstations saving the same setting at once (a new one, or one they both read): the
// other one has saved it and not committed when this one reads it; this one's save waits for
// the other's commit and then succeeds, one row left with its own text.
TEST_F(ConfigTest, TwoWorkstationsSaveTheSameSettingAtOnce)
{
    REQUIRE_TEST_DB();
    const char *const antes[] = {nullptr, "0"};
    for (const char *valor : antes) {
        const std::string caso = valor ? valor : "no row";
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        if (valor) {
            SetConfig(QStringLiteral("Contas"), QStringLiteral("tipoPgto"), QLatin1String(valor), true, *conexao);
        }
        QSqlQuery id(conexao->Db());
        ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
        const qulonglong minhaConexao = id.value(0).toULongLong();
        conexao->Commit();

        std::promise<void> salvo;
        bool avisado = false;
        const auto avisar = [&] {
            if (!avisado) {
                avisado = true;
                salvo.set_value();
            }
        };
        std::atomic<bool> terminou{false};
        QString falhaOutra;
        std::thread outra([&] {
            // Qt SQL connections belong to the thread that made them.
            std::unique_ptr<TConexao> c = MakeTestConexao();
            try {
                c->Connect();
                SetConfig(QStringLiteral("Contas"), QStringLiteral("tipoPgto"), QStringLiteral("15"), false, *c);
                avisar();
                // The engine's status shows the wait at once (see TravaTeste.h).
                TravaTeste::AguardarSessao(c->Db(), minhaConexao, [&] { return bool(terminou); });
                c->Commit();
            } catch (const Exception &e) {
                falhaOutra = e.message();
                avisar();
            }
        });
        salvo.get_future().wait();
        QString falha;
        try {
            SetConfig(QStringLiteral("Contas"), QStringLiteral("tipoPgto"), QStringLiteral("16"), true, *conexao);
        } catch (const Exception &e) {
            falha = e.message();
        }
        terminou = true;
        outra.join();
        EXPECT_TRUE(falhaOutra.isEmpty()) << caso << ": " << falhaOutra.toStdString();
        EXPECT_TRUE(falha.isEmpty()) << caso << ": " << falha.toStdString();
        EXPECT_EQ(TestDb::ConfigRowCount(), 1) << caso;
        EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("CONTAS"), QStringLiteral("TIPOPGTO")).toString(),
                  QStringLiteral("16"))
            << caso;
    }
}

TEST_F(ConfigTest, WithoutCommitARollbackUndoesTheChange)
{
    REQUIRE_TEST_DB();
    SetConfig(QStringLiteral("Vendas"), QStringLiteral("Limite"), QStringLiteral("1"), true, *conexao);
    SetConfig(QStringLiteral("Vendas"), QStringLiteral("Limite"), QStringLiteral("2"), false, *conexao);
    SetConfig(QStringLiteral("Vendas"), QStringLiteral("Nova"), QStringLiteral("3"), false, *conexao);
    EXPECT_EQ(GetConfig(QStringLiteral("Vendas"), QStringLiteral("Limite"), QString(), *conexao).toString(),
              QStringLiteral("2"));
    conexao->Rollback();
    EXPECT_EQ(TestDb::ConfigRowCount(), 1);
    EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("VENDAS"), QStringLiteral("LIMITE")).toString(), QStringLiteral("1"));
}

TEST_F(ConfigTest, PasswordSettingsAreNotStoredInClear)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString grupo;
        QString chave;
    };
    const Case cases[] = {{QStringLiteral("NFe"), QStringLiteral("SenhaCertificado")},
                          {QStringLiteral("Email"), QStringLiteral("SenhaEmail")},
                          {QStringLiteral("Regarga"), QStringLiteral("SenhaPrimaria")}};
    const QString senha = QStringLiteral("s3nh@ 'Ç\\");
    for (const Case &c : cases) {
        SetConfig(c.grupo, c.chave, senha, true, *conexao);
        const QString stored = TestDb::StoredConfig(c.grupo.toUpper(), c.chave.toUpper()).toString();
        EXPECT_TRUE(stored.startsWith(QStringLiteral("ENC1:"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("s3nh")));
        EXPECT_EQ(GetConfig(c.grupo, c.chave, QString(), *conexao).toString(), senha);
        SetConfig(c.grupo, c.chave, senha, true, *conexao);
        EXPECT_NE(TestDb::StoredConfig(c.grupo.toUpper(), c.chave.toUpper()).toString(),
                  stored); // a fresh IV each time
    }
    // A value stored before protection is returned as it stands.
    TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = 'antiga' WHERE grupo = 'EMAIL'"));
    EXPECT_EQ(GetConfig(QStringLiteral("Email"), QStringLiteral("SenhaEmail"), QString(), *conexao).toString(),
              QStringLiteral("antiga"));
    // Another installation's key cannot read it.
    SetProtectionKey(QByteArray(32, 'z'));
    try {
        GetConfig(QStringLiteral("NFe"), QStringLiteral("SenhaCertificado"), QString(), *conexao);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro GetConfig.\r")));
    }
}

TEST_F(ConfigTest, KeyFileIsCreatedOnFirstUseWithOwnerOnlyMode)
{
    REQUIRE_TEST_DB();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldHome = qgetenv("KELMORA_HOME");
    qputenv("KELMORA_HOME", dir.path().toLocal8Bit());
    qunsetenv("KELMORA_CONFIG_KEY");
    SetProtectionKey(QByteArray());
    SetConfig(QStringLiteral("Email"), QStringLiteral("SenhaEmail"), QStringLiteral("segredo"), true, *conexao);
    const QString keyFile = QDir(dir.path()).filePath(QStringLiteral("configuracoes.key"));
    EXPECT_TRUE(QFile::exists(keyFile));
    struct stat st
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SetProtectionKey(QByteArray()); // read back from the file, as another run would
    EXPECT_EQ(GetConfig(QStringLiteral("Email"), QStringLiteral("SenhaEmail"), QString(), *conexao).toString(),
              QStringLiteral("segredo"));
    if (oldHome.isEmpty()) {
        qunsetenv("KELMORA_HOME");
    } else {
        qputenv("KELMORA_HOME", oldHome);
    }
}

TEST_F(ConfigTest, ABatchAnswersItsRowsFromOneReadWhileItLives)
{
    REQUIRE_TEST_DB();
    const QString senha = QStringLiteral("s3nh@ 'Ç\\");
    TestDb::Exec(
        QStringLiteral("INSERT INTO configuracoes VALUES ('INFOGERAL', 'A', '1'), ('INFOGERAL', 'NULO', NULL)"));
    SetConfig(QStringLiteral("NFe"), QStringLiteral("SenhaCertificado"), senha, true, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("O'B \\ 'x"), QStringLiteral("z"), true, *conexao);
    const auto ler = [this](const char *grupo, const char *chave) {
        return GetConfig(QString::fromUtf8(grupo), QString::fromUtf8(chave), QStringLiteral("d"), *conexao).toString();
    };
    struct Case
    {
        const char *grupo;
        const char *chave;
        QString dentro; // while the batch lives, after another workstation changed the rows
        QString depois; // once it ended
    };
    const Case cases[] = {
        {"InfoGeral", "A", QStringLiteral("1"), QStringLiteral("2")},
        {"infogeral", "nulo", QStringLiteral("d"), QStringLiteral("d")},
        {"InfoGeral", "Falta", QStringLiteral("d"), QStringLiteral("x")},
        {"NFe", "SenhaCertificado", senha, senha},
        {"InfoGeral", "ForaDoLote", QStringLiteral("y"), QStringLiteral("y")},
        {"InfoGeral", "O'B \\ 'x", QStringLiteral("z"), QStringLiteral("z")},
    };
    {
        const TConfigLote lote(*conexao, {{QStringLiteral("InfoGeral"), QStringLiteral("A")},
                                          {QStringLiteral("INFOGERAL"), QStringLiteral("Nulo")},
                                          {QStringLiteral("InfoGeral"), QStringLiteral("Falta")},
                                          {QStringLiteral("InfoGeral"), QStringLiteral("a")},
                                          {QStringLiteral("NFe"), QStringLiteral("SenhaCertificado")},
                                          {QStringLiteral("InfoGeral"), QStringLiteral("O'B \\ 'x")}});
        TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '2' WHERE chave = 'A'"));
        TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('INFOGERAL', 'FALTA', 'x'), "
                                    "('INFOGERAL', 'FORADOLOTE', 'y')"));
        for (const Case &c : cases) {
            EXPECT_EQ(ler(c.grupo, c.chave), c.dentro) << c.chave;
        }
        {
            // An inner batch reads its rows afresh; the outer one answers again once it ends.
            const TConfigLote interno(*conexao, {{QStringLiteral("InfoGeral"), QStringLiteral("Falta")}});
            EXPECT_EQ(ler("InfoGeral", "Falta"), QStringLiteral("x"));
        }
        EXPECT_EQ(ler("InfoGeral", "Falta"), QStringLiteral("d"));
        // A row written through the settings layer is read again.
        SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("Nulo"), QStringLiteral("3"), false, *conexao);
        EXPECT_EQ(ler("InfoGeral", "Nulo"), QStringLiteral("3"));
        conexao->Rollback();
    }
    for (const Case &c : cases) {
        EXPECT_EQ(ler(c.grupo, c.chave), c.depois) << c.chave;
    }
}

TEST_F(ConfigTest, ABatchInsideAnotherMayTakeTheRowsHeldAroundIt)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('INFOGERAL', 'A', '1'), ('INFOGERAL', 'B', '1')"));
    const auto ler = [this](const char *chave) {
        return GetConfig(QStringLiteral("InfoGeral"), QString::fromUtf8(chave), QStringLiteral("d"), *conexao)
            .toString();
    };
    struct Case
    {
        TConfigLote::TAninhado aninhado;
        QString a; // held around it: changed by another workstation after the outer batch read it
        QString b; // not held around it: changed the same way
    };
    const Case cases[] = {
        {TConfigLote::LerDeNovo, QStringLiteral("2"), QStringLiteral("2")},
        {TConfigLote::DoLoteDeFora, QStringLiteral("1"), QStringLiteral("2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.aninhado));
        TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '1'"));
        const TConfigLote fora(*conexao, {{QStringLiteral("InfoGeral"), QStringLiteral("A")}});
        TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '2'"));
        {
            const TConfigLote dentro(*conexao,
                                     {{QStringLiteral("InfoGeral"), QStringLiteral("A")},
                                      {QStringLiteral("InfoGeral"), QStringLiteral("B")}},
                                     c.aninhado);
            EXPECT_EQ(ler("A"), c.a);
            EXPECT_EQ(ler("B"), c.b);
        }
        EXPECT_EQ(ler("A"), QStringLiteral("1"));
        EXPECT_EQ(ler("B"), QStringLiteral("2"));
    }
}

// A setting saved again with the text the table holds is not written; a batch holding it keeps
// that text, as just read, instead of reading it again on every later call.
TEST_F(ConfigTest, SavingTheStoredTextKeepsItInTheBatch)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('VENDAS', 'A', '1'), ('VENDAS', 'B', '1')"));
    const auto ler = [this](const char *chave) {
        return GetConfig(QStringLiteral("vendas"), QString::fromUtf8(chave), QStringLiteral("d"), *conexao).toString();
    };
    struct Case
    {
        const char *chave;
        QString gravado; // saved on this workstation while the table holds "2"
        QString depois;  // read once another workstation wrote "4"
    };
    const Case cases[] = {
        {"A", QStringLiteral("2"), QStringLiteral("2")}, // the table's own text: kept in the batch
        {"B", QStringLiteral("3"), QStringLiteral("4")}, // a new text: written, read afresh
    };
    const TConfigLote lote(
        *conexao, {{QStringLiteral("vendas"), QStringLiteral("A")}, {QStringLiteral("vendas"), QStringLiteral("B")}});
    TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '2'"));
    for (const Case &c : cases) {
        EXPECT_EQ(ler(c.chave), QStringLiteral("1")) << c.chave;
        SetConfig(QStringLiteral("vendas"), QString::fromUtf8(c.chave), c.gravado, true, *conexao);
        EXPECT_EQ(ler(c.chave), c.gravado) << c.chave;
    }
    TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '4'"));
    for (const Case &c : cases) {
        EXPECT_EQ(ler(c.chave), c.depois) << c.chave;
    }
}

// Rows kept between uses answer only inside a use, and each use starts by the stamp of the rows:
// another workstation's change (a value, a row added, a row removed) is read again in that
// exchange, an unchanged table costs the stamp alone, a use inside another costs nothing.
TEST_F(ConfigTest, KeptRowsAnswerInsideAUseWhileTheirStampHolds)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('INFOGERAL', 'A', '1'), ('INFOGERAL', 'B', 'x')"));
    const auto ler = [this](const char *chave) {
        return GetConfig(QStringLiteral("InfoGeral"), QString::fromUtf8(chave), QStringLiteral("d"), *conexao)
            .toString();
    };
    TConfigGuardada guardada({{QStringLiteral("InfoGeral"), QStringLiteral("A")},
                              {QStringLiteral("InfoGeral"), QStringLiteral("B")},
                              {QStringLiteral("InfoGeral"), QStringLiteral("C")}});
    struct Caso
    {
        const char *mudanca; // another workstation's statement before the use, when any
        QString a, b, c;     // what the use answers
        int leituras;        // exchanges the use cost
    };
    const Caso casos[] = {
        {nullptr, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("d"), 1}, // first use: stamp and rows
        {nullptr, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("d"), 1}, // unchanged: the stamp alone
        {"UPDATE configuracoes SET valor = '3' WHERE chave = 'A'", QStringLiteral("3"), QStringLiteral("x"),
         QStringLiteral("d"), 2},
        {"INSERT INTO configuracoes VALUES ('INFOGERAL', 'C', 'novo')", QStringLiteral("3"), QStringLiteral("x"),
         QStringLiteral("novo"), 2},
        {"DELETE FROM configuracoes WHERE chave = 'B'", QStringLiteral("3"), QStringLiteral("d"),
         QStringLiteral("novo"), 2},
        // The same text under another row: the count is the same, the digest is not.
        {"UPDATE configuracoes SET valor = 'x' WHERE chave = 'C'", QStringLiteral("3"), QStringLiteral("d"),
         QStringLiteral("x"), 2},
        {"UPDATE configuracoes SET valor = 'O''B \\\\ ç' WHERE chave = 'A'", QStringLiteral("O'B \\ ç"),
         QStringLiteral("d"), QStringLiteral("x"), 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mudanca ? c.mudanca : "(sem mudança)");
        if (c.mudanca) {
            TestDb::Exec(QString::fromUtf8(c.mudanca));
        }
        const int antes = guardada.Leituras();
        {
            const TConfigGuardada::TUso uso(guardada, *conexao);
            EXPECT_EQ(guardada.Leituras() - antes, c.leituras);
            EXPECT_EQ(ler("A"), c.a);
            EXPECT_EQ(ler("B"), c.b);
            EXPECT_EQ(ler("C"), c.c);
            {
                const TConfigGuardada::TUso dentro(guardada, *conexao);
                EXPECT_EQ(ler("A"), c.a);
            }
            EXPECT_EQ(guardada.Leituras() - antes, c.leituras) << "a use inside a use reads nothing";
        }
    }
    // Outside a use the table answers, not the kept rows.
    TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = '9' WHERE chave = 'A'"));
    EXPECT_EQ(ler("A"), QStringLiteral("9"));
    // A stamp read by the caller in its own exchange spares the use its own.
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1, ") + guardada.SqlMarca()) && q.next());
        const QByteArray marca = q.value(1).toByteArray();
        const int antes = guardada.Leituras();
        const TConfigGuardada::TUso uso(guardada, *conexao, marca);
        EXPECT_EQ(guardada.Leituras() - antes, 1) << "the rows changed since the last use: read once";
        EXPECT_EQ(ler("A"), QStringLiteral("9"));
    }
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ") + guardada.SqlMarca()) && q.next());
        const int antes = guardada.Leituras();
        const TConfigGuardada::TUso uso(guardada, *conexao, q.value(0).toByteArray());
        EXPECT_EQ(guardada.Leituras() - antes, 0);
        EXPECT_EQ(ler("A"), QStringLiteral("9"));
    }
}

TEST_F(ConfigTest, FailuresAreRaisedWithTheOperationsName)
{
    REQUIRE_TEST_DB();
    conexao->Rollback();
    TestDb::Exec(QStringLiteral("DROP TABLE configuracoes"));
    enum Operacao { Get, Set, Lote, Uso };
    struct Case
    {
        Operacao operacao;
        QString prefix;
    };
    const Case cases[] = {{Get, QStringLiteral("Erro GetConfig.\r")},
                          {Set, QStringLiteral("Erro SetConfig.\r")},
                          {Lote, QStringLiteral("Erro GetConfig.\r")},
                          {Uso, QStringLiteral("Erro GetConfig.\r")}};
    for (const Case &c : cases) {
        try {
            if (c.operacao == Set) {
                SetConfig(QStringLiteral("A"), QStringLiteral("B"), 1, false, *conexao);
            } else if (c.operacao == Get) {
                GetConfig(QStringLiteral("A"), QStringLiteral("B"), 1, *conexao);
            } else if (c.operacao == Lote) {
                const TConfigLote lote(*conexao, {{QStringLiteral("A"), QStringLiteral("B")}});
            } else {
                TConfigGuardada guardada({{QStringLiteral("A"), QStringLiteral("B")}});
                const TConfigGuardada::TUso uso(guardada, *conexao);
            }
            FAIL() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(c.prefix)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("configuracoes")));
        }
    }
}

} // namespace Teste_UConfiguracoes
