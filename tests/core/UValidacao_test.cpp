// The authorisation prompt against the real server: the shop-wide password and its single-use
// replacement, operators' hashed passwords released only through the matching sector right,
// the cancelled prompt, and failures reported instead of releasing.
#include "ModeloTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/USenhaHash.h"
#include "core/UValidacao.h"
#include "database/UDB.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoSistema.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UValidacao {

namespace {

enum Tipo { Desconto, Cliente };

const Cfg::TConfigEntry &ChaveDe(Tipo t)
{
    return t == Desconto ? Cfg::InfoGeral_SenhaDesconto : Cfg::InfoGeral_SenhaCliente;
}

const QString SenhaA = QStringLiteral("Desc#Sup-31");   // releases discounts only
const QString SenhaB = QStringLiteral("Cred#Sup-42");   // releases customer credit only
const QString SenhaC = QStringLiteral("Caixa#Op-53");   // releases nothing
const QString SenhaLoja = QStringLiteral("loja-token"); // never four digits, so a new one always differs

class ValidacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        CriarTabelas();
        presenter = &ScriptedPresenter::Install();
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        for (const char *t : {"setores_por_operador", "setores", "acesso_operadores", "configuracoes"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("INSERT INTO setores (idSetor, nome) VALUES (1, 'CAIXA'), (2, 'GERENCIA')"));
        Operador(1, SenhaA, {{1, 0, 0}, {2, 1, 0}});
        Operador(2, SenhaB, {{1, 0, 1}});
        Operador(3, SenhaC, {{1, 0, 0}});
        conexao->Commit();
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available() && criadas) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
            criadas = false;
        }
    }

    struct Setor
    {
        int idSetor, liberaDesconto, liberaCliente;
    };
    void Operador(int id, const QString &senha, const QList<Setor> &setores)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO acesso_operadores (idOperador, login, senha, tipo) "
                                             "VALUES (?, ?, ?, 'U')")));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("OP%1").arg(id));
        q.addBindValue(HashSenha(senha, SenhaHash::IteracoesMinimas));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        for (const Setor &s : setores) {
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO setores_por_operador (idOperador, idSetor, "
                                                 "liberaDesconto, liberaCliente) VALUES (?, ?, ?, ?)")));
            q.addBindValue(id);
            q.addBindValue(s.idSetor);
            q.addBindValue(s.liberaDesconto);
            q.addBindValue(s.liberaCliente);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString Guardada(Tipo t) { return CfgText(*conexao, ChaveDe(t)); }
    QString GuardadaCrua(Tipo t)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = ? AND chave = ?")));
        q.addBindValue(QString::fromUtf8(ChaveDe(t).grupo));
        q.addBindValue(QString::fromUtf8(ChaveDe(t).chave));
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QString();
    }
    TReturnBoolean Pedir(Tipo t, bool mudar)
    {
        TSenha s(*conexao);
        s.Titulo = QStringLiteral("Liberação");
        s.Texto = QStringLiteral("Senha do supervisor:");
        return t == Desconto ? s.ParaDesconto(mudar) : s.ParaCliente(mudar);
    }

    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_val"); }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;

private:
    static inline bool criadas = false;
    static void CriarTabelas()
    {
        if (criadas) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        DefAcessoOperadores(db);
        DefConfiguracoes(db);
        DefSetores(db);
        DefSetoresPorOperador(db);
        db.CriarDB();
        criadas = true;
    }
};

} // namespace

