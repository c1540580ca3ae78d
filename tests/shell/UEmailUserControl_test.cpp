// The notices' mail: the settings of group "Email" with their defaults, the message's headers,
// and a server without TLS that gets neither the account's login nor the message.
#include "UserControlTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "shell/UEmailUserControl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Teste_UEmailUserControl {

namespace {

class UEmailUserControlTest : public UserControlTeste
{
};

TEST_F(UEmailUserControlTest, TheNoticesAreOnOnlyWithEverySettingFilled)
{
    REQUIRE_TEST_DB();
    TConfigEmail c = LerConfigEmail(*conexao);
    EXPECT_EQ(QStringLiteral("Digite o Remetente"), c.NomeRemetente);
    EXPECT_EQ(587, c.Porta);
    EXPECT_FALSE(c.Ativo());
    EXPECT_FALSE(uc->EmailAtivo());

    SetCfgText(*conexao, Cfg::Email_NomeRemetente, QStringLiteral("Pet Shop"));
    SetCfgText(*conexao, Cfg::Email_EmailRemetente, QStringLiteral("loja@loja.test"));
    SetCfgText(*conexao, Cfg::Email_UsuarioEmail, QStringLiteral("loja"));
    SetCfgText(*conexao, Cfg::Email_SenhaEmail, Senha(QStringLiteral("Smtp#Conta99")));
    SetCfgText(*conexao, Cfg::Email_ServidorSMTP, QStringLiteral("smtp.loja.test"));
    SetConfig(QStringLiteral("Email"), QStringLiteral("PortaEmail"), QStringLiteral("porta"), true, *conexao);
    c = LerConfigEmail(*conexao);
    EXPECT_EQ(587, c.Porta); // a text that is no number counts as 587
    EXPECT_EQ(QStringLiteral("Smtp#Conta99"), c.Senha);
    EXPECT_TRUE(c.Ativo());
    EXPECT_TRUE(uc->EmailAtivo());
    SetCfgInt(*conexao, Cfg::Email_PortaEmail, 0, true);
    EXPECT_FALSE(LerConfigEmail(*conexao).Ativo());
}

TEST(UEmailUserControl, HeadersCarryNoLineBreakOfTheirValues)
{
    TConfigEmail c;
    c.NomeRemetente = QStringLiteral("Pet Shop São Jorge");
    c.EmailRemetente = QStringLiteral("loja@loja.test");
    const QByteArray m = MontarEmail(c, QStringLiteral("ana@loja.test\r\nBcc: outro@x.test"),
                                     QStringLiteral("Alteração de senha"), QStringLiteral("Nome: Ana"));
    EXPECT_FALSE(m.contains("\r\nBcc:"));
    EXPECT_TRUE(m.contains("Subject: =?UTF-8?B?" + QStringLiteral("Alteração de senha").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(m.contains("From: =?UTF-8?B?"));
    EXPECT_TRUE(m.contains("\r\n\r\n" + QByteArray("Nome: Ana").toBase64()));
}

// An SMTP server that offers no STARTTLS and records what the client sends.
class UEmailServidorSemTLS
{
public:
    UEmailServidorSemTLS()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_socket, 1);
        socklen_t n = sizeof a;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &n);
        porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { atender(); });
    }
    ~UEmailServidorSemTLS()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_socket);
    }
    QByteArray Recebido()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_recebido;
    }
    int porta = 0;

private:
    void atender()
    {
        const int c = ::accept(m_socket, nullptr, nullptr);
        if (c < 0) {
            return;
        }
        timeval t{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        auto envia = [c](const char *s) { (void)!::write(c, s, strlen(s)); };
        envia("220 teste ESMTP\r\n");
        char buf[1024];
        QByteArray linha;
        for (;;) {
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            m_recebido.append(buf, n);
            linha.append(buf, n);
            while (linha.contains("\r\n")) {
                const QByteArray cmd = linha.left(linha.indexOf("\r\n")).toUpper();
                linha.remove(0, linha.indexOf("\r\n") + 2);
                if (cmd.startsWith("EHLO")) {
                    envia("250-teste\r\n250 AUTH PLAIN LOGIN\r\n");
                } else if (cmd.startsWith("QUIT")) {
                    envia("221 tchau\r\n");
                    ::close(c);
                    return;
                } else {
                    envia("250 ok\r\n");
                }
            }
        }
        ::close(c);
    }
    int m_socket = -1;
    std::thread m_thread;
    QByteArray m_recebido;
};

TEST(UEmailUserControl, AServerWithoutTLSGetsNeitherTheLoginNorTheMessage)
{
    UEmailServidorSemTLS servidor;
    TConfigEmail c;
    c.NomeRemetente = QStringLiteral("Loja");
    c.EmailRemetente = QStringLiteral("loja@loja.test");
    c.Usuario = QStringLiteral("conta-smtp");
    c.Senha = QStringLiteral("Smtp#Conta99");
    c.Servidor = QStringLiteral("127.0.0.1");
    c.Porta = servidor.porta;
    c.TimeoutSegundos = 5;
    const TReturnBoolean r =
        EnviarEmailSMTP(c, QStringLiteral("ana@loja.test"), QStringLiteral("Teste"), QStringLiteral("Texto do aviso"));
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("Falha ao enviar o email: "))) << r.Mensage.toStdString();
    const QByteArray recebido = servidor.Recebido();
    EXPECT_TRUE(recebido.toUpper().contains("EHLO")) << recebido.toStdString();
    for (const QByteArray &proibido : {QByteArray("AUTH"), QByteArray("MAIL FROM"), QByteArray("conta-smtp"),
                                       QByteArray("Smtp#Conta99"), QByteArray("Y29udGEtc210cA")}) {
        EXPECT_FALSE(recebido.contains(proibido)) << proibido.toStdString();
    }
}

} // namespace

} // namespace Teste_UEmailUserControl
