// The user control against the test server: the first administrator, login and logout with the
// logged-in row and the audit variables, the refused logins, the administration refused to
// others, the password change, the one-time reset code and the notices. The rights on the main
// menu and on a screen's controls: ui/UUserControl_test.cpp.
#include "TravaTeste.h"
#include "UserControlTeste.h"
#include "core/Exception.h"
#include "core/USenhaHash.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace Teste_UUserControl {

namespace {

class UUserControlTest : public UserControlTeste
{
};

TEST_F(UUserControlTest, TheFirstAdministratorIsAskedOnlyOnAnEmptyTable)
{
    REQUIRE_TEST_DB();
    EXPECT_FALSE(uc->ExisteUsuario());
    const int id = Admin(QStringLiteral("CHEFE"), QStringLiteral("Primeira$Senha9"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(uc->ExisteUsuario());
    EXPECT_TRUE(uc->Logado());
    EXPECT_TRUE(uc->Master());
    EXPECT_EQ(QStringLiteral("CHEFE"), uc->LoginOperador());

    const QString senha = Valor(QStringLiteral("SELECT senha FROM acesso_operadores WHERE login = 'CHEFE'")).toString();
    EXPECT_TRUE(senha.startsWith(QStringLiteral("pbkdf2$600000$"))) << senha.toStdString();
    EXPECT_TRUE(VerificaSenha(QStringLiteral("Primeira$Senha9"), senha));
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT operadorMaster FROM acesso_operadores WHERE login = 'CHEFE'")));

    // A second "first" administrator is refused, even with another login.
    const TReturnInteger outra = uc->CriarPrimeiroAdministrador(QStringLiteral("Intruso"), QStringLiteral("INTRUSO"),
                                                                QString(), Senha(QStringLiteral("Outra#Senha5")));
    EXPECT_TRUE(outra.HasError);
    EXPECT_EQ(QStringLiteral("Já existe usuário cadastrado."), outra.Mensage);
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores")));
}

TEST_F(UUserControlTest, ALoginKeepsARowInLoggedInUsersUntilTheLogout)
{
    REQUIRE_TEST_DB();
    Admin();
    const int id = Operador(QStringLiteral("MARIA"), QStringLiteral("Maria&Gato42"));
    uc->Logout();
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados")));

    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("maria"), QStringLiteral("Maria&Gato42")));
    EXPECT_EQ(id, uc->IdOperador());
    EXPECT_EQ(QStringLiteral("Operador MARIA"), uc->NomeOperador());
    QSqlQuery q(Aux());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idLogin, idOperador, modulo, maquina, data FROM acesso_logados")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(uc->IdLogin(), q.value(0).toString());
    EXPECT_EQ(38, q.value(0).toString().size());
    EXPECT_EQ(id, q.value(1).toInt());
    EXPECT_EQ(QStringLiteral("ZUVO"), q.value(2).toString());
    EXPECT_FALSE(q.value(3).toString().isEmpty());
    const QDateTime data = QDateTime::fromString(q.value(4).toString(), QStringLiteral("yyyyMMddhhmmss"));
    EXPECT_LE(qAbs(data.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(q.next());

    // The connection's audit variables name the operator while logged in.
    QSqlQuery v(conexao->Db());
    ASSERT_TRUE(v.exec(QStringLiteral("SELECT @IdUser, @User")) && v.next());
    EXPECT_EQ(QString::number(id), v.value(0).toString());
    EXPECT_EQ(QStringLiteral("Operador MARIA"), v.value(1).toString());

    uc->Logout();
    EXPECT_FALSE(uc->Logado());
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados")));
    ASSERT_TRUE(v.exec(QStringLiteral("SELECT @IdUser IS NULL AND @User IS NULL")) && v.next());
    EXPECT_EQ(1, v.value(0).toInt());
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM logs WHERE MSG = 'Login: MARIA' AND IDUSER = %1 AND "
                                         "APPLICATIONID = 'ZUVO' AND LENGTH(DATA) = 14")
                              .arg(id)));
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM logs WHERE MSG = 'Logout: MARIA'")));
}