TEST_F(ValidacaoTest, WithoutAShopPasswordReleasesWithoutAsking)
{
    REQUIRE_TEST_DB();
    for (Tipo t : {Desconto, Cliente}) {
        const TReturnBoolean r = Pedir(t, true);
        EXPECT_FALSE(r.HasError);
        EXPECT_TRUE(r.Value);
        EXPECT_EQ(QStringLiteral("Sem Senha"), r.Mensage);
        EXPECT_EQ(QString(), Guardada(t)); // nothing invented
    }
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(ValidacaoTest, AnOperatorReleasesOnlyWithTheMatchingRight)
{
    REQUIRE_TEST_DB();
    SetCfgText(*conexao, Cfg::InfoGeral_SenhaDesconto, SenhaLoja);
    SetCfgText(*conexao, Cfg::InfoGeral_SenhaCliente, SenhaLoja);
    struct Case
    {
        const char *nome;
        Tipo tipo;
        QString digitada;
        bool liberado;
    };
    const Case cases[] = {
        {"discount right, discount", Desconto, SenhaA, true},
        {"discount right, credit", Cliente, SenhaA, false},
        {"credit right, credit", Cliente, SenhaB, true},
        {"credit right, discount", Desconto, SenhaB, false},
        {"no right", Desconto, SenhaC, false},
        {"no right, credit", Cliente, SenhaC, false},
        {"wrong password", Desconto, SenhaA + QLatin1Char('x'), false},
        {"other case", Desconto, SenhaA.toLower(), false},
        {"empty", Cliente, QString(), false},
        {"stored hash typed", Desconto, QStringLiteral("pbkdf2$1000$AAAA$AAAA"), false},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        presenter->passwords = {c.digitada};
        const TReturnBoolean r = Pedir(c.tipo, true);
        EXPECT_FALSE(r.HasError) << c.nome << ": " << r.Mensage.toStdString();
        EXPECT_EQ(c.liberado, r.Value) << c.nome;
        EXPECT_EQ(c.liberado ? QStringLiteral("Senha correta.") : QStringLiteral("Senha errada."), r.Mensage) << c.nome;
        ASSERT_EQ(1, presenter->shown.size()) << c.nome;
        EXPECT_EQ(QStringLiteral("password"), presenter->shown[0].kind);
        EXPECT_EQ(QStringLiteral("Liberação"), presenter->shown[0].caption);
        EXPECT_EQ(QStringLiteral("Senha do supervisor:"), presenter->shown[0].text);
        // An operator's password is no release token: the shop password stays.
        EXPECT_EQ(SenhaLoja, Guardada(c.tipo)) << c.nome;
    }
}

TEST_F(ValidacaoTest, TheShopPasswordReleasesAndWithMudarSenhaOnlyOnce)
{
    REQUIRE_TEST_DB();
    const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
    for (Tipo t : {Desconto, Cliente}) {
        SetCfgText(*conexao, ChaveDe(t), SenhaLoja);

        presenter->passwords = {SenhaLoja, SenhaLoja};
        TReturnBoolean r = Pedir(t, false);
        EXPECT_TRUE(r.Value);
        EXPECT_EQ(QStringLiteral("Senha correta."), r.Mensage);
        EXPECT_EQ(SenhaLoja, Guardada(t)); // kept without MudarSenha

        r = Pedir(t, true);
        EXPECT_FALSE(r.HasError);
        EXPECT_TRUE(r.Value);
        const QString nova = Guardada(t);
        EXPECT_TRUE(quatroDigitos.match(nova).hasMatch()) << nova.toStdString();
        EXPECT_NE(nova, GuardadaCrua(t)); // written scrambled

        presenter->passwords = {SenhaLoja, nova};
        r = Pedir(t, true);
        EXPECT_FALSE(r.Value);
        EXPECT_EQ(QStringLiteral("Senha errada."), r.Mensage);
        EXPECT_EQ(nova, Guardada(t)); // a wrong answer changes nothing

        r = Pedir(t, false);
        EXPECT_TRUE(r.Value); // the new token is what a supervisor reads and types
    }
}

TEST_F(ValidacaoTest, ACancelledPromptReleasesNothing)
{
    REQUIRE_TEST_DB();
    for (Tipo t : {Desconto, Cliente}) {
        SetCfgText(*conexao, ChaveDe(t), SenhaLoja);
        presenter->passwords.clear();
        const TReturnBoolean r = Pedir(t, true);
        EXPECT_FALSE(r.HasError);
        EXPECT_FALSE(r.Value);
        EXPECT_EQ(QStringLiteral("Senha errada."), r.Mensage);
        EXPECT_EQ(SenhaLoja, Guardada(t));
    }
}

TEST_F(ValidacaoTest, ResetReplacesOnlyASetPassword)
{
    REQUIRE_TEST_DB();
    TSenha s(*conexao);
    EXPECT_FALSE(s.ResetarSenhaDesconto());
    EXPECT_FALSE(s.ResetarSenhaCliente());
    EXPECT_EQ(QString(), GuardadaCrua(Desconto));
    EXPECT_EQ(QString(), GuardadaCrua(Cliente));

    SetCfgText(*conexao, Cfg::InfoGeral_SenhaCliente, SenhaLoja);
    EXPECT_FALSE(s.ResetarSenhaDesconto());
    EXPECT_TRUE(s.ResetarSenhaCliente());
    EXPECT_EQ(QString(), Guardada(Desconto));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(Guardada(Cliente)).hasMatch());
}

TEST_F(ValidacaoTest, AFailureIsReportedAndReleasesNothing)
{
    REQUIRE_TEST_DB();
    SetCfgText(*conexao, Cfg::InfoGeral_SenhaDesconto, SenhaLoja);
    conexao->Commit();
    Exec(QStringLiteral("DROP TABLE setores_por_operador"));
    presenter->passwords = {SenhaA};
    TReturnBoolean r = Pedir(Desconto, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("setores_por_operador"))) << r.Mensage.toStdString();

    conexao->Disconnect();
    r = Pedir(Cliente, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_FALSE(r.Mensage.isEmpty());
    TSenha s(*conexao);
    EXPECT_THROW(s.ResetarSenhaDesconto(), Exception);
    // The next test builds the tables again.
    TearDownTestSuite();
}

TEST(Validacao, NewTokensAreFourRandomDigits)
{
    const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
    QSet<QString> vistos;
    for (int i = 0; i < 200; ++i) {
        const QString s = TSenha::NovaSenhaAleatoria();
        EXPECT_TRUE(quatroDigitos.match(s).hasMatch()) << s.toStdString();
        vistos.insert(s);
    }
    EXPECT_GT(vistos.size(), 150);
}

} // namespace Teste_UValidacao
