// The server's common refusals, each provoked for real on the test server (two connections for
// the lock wait, a killed session for the lost connection), reach the message box in Portuguese
// with the technical text in the day's error log; texts that are not the server's stay as written.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/ErrorLog.h"
#include "core/UDataSet.h"
#include "core/UErrosServidor.h"
#include "core/UMensagens.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_UErrosServidor {

namespace {

class ErrosServidorTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        qputenv("KELMORA_HOME", pasta.path().toUtf8());
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS erros_filho"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS erros_pai"));
        TestDb::Exec(QStringLiteral("CREATE TABLE erros_pai (idCaixa INT PRIMARY KEY, nome VARCHAR(5), "
                                    "vValor DECIMAL(5,2)) ENGINE = InnoDB"));
        TestDb::Exec(QStringLiteral("CREATE TABLE erros_filho (id INT PRIMARY KEY, idCaixa INT, "
                                    "CONSTRAINT fk_entrada_operadores_caixas FOREIGN KEY (idCaixa) "
                                    "REFERENCES erros_pai (idCaixa)) ENGINE = InnoDB"));
        TestDb::Exec(QStringLiteral("INSERT INTO erros_pai VALUES (1, 'A', 1), (2, 'B', 2)"));
        TestDb::Exec(QStringLiteral("INSERT INTO erros_filho VALUES (1, 1)"));
        presenter = &ScriptedPresenter::Install();
    }
    void TearDown() override
    {
        if (outra && outra->Connected()) {
            outra->Rollback();
        }
        ConexaoFixture::TearDown();
        qunsetenv("KELMORA_HOME");
    }