TEST_F(UUserControlTest, RefusedLogins)
{
    REQUIRE_TEST_DB();
    Admin();
    Perfil(QStringLiteral("CAIXAS"));
    Operador(QStringLiteral("ATIVO"), QStringLiteral("Ativo*Senha1"));
    const int inativo = Operador(QStringLiteral("INATIVO"), QStringLiteral("Inativo*Senha2"));
    const int vencido = Operador(QStringLiteral("VENCIDO"), QStringLiteral("Vencido*Senha3"));
    Exec(QStringLiteral("UPDATE acesso_operadores SET status = 1 WHERE idOperador = %1").arg(inativo));
    Exec(QStringLiteral("UPDATE acesso_operadores SET userExpired = 1, dataExpiracao = '%1' WHERE idOperador = %2")
             .arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")))
             .arg(vencido));
    uc->Logout();

    struct Case
    {
        const char *login;
        const char *senha;
        TResultadoLogin esperado;
    };
    const Case cases[] = {
        {"ATIVO", "Ativo*Senha1", TResultadoLogin::Ok},
        {"ATIVO", "ativo*senha1", TResultadoLogin::Invalido},
        {"ATIVO", "", TResultadoLogin::Invalido},
        {"NINGUEM", "Ativo*Senha1", TResultadoLogin::Invalido},
        {"", "", TResultadoLogin::Invalido},
        {"CAIXAS", "", TResultadoLogin::Invalido},
        {"INATIVO", "Inativo*Senha2", TResultadoLogin::Inativo},
        {"INATIVO", "errada", TResultadoLogin::Invalido},
        {"VENCIDO", "Vencido*Senha3", TResultadoLogin::Expirado},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, uc->Login(QString::fromUtf8(c.login), QString::fromUtf8(c.senha))) << c.login;
        EXPECT_EQ(c.esperado == TResultadoLogin::Ok, uc->Logado()) << c.login;
        EXPECT_EQ(c.esperado == TResultadoLogin::Ok ? 1 : 0,
                  Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados")))
            << c.login;
        uc->Logout();
    }
    // An unknown login typed in the login field is not logged: it may be a password typed there.
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM logs WHERE MSG LIKE '%NINGUEM%'")));
}

TEST_F(UUserControlTest, OnlyThoseWhoAdministerMayChangeUsersAndRights)
{
    REQUIRE_TEST_DB();
    Admin();
    const int id = Operador(QStringLiteral("COMUM"), QStringLiteral("Comum%Senha8"));
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("COMUM"), QStringLiteral("Comum%Senha8")));

    TOperador novo;
    novo.nomeExibicao = QStringLiteral("Outro");
    novo.login = QStringLiteral("OUTRO");
    const TReturnInteger salvo = uc->SalvarOperador(novo, Senha(QStringLiteral("Outro#Senha3")));
    EXPECT_TRUE(salvo.HasError);
    EXPECT_EQ(TUserControl::TextoSemPermissao(), salvo.Mensage);
    EXPECT_TRUE(uc->GravarDireitos(id, {QStringLiteral("mnuTudo")}, {}).HasError);
    EXPECT_TRUE(uc->ApagarOperador(1).HasError);
    EXPECT_EQ(2, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores")));
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_menu")));

    // Given the administration item's right, he may.
    uc->ChaveMenuAcesso = QStringLiteral("mnuAcesso");
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ADMIN"), QStringLiteral("Adm!n#Pass-77")));
    ASSERT_FALSE(uc->GravarDireitos(id, {QStringLiteral("mnuAcesso")}, {}).HasError);
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("COMUM"), QStringLiteral("Comum%Senha8")));
    EXPECT_FALSE(uc->SalvarOperador(novo, QStringLiteral("Outro#Senha3")).HasError);
}

