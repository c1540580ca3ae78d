// The mail sender against an SMTP server of the test on 127.0.0.1: the connection class by the
// server's name, the recipients and attachments that reach the server, and no login before TLS.
#include "../fiscal/ServidorSmtpTeste.h"
#include "accountingexport/UEmailSMTP.h"
#include "core/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UEmailSMTP {

namespace {

TEST(TEmailSMTP, ClassePeloNomeDoServidor)
{
    TEmailSMTP::ProvedoresEmail = {{QStringLiteral("webmail.exemplo.com"), 2},
                                   {QStringLiteral("exemplo.com"), 3},
                                   {QStringLiteral("mx.outro.net"), 1}};
    struct Caso
    {
        const char *servidor;
        int classe;
    } casos[] = {{"smtp.WEBMAIL.Exemplo.com", 2}, {"smtp.exemplo.com", 3}, {"MX.OUTRO.NET", 1}, {"smtp.casa.org", 0}};
    for (const Caso &c : casos) {
        EXPECT_EQ(TEmailSMTP::TipoConexao(QString::fromLatin1(c.servidor)), c.classe) << c.servidor;
    }
    TEmailSMTP::ProvedoresEmail.clear();
}

TEmailSMTP Mensagem(const ServidorSmtpTeste &s)
{
    TEmailSMTP m;
    m.ArquivoCA = s.ArquivoCA;
    m.Host = QStringLiteral("127.0.0.1");
    m.Porta = s.Porta;
    m.Usuario = QStringLiteral("loja");
    m.Senha = QStringLiteral("segredo-da-conta");
    m.NomeRemetente = QStringLiteral("Pet Feliz");
    m.EmailRemetente = QStringLiteral("loja@petfeliz.com.br");
    m.Destinatarios = {QStringLiteral("  contador@escritorio.com.br "), QStringLiteral("\tcontrole@petfeliz.com.br")};
    m.Assunto = QStringLiteral("Arquivo de Movimentação");
    m.Corpo = {QStringLiteral("Competência 2019_03")};
    return m;
}

TEST(TEmailSMTP, DestinatariosAparadosETresAnexosSemCompactar)
{
    ServidorSmtpTeste s;
    ASSERT_NE(s.Porta, 0);
    QTemporaryDir pasta;
    TEmailSMTP m = Mensagem(s);
    m.Compactar = false;
    for (const char *n : {"a.fs", "b.fs", "c.fs"}) {
        QFile f(pasta.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(n);
        m.Anexos << f.fileName();
    }
    m.Enviar();
    EXPECT_TRUE(m.EnvioConcluido);
    QList<QByteArray> rcpt;
    for (const auto &l : s.Linhas()) {
        if (l.texto.startsWith("RCPT TO:")) {
            rcpt << l.texto.trimmed();
        }
        if (l.texto.startsWith("AUTH")) {
            EXPECT_TRUE(l.tls);
        }
    }
    EXPECT_EQ(rcpt, (QList<QByteArray>{"RCPT TO:<contador@escritorio.com.br>", "RCPT TO:<controle@petfeliz.com.br>"}));
    ASSERT_EQ(s.Mensagens().size(), 1);
    const QByteArray msg = s.Mensagens().at(0);
    EXPECT_EQ(msg.count("Content-Disposition: attachment"), 3);
    EXPECT_TRUE(msg.contains("charset=iso-8859-1"));
    EXPECT_TRUE(msg.contains(QByteArray("Compet\xEAncia 2019_03").toBase64()));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("Anexos.rar"))));
}

TEST(TEmailSMTP, SemAnexosUmaSoParte)
{
    ServidorSmtpTeste s;
    TEmailSMTP m = Mensagem(s);
    m.Enviar();
    ASSERT_EQ(s.Mensagens().size(), 1);
    EXPECT_FALSE(s.Mensagens().at(0).contains("multipart"));
}

TEST(TEmailSMTP, ServidorSemTlsNaoRecebeLoginNemSenha)
{
    ServidorSmtpTeste s(false);
    TEmailSMTP m = Mensagem(s);
    try {
        m.Enviar();
        ADD_FAILURE() << "sent without TLS";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na conexão ou autenticação.\r"))) << e.what();
    }
    EXPECT_FALSE(m.EnvioConcluido);
    EXPECT_FALSE(s.Tudo().contains("AUTH"));
    EXPECT_FALSE(s.Tudo().contains(QByteArray("segredo-da-conta").toBase64()));
    EXPECT_FALSE(s.Tudo().contains("segredo-da-conta"));
}

} // namespace

} // namespace Teste_UEmailSMTP
