// The manifest's mail against the test SMTP server: the XML and the DAMDFE PDF attached, the
// login only after STARTTLS, and a server without TLS never seeing the password.
#include "../ManifestoTeste.h"
#include "ConexaoTeste.h"
#include "ServidorSmtpTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "shell/UVariaveisGlobais.h"

#include <QTemporaryDir>

namespace Teste_UEmissorMDFe {

namespace {

class EmailMDFeTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) "
                                    "NOT NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
    }
    void TearDown() override
    {
        TEmissorMDFe::DeleteInstance();
        TEmissorMDFeFactory::RemoverEmissor(0);
        ConexaoFixture::TearDown();
    }
    TEmissorMDFe *Configurado(const ServidorSmtpTeste &s)
    {
        TEmissorMDFe::DeleteInstance();
        Empresa = TEmpresa();
        Empresa.UF = QStringLiteral("SP");
        Empresa.Ambiente = 2;
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Enviadas = pasta.path();
        SetCfgText(*conexao, Cfg::Email_ServidorSMTP, QStringLiteral("127.0.0.1"));
        SetCfgInt(*conexao, Cfg::Email_PortaEmail, s.Porta);
        SetCfgText(*conexao, Cfg::Email_UsuarioEmail, QStringLiteral("loja@example.com"));
        SetCfgText(*conexao, Cfg::Email_SenhaEmail, QStringLiteral("senha-secreta-smtp"));
        SetCfgText(*conexao, Cfg::Email_EmailRemetente, QStringLiteral("loja@example.com"));
        SetCfgText(*conexao, Cfg::Email_NomeRemetente, QStringLiteral("Pet Shop Amigo Fiel"));
        SetCfgText(*conexao, Cfg::Email_ArquivoCA, s.ArquivoCA);
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("0"), false, *conexao);
        TEmissorMDFeFactory::RegistrarEmissor(0, &ManifestoTeste::EmissorScript::Obter);
        return TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEnvioEmail);
    }
    QTemporaryDir pasta;
};

TEST_F(EmailMDFeTest, TheManifestGoesWithItsPdfAndXmlOverStartTls)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor;
    TEmissorMDFe *e = Configurado(servidor);
    ASSERT_NE(e, nullptr);
    TManifestoMDFe m = ManifestoTeste::Manifesto(31);
    m.Protocolo = ManifestoTeste::Protocolo(m.Chave());
    e->GetACBrMDFe()->Manifestos = {m};
    ASSERT_TRUE(e->GravarXML(QString()));
    const TReturnBoolean r = e->EnviarEmail(TEmissorMDFe::ArquivoXMLAtual(), QStringLiteral("cliente@example.com"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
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
    const QByteArray msg = servidor.Mensagens().first();
    const QString assunto = QStringLiteral("PET SHOP AMIGO FIEL LTDA - Manifesto Eletrônico MDF: 31");
    EXPECT_TRUE(msg.contains("Subject: =?UTF-8?B?" + assunto.toUtf8().toBase64() + "?=") ||
                msg.contains("Subject: " + assunto.toUtf8()))
        << msg.left(600).toStdString();
    EXPECT_TRUE(msg.contains("filename=\"" + m.Chave().toLatin1() + "-mdfe.xml\""));
    EXPECT_TRUE(msg.contains("filename=\"" + m.Chave().toLatin1() + ".pdf\""));
    EXPECT_FALSE(servidor.Tudo().contains("senha-secreta-smtp"));
}

TEST_F(EmailMDFeTest, AServerWithoutTlsNeverSeesTheLogin)
{
    REQUIRE_TEST_DB();
    ServidorSmtpTeste servidor(false);
    TEmissorMDFe *e = Configurado(servidor);
    ASSERT_NE(e, nullptr);
    e->GetACBrMDFe()->Manifestos = {ManifestoTeste::Manifesto()};
    const TReturnBoolean r = e->EnviarEmail(QString(), QStringLiteral("cliente@example.com"));
    EXPECT_TRUE(r.HasError);
    for (const ServidorSmtpTeste::Linha &l : servidor.Linhas()) {
        EXPECT_FALSE(l.texto.toUpper().startsWith("AUTH")) << l.texto.toStdString();
    }
    EXPECT_FALSE(servidor.Tudo().contains("senha-secreta-smtp"));
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
}

} // namespace

} // namespace Teste_UEmissorMDFe