TEST_F(UUserControlTest, TheLastActiveAdministratorStays)
{
    REQUIRE_TEST_DB();
    const int admin = Admin();
    const int outro = Operador(QStringLiteral("SEGUNDO"), QStringLiteral("Segundo!Adm1"), 0, true);
    EXPECT_EQ(QStringLiteral("O usuário logado não pode ser apagado."), uc->ApagarOperador(admin).Mensage);
    ASSERT_FALSE(uc->ApagarOperador(outro).HasError);
    TOperador eu = uc->Operador(admin);
    eu.master = false;
    EXPECT_EQ(QStringLiteral("Deve existir pelo menos um administrador ativo."),
              uc->SalvarOperador(eu, QString()).Mensage);
    EXPECT_EQ(
        1, Contagem(QStringLiteral("SELECT operadorMaster FROM acesso_operadores WHERE idOperador = %1").arg(admin)));
}

TEST_F(UUserControlTest, TheLastAdministratorWhoCanLogInKeepsTheRightByAnyPath)
{
    REQUIRE_TEST_DB();
    const int admin = Admin();
    const int outro = Operador(QStringLiteral("SEGUNDO"), QStringLiteral("Segundo!Adm1"), 0, true);
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString recusa = QStringLiteral("Deve existir pelo menos um administrador ativo.");
    const QString armazenado =
        QStringLiteral("SELECT CONCAT_WS('|', tipo, operadorMaster, status, userExpired, "
                       "COALESCE(dataExpiracao, '')) FROM acesso_operadores WHERE idOperador = %1")
            .arg(admin);
    const QString intacto = QStringLiteral("U|1|0|0|");
    // Both back to active administrators who can log in (a profile has lost its login).
    auto restaura = [&] {
        for (const auto &[id, login] : {std::pair{admin, "ADMIN"}, std::pair{outro, "SEGUNDO"}}) {
            Exec(QStringLiteral("UPDATE acesso_operadores SET tipo = 'U', login = '%1', operadorMaster = 1, "
                                "status = 0, userExpired = 0, dataExpiracao = NULL WHERE idOperador = %2")
                     .arg(QLatin1String(login))
                     .arg(id));
        }
    };

    struct Case
    {
        const char *nome;
        void (*muda)(TOperador &);
        bool recusado; // when he is the only administrator who can log in
    };
    const Case cases[] = {
        {"made a profile", [](TOperador &o) { o.tipo = QStringLiteral("P"); }, true},
        {"expired yesterday",
         [](TOperador &o) {
             o.expira = true;
             o.dataExpiracao = QDate::currentDate().addDays(-1);
         },
         true},
        {"expiring without a date", [](TOperador &o) { o.expira = true; }, true},
        {"inactive", [](TOperador &o) { o.inativo = true; }, true},
        {"no longer master", [](TOperador &o) { o.master = false; }, true},
        {"expiring today, still logs in today",
         [](TOperador &o) {
             o.expira = true;
             o.dataExpiracao = QDate::currentDate();
         },
         false},
    };
    for (const Case &c : cases) {
        // The other master cannot log in: expired, inactive or a master row of a profile.
        for (const QString &semLogin : {QStringLiteral("userExpired = 1, dataExpiracao = '%1'").arg(ontem),
                                        QStringLiteral("status = 1"), QStringLiteral("tipo = 'P'")}) {
            restaura();
            Exec(QStringLiteral("UPDATE acesso_operadores SET %1 WHERE idOperador = %2").arg(semLogin).arg(outro));
            TOperador eu = uc->Operador(admin);
            c.muda(eu);
            const TReturnInteger r = uc->SalvarOperador(eu, QString());
            EXPECT_EQ(c.recusado, r.HasError) << c.nome << ", other: " << semLogin.toStdString();
            if (c.recusado) {
                EXPECT_EQ(recusa, r.Mensage) << c.nome;
                EXPECT_EQ(intacto, Valor(armazenado).toString()) << c.nome;
            }
        }
        // With another administrator who can log in, the same change is accepted.
        restaura();
        TOperador eu = uc->Operador(admin);
        c.muda(eu);
        const TReturnInteger r = uc->SalvarOperador(eu, QString());
        EXPECT_FALSE(r.HasError) << c.nome << ": " << r.Mensage.toStdString();
    }

    // Deleting: an operator with the administration item's right may not delete the only
    // administrator who can log in, though an expired master remains; the expired one may go.
    restaura();
    Exec(QStringLiteral("UPDATE acesso_operadores SET userExpired = 1, dataExpiracao = '%1' WHERE idOperador = %2")
             .arg(ontem)
             .arg(outro));
    const int comum = Operador(QStringLiteral("COMUM"), QStringLiteral("Comum%Senha8"));
    uc->ChaveMenuAcesso = QStringLiteral("mnuAcesso");
    ASSERT_FALSE(uc->GravarDireitos(comum, {QStringLiteral("mnuAcesso")}, {}).HasError);
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("COMUM"), QStringLiteral("Comum%Senha8")));
    EXPECT_EQ(recusa, uc->ApagarOperador(admin).Mensage);
    EXPECT_FALSE(uc->ApagarOperador(outro).HasError);
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores WHERE operadorMaster = 1")));
}

