// The SOAP client against the local stand-in of an authority: the envelope, action and client
// certificate it sends; the server certificates it refuses (foreign authority, other host name);
// the client certificates the server refuses (foreign, none); and the outcomes that are not an
// answer (HTTP error, silence past the time-out, a dropped line, an answer too large, a fault).
#include "PkiTeste.h"
#include "ServidorSefazTeste.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UClienteSoapNFe.h"

#include <gtest/gtest.h>

namespace Teste_UClienteSoapNFe {

namespace {

using R = TRespostaSoapNFe::TResultado;
using ServidorSefazTeste::Resposta;
using ServidorSefazTeste::Servidor;

std::unique_ptr<TCertificadoNFe> Certificado(const char *arquivo)
{
    QString erro;
    auto c = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QString::fromLatin1(arquivo)), PkiTeste::Senha(), erro);
    EXPECT_TRUE(c) << erro.toStdString();
    return c;
}

const QByteArray Mensagem = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
    "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
const QByteArray Retorno =
    QByteArrayLiteral("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                      "<verAplic>TESTE</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                      "<dhRecbto>2024-01-15T10:30:00-03:00</dhRecbto></retConsStatServ>");

// A TLS client without a certificate, as a stranger would knock: true when a request could be sent
// and an answer read.
bool ConversaSemCertificado(quint16 porta)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, PkiTeste::Arquivo(QStringLiteral("ca.pem")).toLocal8Bit().constData(), nullptr);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool respondeu = false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        SSL *ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1) {
            const QByteArray pedido = "POST /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
            char buf[64];
            respondeu =
                SSL_write(ssl, pedido.constData(), int(pedido.size())) > 0 && SSL_read(ssl, buf, sizeof buf) > 0;
        }
        SSL_free(ssl);
    }
    ::close(fd);
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return respondeu;
}

} // namespace