public:
    TConexao &Principal() { return *conexao; }
    // The statement's refusal as the program's layers pass it on.
    QString Recusa(TConexao &c, const QString &sql)
    {
        QSqlQuery q(c.Db());
        EXPECT_FALSE(q.exec(sql)) << sql.toStdString();
        return SQLErrorText(q.lastError());
    }
    QString Log() const
    {
        QFile f(ErrorLogFileName(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir pasta;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> outra;
};

TEST_F(ErrosServidorTest, EachCommonRefusalReachesTheBoxInPortuguese)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        std::function<QString(ErrosServidorTest &)> provocar;
        const char *frase;
        const char *tecnico; // in the log
    };
    const Case cases[] = {
        {"duplicate key",
         [](ErrosServidorTest &t) {
             return t.Recusa(t.Principal(), QStringLiteral("INSERT INTO erros_pai VALUES (1, 'C', 3)"));
         },
         "Já existe um registro com o valor \"1\".", "Duplicate entry '1' for key"},
        {"child row without its parent",
         [](ErrosServidorTest &t) {
             return t.Recusa(t.Principal(), QStringLiteral("INSERT INTO erros_filho VALUES (2, 77)"));
         },
         "O registro se refere a um cadastro que não existe.", "fk_entrada_operadores_caixas"},
        {"parent row with children",
         [](ErrosServidorTest &t) {
             return t.Recusa(t.Principal(), QStringLiteral("DELETE FROM erros_pai WHERE idCaixa = 1"));
         },
         "O registro não pode ser apagado nem ter o código alterado: outros registros dependem dele.",
         "Cannot delete or update a parent row"},
        {"value out of range",
         [](ErrosServidorTest &t) {
             return t.Recusa(t.Principal(), QStringLiteral("UPDATE erros_pai SET vValor = 123456 WHERE idCaixa = 2"));
         },
         "O valor do campo \"vValor\" está fora dos limites que o cadastro aceita.",
         "Out of range value for column 'vValor'"},
        {"text too long",
         [](ErrosServidorTest &t) {
             return t.Recusa(t.Principal(),
                             QStringLiteral("UPDATE erros_pai SET nome = 'LONGO DEMAIS' WHERE idCaixa = 2"));
         },
         "O texto do campo \"nome\" é maior do que o cadastro guarda.", "Data too long for column 'nome'"},
        {"lock wait against another workstation",
         [](ErrosServidorTest &t) {
             // The refused statements above may still hold their rows until this transaction ends.
             QSqlQuery(t.Principal().Db()).exec(QStringLiteral("ROLLBACK"));
             t.outra = MakeTestConexao();
             t.outra->Connect();
             QSqlQuery segura(t.outra->Db());
             EXPECT_TRUE(segura.exec(QStringLiteral("SELECT * FROM erros_pai WHERE idCaixa = 2 FOR UPDATE")));
             QSqlQuery espera(t.Principal().Db());
             EXPECT_TRUE(espera.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
             const QString r =
                 t.Recusa(t.Principal(), QStringLiteral("UPDATE erros_pai SET nome = 'X' WHERE idCaixa = 2"));
             QSqlQuery(t.outra->Db()).exec(QStringLiteral("ROLLBACK"));
             return r;
         },
         "Os dados estão em uso em outra estação e a espera se esgotou. Nada foi gravado; tente novamente em "
         "instantes.",
         "Lock wait timeout exceeded"},
        {"deadlock",
         [](ErrosServidorTest &t) {
             // The server's own words for it, raised as the server raises them.
             return t.Recusa(t.Principal(), QStringLiteral("SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
                                                           "MESSAGE_TEXT = 'Deadlock found when trying to get lock; "
                                                           "try restarting transaction'"));
         },
         "A gravação cruzou com a de outra estação e foi desfeita. Tente novamente.", "Deadlock found"},
        {"connection lost",
         [](ErrosServidorTest &t) {
             t.outra = MakeTestConexao();
             t.outra->Connect();
             QSqlQuery id(t.outra->Db());
             EXPECT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
             TestDb::Exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong()));
             return t.Recusa(*t.outra, QStringLiteral("SELECT 1"));
         },
         "A conexão com o servidor do banco de dados foi perdida. Verifique a rede e o servidor e tente novamente.",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString tecnico = c.provocar(*this);
        ASSERT_FALSE(tecnico.isEmpty());
        ShowMessageBox(QStringLiteral("TCaixa.Gravar:\r") + tecnico, QStringLiteral("Erro"), MsgFlags::Error);
        EXPECT_EQ(QStringLiteral("TCaixa.Gravar:\r") + QString::fromUtf8(c.frase), presenter->lastText())
            << tecnico.toStdString();
        const QString log = Log();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.tecnico))) << log.toStdString();
        EXPECT_TRUE(log.contains(tecnico.section(QLatin1Char('\r'), 0, 0).trimmed())) << log.toStdString();
    }
}

TEST(ErrosServidor, TheRestOfTheTextStaysAndOtherTextsAreLeftAlone)
{
    struct Case
    {
        const char *entrada;
        const char *saida;
    };
    const Case cases[] = {
        {"Informe o nome.", "Informe o nome."},
        {"TBackup:\rSQL Error: Lock wait timeout exceeded; try restarting transaction\rO banco de dados não foi "
         "alterado.",
         "TBackup:\rOs dados estão em uso em outra estação e a espera se esgotou. Nada foi gravado; tente novamente "
         "em instantes.\rO banco de dados não foi alterado."},
        {"Data too long for column 'razaoSocial' at row 1",
         "O texto do campo \"razaoSocial\" é maior do que o cadastro guarda."},
        // A restore's client reports it so.
        {"Falha no restore do banco de dados.\rERROR 1205 (HY000) at line 5: Lock wait timeout exceeded; try "
         "restarting transaction\rO banco de dados não foi alterado.",
         "Falha no restore do banco de dados.\rOs dados estão em uso em outra estação e a espera se esgotou. Nada foi "
         "gravado; tente novamente em instantes.\rO banco de dados não foi alterado."},
        {"(conn=12) Lost connection to server during query",
         "A conexão com o servidor do banco de dados foi perdida. Verifique a rede e o servidor e tente novamente."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.saida), TraduzirErroServidor(QString::fromUtf8(c.entrada))) << c.entrada;
    }
}

} // namespace

} // namespace Teste_UErrosServidor