TEST_F(UUserControlTest, TwoWorkstationsCannotDemoteTheLastTwoAdministratorsAtOnce)
{
    REQUIRE_TEST_DB();
    const int admin = Admin();
    const int outro = Operador(QStringLiteral("SEGUNDO"), QStringLiteral("Segundo!Adm1"), 0, true);
    QSqlQuery id(conexao->Db());
    ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
    const qulonglong minhaConexao = id.value(0).toULongLong();
    conexao->Commit();

    // The other workstation has demoted SEGUNDO in its save and not yet committed. It commits
    // once this workstation's save waits for its lock (or has ended without waiting).
    std::promise<void> demovido;
    std::atomic<bool> terminou{false};
    QString falhaOutra;
    std::thread outra([&] {
        // Qt SQL connections belong to the thread that made them.
        std::unique_ptr<TConexao> c = MakeTestConexao();
        c->Database = Schema();
        try {
            c->Connect();
            QSqlQuery q(c->Db());
            if (!q.exec(QStringLiteral("UPDATE acesso_operadores SET operadorMaster = 0 WHERE idOperador = %1")
                            .arg(outro))) {
                falhaOutra = q.lastError().text();
            }
            demovido.set_value();
            // The engine's status shows the wait at once (see TravaTeste.h).
            TravaTeste::AguardarSessao(c->Db(), minhaConexao, [&] { return bool(terminou); });
            c->Commit();
        } catch (const Exception &e) {
            falhaOutra = e.message();
        }
    });
    demovido.get_future().wait();
    TOperador eu = uc->Operador(admin);
    eu.master = false;
    const TReturnInteger r = uc->SalvarOperador(eu, QString());
    terminou = true;
    outra.join();
    ASSERT_TRUE(falhaOutra.isEmpty()) << falhaOutra.toStdString();

    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Deve existir pelo menos um administrador ativo."), r.Mensage);
    EXPECT_EQ(
        1, Contagem(QStringLiteral("SELECT operadorMaster FROM acesso_operadores WHERE idOperador = %1").arg(admin)));
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores WHERE operadorMaster = 1")));
}

TEST_F(UUserControlTest, ThePasswordChangeNeedsTheCurrentPassword)
{
    REQUIRE_TEST_DB();
    Admin();
    Operador(QStringLiteral("ANA"), QStringLiteral("Ana+Velha11"));
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ANA"), QStringLiteral("Ana+Velha11")));
    emails.clear();

    const TReturnBoolean errada =
        uc->TrocarSenha(Senha(QStringLiteral("Chute#Errado")), Senha(QStringLiteral("Ana+Nova22")));
    EXPECT_TRUE(errada.HasError);
    EXPECT_EQ(QStringLiteral("A senha atual não confere."), errada.Mensage);
    EXPECT_TRUE(uc->TrocarSenha(QStringLiteral("Ana+Velha11"), QString()).HasError);

    ASSERT_FALSE(uc->TrocarSenha(QStringLiteral("Ana+Velha11"), QStringLiteral("Ana+Nova22")).HasError);
    ASSERT_EQ(1, emails.size());
    EXPECT_EQ(QStringLiteral("Alteração de senha"), emails[0].assunto);
    EXPECT_EQ(QStringLiteral("ana@loja.test"), emails[0].para);
    uc->Logout();
    EXPECT_EQ(TResultadoLogin::Invalido, uc->Login(QStringLiteral("ANA"), QStringLiteral("Ana+Velha11")));
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ANA"), QStringLiteral("Ana+Nova22")));
}