TEST(UClienteSoapNFe, EnviaEnvelopeSoap12ComOCertificadoDoCliente)
{
    auto a1 = Certificado("a1-legado.pfx");
    ASSERT_TRUE(a1);
    Servidor servidor([](const ServidorSefazTeste::Pedido &) { return Resposta::Ok(Retorno); });
    TConfigSoapNFe cfg;
    cfg.ArquivoCA = PkiTeste::Arquivo(QStringLiteral("ca.pem"));
    cfg.Certificado = a1.get();
    const TRespostaSoapNFe r =
        TClienteSoapNFe::Chamar(cfg, servidor.Url(QStringLiteral("/ws/nfestatusservico4.asmx")),
                                QStringLiteral("NFeStatusServico4"), QStringLiteral("nfeStatusServicoNF"), Mensagem);
    ASSERT_EQ(r.Resultado, R::Resposta) << r.Erro.toStdString();
    EXPECT_EQ(r.StatusHttp, 200);
    EXPECT_EQ(r.Corpo, Retorno);
    const QList<ServidorSefazTeste::Pedido> pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Caminho, QByteArray("/ws/nfestatusservico4.asmx"));
    EXPECT_EQ(pedidos[0].Acao,
              QByteArray("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"));
    EXPECT_EQ(pedidos[0].Mensagem, Mensagem.mid(Mensagem.indexOf("?>") + 2));
    EXPECT_TRUE(pedidos[0].Envelope.contains("<soap12:Envelope"));
    EXPECT_TRUE(pedidos[0].Envelope.contains("xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""));
    EXPECT_EQ(pedidos[0].ClienteCN, QStringLiteral("PET SHOP AMIGO FIEL LTDA:11222333000181"));
}

TEST(UClienteSoapNFe, RecusaServidorEstranhoOuDeOutroNome)
{
    auto a1 = Certificado("a1.pfx");
    ASSERT_TRUE(a1);
    struct Case
    {
        const char *nome;
        const char *servidor;
        const char *host;
    };
    const Case cases[] = {
        {"autoridade estranha", "outro-servidor", "127.0.0.1"},
        {"outro nome de host", "servidor-nome", "127.0.0.1"},
        {"localhost pelo nome", "servidor-nome", "localhost"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Servidor servidor([](const ServidorSefazTeste::Pedido &) { return Resposta::Ok(Retorno); },
                          QString::fromLatin1(c.servidor));
        TConfigSoapNFe cfg;
        cfg.ArquivoCA = PkiTeste::Arquivo(QStringLiteral("ca.pem"));
        cfg.Certificado = a1.get();
        const QString url = QStringLiteral("https://%1:%2/ws").arg(QString::fromLatin1(c.host)).arg(servidor.Porta);
        const TRespostaSoapNFe r = TClienteSoapNFe::Chamar(cfg, url, QStringLiteral("NFeStatusServico4"),
                                                           QStringLiteral("nfeStatusServicoNF"), Mensagem);
        EXPECT_EQ(r.Resultado, R::SemConexao) << r.Erro.toStdString();
        EXPECT_TRUE(servidor.Pedidos().isEmpty());
    }
}

TEST(UClienteSoapNFe, ServidorRecusaClienteEstranhoOuSemCertificado)
{
    Servidor servidor([](const ServidorSefazTeste::Pedido &) { return Resposta::Ok(Retorno); });
    auto intruso = Certificado("outro-cliente.pfx");
    ASSERT_TRUE(intruso);
    TConfigSoapNFe cfg;
    cfg.ArquivoCA = PkiTeste::Arquivo(QStringLiteral("ca.pem"));
    cfg.Certificado = intruso.get();
    const TRespostaSoapNFe r =
        TClienteSoapNFe::Chamar(cfg, servidor.Url(QStringLiteral("/ws")), QStringLiteral("NFeStatusServico4"),
                                QStringLiteral("nfeStatusServicoNF"), Mensagem);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(ConversaSemCertificado(servidor.Porta));
    EXPECT_TRUE(servidor.Pedidos().isEmpty());
    EXPECT_GE(servidor.Recusadas(2), 2);

    cfg.Certificado = nullptr;
    const TRespostaSoapNFe semCert =
        TClienteSoapNFe::Chamar(cfg, servidor.Url(QStringLiteral("/ws")), QStringLiteral("NFeStatusServico4"),
                                QStringLiteral("nfeStatusServicoNF"), Mensagem);
    EXPECT_EQ(semCert.Erro, QStringLiteral("Nenhum certificado digital carregado para a conexão com a SEFAZ."));
}

TEST(UClienteSoapNFe, OQueNaoEUmaResposta)
{
    auto a1 = Certificado("a1.pfx");
    ASSERT_TRUE(a1);
    struct Case
    {
        const char *nome;
        Resposta resposta;
        qint64 tamanhoMaximo;
        R esperado;
        const char *inicioErro;
    };
    const Case cases[] = {
        {"HTTP 500", Resposta::Http(500), TamanhoMaximoXML, R::ErroHttp, "A SEFAZ respondeu com o erro HTTP 500."},
        {"silêncio além do tempo", Resposta::Silencio(), TamanhoMaximoXML, R::TempoEsgotado, "Tempo esgotado"},
        {"linha derrubada", Resposta::Derrubada(), TamanhoMaximoXML, R::Interrompida, "Falha na comunicação"},
        {"resposta grande demais", Resposta::Ok(Retorno), 200, R::Invalida, "A resposta da SEFAZ passou do tamanho"},
        {"falha SOAP",
         {Resposta::Tipo::Normal, 200,
          "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
          "<soap:Reason><soap:Text>Server was unable to process request</soap:Text></soap:Reason></soap:Fault>"
          "</soap:Body></soap:Envelope>",
          true},
         TamanhoMaximoXML,
         R::Invalida,
         "O serviço respondeu com uma falha SOAP"},
        {"corpo que não é XML",
         {Resposta::Tipo::Normal, 200, "<html><body>manutenção", true},
         TamanhoMaximoXML,
         R::Invalida,
         "A resposta do serviço não é um XML válido."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Servidor servidor([&c](const ServidorSefazTeste::Pedido &) { return c.resposta; });
        TConfigSoapNFe cfg;
        cfg.ArquivoCA = PkiTeste::Arquivo(QStringLiteral("ca.pem"));
        cfg.Certificado = a1.get();
        // Only the silent server is meant to run out of time: a loaded machine may take longer
        // than that for the TLS handshake of an answer that does come.
        cfg.TimeOutMs = c.esperado == R::TempoEsgotado ? 700 : 30000;
        cfg.TamanhoMaximo = c.tamanhoMaximo;
        const TRespostaSoapNFe r =
            TClienteSoapNFe::Chamar(cfg, servidor.Url(QStringLiteral("/ws")), QStringLiteral("NFeAutorizacao4"),
                                    QStringLiteral("nfeAutorizacaoLote"), Mensagem);
        EXPECT_EQ(r.Resultado, c.esperado) << r.Erro.toStdString();
        const QString prefixo = QString::fromUtf8(c.inicioErro);
        EXPECT_EQ(r.Erro.left(prefixo.size()), prefixo) << r.Erro.toStdString();
        EXPECT_EQ(servidor.Pedidos().size(), 1);
    }
}

TEST(UClienteSoapNFe, SoHttps)
{
    auto a1 = Certificado("a1.pfx");
    TConfigSoapNFe cfg;
    cfg.Certificado = a1.get();
    const TRespostaSoapNFe r =
        TClienteSoapNFe::Chamar(cfg, QStringLiteral("http://127.0.0.1:1/ws"), QStringLiteral("NFeStatusServico4"),
                                QStringLiteral("nfeStatusServicoNF"), Mensagem);
    EXPECT_EQ(r.Resultado, R::SemConexao);
    EXPECT_TRUE(r.Erro.startsWith(QStringLiteral("O endereço do serviço da NFe deve ser HTTPS")));
}

} // namespace Teste_UClienteSoapNFe
