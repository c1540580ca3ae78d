// The mail of a note: its refusals, a send seen by an SMTP server of the test (STARTTLS with a
// test authority) with subject, body and both attachments, and a server without TLS that never
// sees the login.
#include "EmissorTeste.h"
#include "ServidorSmtpTeste.h"

#include <QFile>

namespace Teste_UEmissorNFe {

namespace {

class EnviarEmailTest : public EmissorFixture
{
protected:
    EmissorTeste *Configurado(const ServidorSmtpTeste &s)
    {
        SetCfgText(*conexao, Cfg::Email_ServidorSMTP, QStringLiteral("127.0.0.1"));
        SetCfgInt(*conexao, Cfg::Email_PortaEmail, s.Porta);
        SetCfgText(*conexao, Cfg::Email_UsuarioEmail, QStringLiteral("loja@example.com"));
        SetCfgText(*conexao, Cfg::Email_SenhaEmail, QStringLiteral("senha-secreta-smtp"));
        SetCfgText(*conexao, Cfg::Email_EmailRemetente, QStringLiteral("loja@example.com"));
        SetCfgText(*conexao, Cfg::Email_NomeRemetente, QStringLiteral("Pet Shop Amigo Fiel"));
        SetCfgText(*conexao, Cfg::Email_ArquivoCA, s.ArquivoCA);
        return Emissor(toNFe);
    }
};

TEST_F(EnviarEmailTest, RefusalsComeBeforeAnyConnection)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor;
    EmissorTeste *e = Configurado(servidor);
    TReturnBoolean r = e->EnviarEmail(QString(), QStringLiteral("cliente@example.com"));
    EXPECT_EQ(QStringLiteral("Informe a xml."), r.Mensage);
    r = e->EnviarEmail(Arquivo(QStringLiteral("nao-existe-nfe.xml")), QStringLiteral("cliente@example.com"));
    EXPECT_EQ(QStringLiteral("Arquivo não encontrado."), r.Mensage);
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    struct Case
    {
        QString email, mensagem;
    };
    const Case cases[] = {{QString(), QStringLiteral("Informe o Email.")},
                          {QStringLiteral("cliente-sem-arroba"), QStringLiteral("Email inválido.")}};
    for (const Case &c : cases) {
        r = e->EnviarEmail(QString(), c.email);
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(c.mensagem, r.Mensage);
    }
    SetCfgText(*conexao, Cfg::Email_SenhaEmail, QString());
    e = Emissor(toNFe);
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    r = e->EnviarEmail(QString(), QStringLiteral("cliente@example.com"));
    EXPECT_EQ(QStringLiteral("Dados do servidor de email inválido."), r.Mensage);
    EXPECT_TRUE(servidor.Linhas().isEmpty());
}

TEST_F(EnviarEmailTest, TheNoteGoesWithItsPdfAndXmlOverStartTls)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor;
    EmissorTeste *e = Configurado(servidor);
    TNotaNFe nota = NotaTeste::Nota();
    nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
    e->GetACBrNFe()->NotasFiscais = {nota};
    ASSERT_TRUE(e->GravarXML(QString()));
    const TReturnBoolean r = e->EnviarEmail(TEmissorNFe::ArquivoXML(), QStringLiteral("cliente@example.com"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);

    bool tls = false;
    for (const ServidorSmtpTeste::Linha &l : servidor.Linhas()) {
        if (l.texto.toUpper() == "STARTTLS") {
            tls = true;
        }
        if (l.texto.toUpper().startsWith("AUTH") || l.texto.toUpper().startsWith("MAIL")) {
            EXPECT_TRUE(l.tls) << "in the clear: " << l.texto.toStdString();
        }
    }
    EXPECT_TRUE(tls);
    ASSERT_EQ(1, servidor.Mensagens().size());
    const QByteArray m = servidor.Mensagens().first();
    EXPECT_TRUE(m.contains("Subject: =?UTF-8?B?" +
                           QStringLiteral("PET SHOP AMIGO FIEL LTDA - Nota Fiscal NF: 123").toUtf8().toBase64() +
                           "?=") ||
                m.contains("Subject: PET SHOP AMIGO FIEL LTDA - Nota Fiscal NF: 123"))
        << m.left(600).toStdString();
    EXPECT_TRUE(m.contains("filename=\"" + nota.Chave().toLatin1() + "-nfe.xml\""));
    EXPECT_TRUE(m.contains("filename=\"" + nota.Chave().toLatin1() + ".pdf\""));
    const QByteArray corpo =
        QStringLiteral("Segue em anexo a nota fiscal eletrônica NF: 123 Chave de Acesso: ").toUtf8() +
        nota.Chave().toLatin1();
    // The text, the XML and the PDF part, each base64 after its blank line.
    const auto decodificado = [&m](int parte) {
        int ini = -1;
        for (int i = 0; i <= parte; ++i) {
            ini = int(m.indexOf("Content-Transfer-Encoding: base64", ini + 1));
        }
        const int corpoIni = m.indexOf("\r\n\r\n", ini) + 4;
        const int corpoFim = m.indexOf("--", corpoIni);
        return QByteArray::fromBase64(QByteArray(m.mid(corpoIni, corpoFim - corpoIni)).replace("\r\n", ""));
    };
    EXPECT_EQ(corpo, decodificado(0));
    EXPECT_TRUE(decodificado(1).contains("<nProt>135240000012345</nProt>"));
    EXPECT_TRUE(decodificado(2).startsWith("%PDF"));
    EXPECT_FALSE(servidor.Tudo().contains("senha-secreta-smtp")) << "the password travels only inside TLS";
}

TEST_F(EnviarEmailTest, AServerWithoutTlsNeverSeesTheLogin)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor(false);
    EmissorTeste *e = Configurado(servidor);
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    const TReturnBoolean r = e->EnviarEmail(QString(), QStringLiteral("cliente@example.com"));
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Mensage.contains(QStringLiteral("senha-secreta-smtp")));
    const QByteArray tudo = servidor.Tudo();
    EXPECT_FALSE(tudo.toUpper().contains("AUTH"));
    EXPECT_FALSE(tudo.contains(QByteArray("senha-secreta-smtp").toBase64()));
    EXPECT_FALSE(tudo.contains("senha-secreta-smtp"));
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
}

} // namespace

} // namespace Teste_UEmissorNFe
