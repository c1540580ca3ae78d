// The mail of an emitted note, with the emitter's own mail (the DANFE needs the GUI): an SMTP
// server of the test on 127.0.0.1 receives the authorised note for the movement's address, and a
// note without an address is not mailed.
#include "EmissaoNotaTeste.h"
#include "ServidorSmtpTeste.h"

#include <gtest/gtest.h>

namespace Teste_UEmissaoNota {

namespace {

using EmissaoNota::TFim;

class EmissaoNotaCorreioTest : public EmissaoNotaFixture
{
};

TEST_F(EmissaoNotaCorreioTest, TheAuthorisedNoteIsMailedToTheMovementsAddressOnly)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor;
    SetCfgText(*conexao, Cfg::Email_ServidorSMTP, QStringLiteral("127.0.0.1"));
    SetCfgInt(*conexao, Cfg::Email_PortaEmail, servidor.Porta);
    SetCfgText(*conexao, Cfg::Email_UsuarioEmail, QStringLiteral("loja@example.com"));
    SetCfgText(*conexao, Cfg::Email_SenhaEmail, QStringLiteral("senha-secreta-smtp"));
    SetCfgText(*conexao, Cfg::Email_EmailRemetente, QStringLiteral("loja@example.com"));
    SetCfgText(*conexao, Cfg::Email_NomeRemetente, QStringLiteral("Pet Shop Amigo Fiel"));
    SetCfgText(*conexao, Cfg::Email_ArquivoCA, servidor.ArquivoCA);
    conexao->Commit();
    correioDoEmissor = true;

    Nota(1);
    const EmissaoNota::TResultado r = Emitir(1);
    ASSERT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty()) << Mensagens().toStdString();
    ASSERT_EQ(1, servidor.Mensagens().size());
    bool destinatario = false;
    for (const ServidorSmtpTeste::Linha &l : servidor.Linhas()) {
        destinatario =
            destinatario || (l.texto.toUpper().startsWith("RCPT TO") && l.texto.contains("maria@example.com"));
    }
    EXPECT_TRUE(destinatario);
    EXPECT_TRUE(servidor.Mensagens().first().contains(r.Chave.toLatin1()));

    Nota(2, QStringLiteral("emial = NULL"));
    EXPECT_EQ(int(TFim::Autorizada), int(Emitir(2).Fim)) << Mensagens().toStdString();
    EXPECT_EQ(1, servidor.Mensagens().size());
}

} // namespace

} // namespace Teste_UEmissaoNota