TEST_F(UUserControlTest, TheResetCodeWorksOnceAndIsKeptOnlyHashed)
{
    REQUIRE_TEST_DB();
    Admin();
    Operador(QStringLiteral("BETO"), QStringLiteral("Beto=Antiga5"));
    uc->Logout();
    emails.clear();

    ASSERT_FALSE(uc->SolicitarRedefinicao(QStringLiteral("beto")).HasError);
    ASSERT_EQ(1, emails.size());
    EXPECT_EQ(QStringLiteral("Lembrete de senha"), emails[0].assunto);
    EXPECT_EQ(QStringLiteral("beto@loja.test"), emails[0].para);
    const QString codigo = CodigoDoEmail();
    ASSERT_EQ(8, codigo.size()) << emails[0].texto.toStdString();
    codigos << codigo; // a secret as well: never stored in clear
    const QString guardado =
        Valor(QStringLiteral("SELECT keyUsers FROM acesso_operadores WHERE login = 'BETO'")).toString();
    EXPECT_TRUE(guardado.startsWith(QStringLiteral("reset$"))) << guardado.toStdString();
    EXPECT_FALSE(guardado.contains(codigo));

    EXPECT_EQ(
        QStringLiteral("Código inválido ou vencido."),
        uc->RedefinirSenha(QStringLiteral("BETO"), QStringLiteral("AAAAAAAA"), Senha(QStringLiteral("Tentativa#1")))
            .Mensage);
    ASSERT_FALSE(
        uc->RedefinirSenha(QStringLiteral("BETO"), codigo.toLower(), Senha(QStringLiteral("Beto=Nova66"))).HasError);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT keyUsers FROM acesso_operadores WHERE login = 'BETO'")).isNull());
    EXPECT_TRUE(uc->RedefinirSenha(QStringLiteral("BETO"), codigo, Senha(QStringLiteral("Beto=Terceira7"))).HasError);
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("BETO"), QStringLiteral("Beto=Nova66")));
    uc->Logout();
    EXPECT_EQ(TResultadoLogin::Invalido, uc->Login(QStringLiteral("BETO"), QStringLiteral("Beto=Antiga5")));

    // Unknown logins get the same answer and no mail.
    emails.clear();
    EXPECT_FALSE(uc->SolicitarRedefinicao(QStringLiteral("NINGUEM")).HasError);
    EXPECT_TRUE(emails.isEmpty());
}

TEST_F(UUserControlTest, AResetCodeEndsWithItsTimeOrAfterTooManyWrongCodes)
{
    REQUIRE_TEST_DB();
    Admin();
    Operador(QStringLiteral("CARLA"), QStringLiteral("Carla^Senha4"));
    uc->Logout();

    struct Case
    {
        const char *nome;
        int errosAntes;
        int minutosAtras; // moved back in time by this much
        bool aceito;
    };
    const Case cases[] = {
        {"fresh", 0, 0, true},
        {"four wrong codes before", TUserControl::MaxErrosCodigo - 1, 0, true},
        {"too many wrong codes", TUserControl::MaxErrosCodigo, 0, false},
        {"expired", 0, TUserControl::MinutosValidadeCodigo + 1, false},
    };
    for (const Case &c : cases) {
        emails.clear();
        ASSERT_FALSE(uc->SolicitarRedefinicao(QStringLiteral("CARLA")).HasError);
        const QString codigo = CodigoDoEmail();
        codigos << codigo;
        for (int i = 0; i < c.errosAntes; ++i) {
            EXPECT_TRUE(
                uc->RedefinirSenha(QStringLiteral("CARLA"), QStringLiteral("ERRADO99"), QStringLiteral("x")).HasError);
        }
        if (c.minutosAtras > 0) {
            const QString k =
                Valor(QStringLiteral("SELECT keyUsers FROM acesso_operadores WHERE login = 'CARLA'")).toString();
            QStringList p = k.split(QLatin1Char('$'));
            // The stored moment is the end of validity: moved back as far as the clock would be moved on.
            p[1] = QDateTime::fromString(p[1], QStringLiteral("yyyyMMddhhmmss"))
                       .addSecs(-60 * c.minutosAtras)
                       .toString(QStringLiteral("yyyyMMddhhmmss"));
            Exec(QStringLiteral("UPDATE acesso_operadores SET keyUsers = '%1' WHERE login = 'CARLA'").arg(p.join('$')));
        }
        EXPECT_EQ(c.aceito,
                  !uc->RedefinirSenha(QStringLiteral("CARLA"), codigo, Senha(QStringLiteral("Carla^Nova5"))).HasError)
            << c.nome;
    }
}

