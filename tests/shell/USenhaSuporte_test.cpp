// The password of the system settings: the day's support code while the shop has set none; the
// shop's own, set with the first administrator, kept as a salted hash and alone valid after.
#include "UserControlTeste.h"
#include "core/UConfig.h"
#include "core/Exception.h"
#include "core/USenhaHash.h"
#include "core/UUnidadeTrabalho.h"
#include "shell/USenhaSuporte.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_USenhaSuporte {

namespace {

class USenhaSuporte_Fixture : public UserControlTeste
{
protected:
    void SetUp() override
    {
        UserControlTeste::SetUp();
        if (TestDb::Available()) {
            Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'SISTEMA' AND chave = 'SENHASUPORTE'"));
        }
    }
    QString Armazenada()
    {
        return Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'SISTEMA' AND "
                                    "chave = 'SENHASUPORTE'"))
            .toString();
    }
};

TEST_F(USenhaSuporte_Fixture, WithoutTheShopsOwnTheDaysCodeOpens)
{
    REQUIRE_TEST_DB();
    Admin();
    EXPECT_FALSE(SenhaSuporteDefinida(*conexao));
    const QString codigo = GetDailySupportPassword();
    struct Case
    {
        QString senha;
        bool abre;
    };
    const Case cases[] = {{codigo, true}, {QString(), false}, {codigo + QLatin1Char('0'), false},
                          {GetDailySupportPassword(QDate::currentDate().addDays(1)) == codigo
                               ? QStringLiteral("x")
                               : GetDailySupportPassword(QDate::currentDate().addDays(1)),
                           false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.abre, SenhaSuporteConfere(*conexao, c.senha)) << c.senha.toStdString();
    }
    EXPECT_TRUE(Armazenada().isEmpty());
}

TEST_F(USenhaSuporte_Fixture, TheFirstAdministratorSetsTheShopsOwn)
{
    REQUIRE_TEST_DB();
    const QString propria = Senha(QStringLiteral("Loja#Config-2026"));
    const TReturnInteger r = uc->CriarPrimeiroAdministrador(QStringLiteral("Dono"), QStringLiteral("DONO"),
                                                            QString(), Senha(QStringLiteral("Dono&Senha1")), propria);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    // Committed with the administrator: another workstation reads a hash, never the password.
    const QString armazenada = Armazenada();
    EXPECT_TRUE(SenhaEhHash(armazenada)) << armazenada.toStdString();
    EXPECT_FALSE(armazenada.contains(propria));
    EXPECT_TRUE(VerificaSenha(propria, armazenada));
    EXPECT_TRUE(SenhaSuporteDefinida(*conexao));

    EXPECT_TRUE(SenhaSuporteConfere(*conexao, propria));
    EXPECT_FALSE(SenhaSuporteConfere(*conexao, GetDailySupportPassword()));
    EXPECT_FALSE(SenhaSuporteConfere(*conexao, QStringLiteral("loja#config-2026")));
    EXPECT_FALSE(SenhaSuporteConfere(*conexao, QString()));
}

// Two shops never share a stored text: the salt differs for the same password.
TEST_F(USenhaSuporte_Fixture, TheHashIsSalted)
{
    REQUIRE_TEST_DB();
    Admin();
    TUnidadeTrabalho u1(*conexao);
    GravarSenhaSuporte(*conexao, Senha(QStringLiteral("Mesma!Senha9")));
    u1.Confirmar();
    const QString primeira = Armazenada();
    TUnidadeTrabalho u2(*conexao);
    GravarSenhaSuporte(*conexao, QStringLiteral("Mesma!Senha9"));
    u2.Confirmar();
    EXPECT_NE(primeira, Armazenada());
    EXPECT_TRUE(SenhaSuporteConfere(*conexao, QStringLiteral("Mesma!Senha9")));
    EXPECT_THROW(GravarSenhaSuporte(*conexao, QString()), Exception);
}

} // namespace

} // namespace Teste_USenhaSuporte