TEST_F(UUserControlTest, NoticesListTheUserAndNeverThePassword)
{
    REQUIRE_TEST_DB();
    Admin();
    const int idPerfil = Perfil(QStringLiteral("GERENTES"));
    emails.clear();
    const int id = Operador(QStringLiteral("DORA"), QStringLiteral("Dora~Senha12"), idPerfil);
    ASSERT_EQ(1, emails.size());
    EXPECT_EQ(QStringLiteral("Inclusão de usuário"), emails[0].assunto);
    EXPECT_EQ(QStringLiteral("dora@loja.test"), emails[0].para);
    for (const char *linha : {"Nome: Operador DORA", "Login: DORA", "Email: dora@loja.test", "Perfil: GERENTES"}) {
        EXPECT_TRUE(emails[0].texto.contains(QString::fromUtf8(linha))) << linha;
    }
    TOperador dora = uc->Operador(id);
    dora.nomeExibicao = QStringLiteral("Dora Silva");
    ASSERT_FALSE(uc->SalvarOperador(dora, QString()).HasError);
    ASSERT_EQ(2, emails.size());
    EXPECT_EQ(QStringLiteral("Alteração de usuário"), emails[1].assunto);
}

TEST(USenhaHash, SaltedHashesOfTheirOwnWorkFactor)
{
    const QString a = HashSenha(QStringLiteral("Senha Ç 1"), 2000);
    const QString b = HashSenha(QStringLiteral("Senha Ç 1"), 2000);
    EXPECT_NE(a, b); // a salt of its own
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2$2000$")));
    EXPECT_LE(a.size(), 250);

    struct Case
    {
        QString senha;
        QString armazenada;
        bool ok;
    };
    const QString partes = a.section(QLatin1Char('$'), 2);
    const Case cases[] = {
        {QStringLiteral("Senha Ç 1"), a, true},
        {QStringLiteral("Senha Ç 1"), b, true},
        {QStringLiteral("senha ç 1"), a, false},
        {QString(), a, false},
        {QStringLiteral("Senha Ç 1"), QStringLiteral("Senha Ç 1"), false}, // a clear text is no hash
        {QStringLiteral("Senha Ç 1"), QString(), false},
        {QStringLiteral("Senha Ç 1"), QStringLiteral("pbkdf2$10$") + partes, false}, // work factor too low
        {QStringLiteral("Senha Ç 1"), QStringLiteral("pbkdf2$2001$") + partes, false},
        {QStringLiteral("Senha Ç 1"), QStringLiteral("pbkdf2$2000$!!$??"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.ok, VerificaSenha(c.senha, c.armazenada)) << c.armazenada.toStdString();
    }
    EXPECT_TRUE(VerificaSenha(QStringLiteral("x"), HashSenha(QStringLiteral("x"))));
    EXPECT_NE(NovoCodigoSeguro(), NovoCodigoSeguro());
    EXPECT_EQ(HashCodigo(QStringLiteral(" abcd ")), HashCodigo(QStringLiteral("ABCD")));
}

} // namespace

} // namespace Teste_UUserControl
