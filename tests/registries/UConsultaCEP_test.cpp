// The postal-code client against an HTTPS server on 127.0.0.1 whose certificate comes from a
// test authority: the request it sends (the code's digits only, the account only when set),
// the answers it reads, the refusals before any request, an untrusted certificate, the time
// limit; its settings; and which address the person record takes from an answer.
#include "PessoasTeste.h"
#include "ServidorHttpsTeste.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "registries/UConsultaCEP.h"

#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace Teste_UConsultaCEP {

using ServidorHttpsTeste::Pedido;
using ServidorHttpsTeste::Resposta;
using ServidorHttpsTeste::Servidor;

namespace {

const QByteArray UConsultaCEPTest_Se = QByteArrayLiteral(
    R"({"cep": "01001-000", "logradouro": "Praça da Sé", "complemento": "lado ímpar", "bairro": "Sé",)"
    R"( "localidade": "São Paulo", "uf": "SP", "ibge": "3550308", "gia": "1004", "ddd": "11", "siafi": "7107"})");

class ConsultaCEPTest : public ::testing::Test
{
protected:
    void TearDown() override { TConsultaViaCEP::ArquivoCA.clear(); }

    static TConfigConsultaCEP Config(const Servidor &s, const QString &usuario = QString(),
                                     const QString &senha = QString())
    {
        TConfigConsultaCEP c;
        c.URL = s.Url();
        c.Usuario = usuario;
        c.Senha = senha;
        c.SegundosLimite = 10;
        return c;
    }
    // The failure's message, or "<no error>".
    static QString Falha(IConsultaCEP &consulta, const QString &cep)
    {
        try {
            consulta.BuscarPorCEP(cep);
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(ConsultaCEPTest, TheAnswersOfTheLayout)
{
    struct Case
    {
        const char *nome;
        QByteArray json;
        QStringList ibge; // the codes of the addresses read, in order
    };
    const Case cases[] = {
        {"one address", UConsultaCEPTest_Se, {QStringLiteral("3550308")}},
        {"several addresses",
         R"([{"logradouro": "Rua A", "ibge": "3304557", "uf": "RJ"}, {"logradouro": "Rua B", "ibge": 4106902}])",
         {QStringLiteral("3304557"), QStringLiteral("4106902")}},
        {"an unknown code", R"({"erro": true})", {}},
        {"an unknown code, as text", R"({"erro": "true"})", {}},
        {"an empty list", "[]", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList ibge;
        for (const TEnderecoCEP &e : TConsultaViaCEP::LerResposta(c.json)) {
            ibge << e.CodigoIBGE;
        }
        EXPECT_EQ(c.ibge, ibge);
    }
    const QList<TEnderecoCEP> se = TConsultaViaCEP::LerResposta(UConsultaCEPTest_Se);
    ASSERT_EQ(1, se.size());
    EXPECT_EQ(QStringLiteral("Praça da Sé"), se[0].Logradouro);
    EXPECT_EQ(QStringLiteral("Sé"), se[0].Bairro);
    EXPECT_EQ(QStringLiteral("São Paulo"), se[0].Municipio);
    EXPECT_EQ(QStringLiteral("SP"), se[0].UF);
    for (const char *ruim : {"<html>erro</html>", "42", "[1, 2]", ""}) {
        EXPECT_THROW(TConsultaViaCEP::LerResposta(QByteArray(ruim)), Exception) << ruim;
    }
}

TEST_F(ConsultaCEPTest, TheCodesDigitsGoOverVerifiedHttpsWithTheAccountOnlyWhenSet)
{
    Servidor s([](const Pedido &) { return Resposta{200, UConsultaCEPTest_Se}; });
    TConsultaViaCEP::ArquivoCA = s.ArquivoCA;

    TConsultaViaCEP anonima(Config(s));
    const QList<TEnderecoCEP> r = anonima.BuscarPorCEP(QStringLiteral("01001-000"));
    ASSERT_EQ(1, r.size());
    EXPECT_EQ(QStringLiteral("3550308"), r[0].CodigoIBGE);

    TConsultaViaCEP conta(Config(s, QStringLiteral("loja"), QStringLiteral("s3gr3d0")));
    EXPECT_EQ(1, conta.BuscarPorCEP(QStringLiteral("01001000")).size());

    const QList<Pedido> p = s.Pedidos();
    ASSERT_EQ(2, p.size());
    EXPECT_EQ(QByteArrayLiteral("GET /ws/01001000/json/ HTTP/1.1"), p[0].Linha);
    EXPECT_EQ(QByteArray(), p[0].Cabecalho("Authorization"));
    EXPECT_EQ(QByteArrayLiteral("GET /ws/01001000/json/ HTTP/1.1"), p[1].Linha);
    EXPECT_EQ("Basic " + QByteArrayLiteral("loja:s3gr3d0").toBase64(), p[1].Cabecalho("Authorization"));
}

TEST_F(ConsultaCEPTest, RefusalsBeforeAnyRequest)
{
    Servidor s([](const Pedido &) { return Resposta{200, UConsultaCEPTest_Se}; });
    TConsultaViaCEP::ArquivoCA = s.ArquivoCA;
    struct Case
    {
        const char *nome;
        QString url;
        QString cep;
        const char *motivo;
    };
    const Case cases[] = {
        {"a code of seven digits", s.Url(), QStringLiteral("0100100"), "CEP inválido."},
        {"a code with letters", s.Url(), QStringLiteral("01001-00A"), "CEP inválido."},
        {"no code", s.Url(), QString(), "CEP inválido."},
        {"plain http", s.Url().replace(QStringLiteral("https://"), QStringLiteral("http://")),
         QStringLiteral("01001000"), "Endereço do serviço de CEP inválido"},
        {"no place for the code", s.Url(QStringLiteral("/ws/json/")), QStringLiteral("01001000"),
         "Endereço do serviço de CEP inválido"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TConfigConsultaCEP config = Config(s, QStringLiteral("loja"), QStringLiteral("s3gr3d0"));
        config.URL = c.url;
        TConsultaViaCEP consulta(config);
        const QString m = Falha(consulta, c.cep);
        EXPECT_TRUE(m.startsWith(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: \r"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.motivo))) << m.toStdString();
    }
    EXPECT_EQ(0, s.Pedidos().size());
}

TEST_F(ConsultaCEPTest, AFailedAnswerAnUntrustedCertificateAndTheTimeLimitAreFailures)
{
    {
        Servidor s([](const Pedido &) { return Resposta{404, "{}"}; });
        TConsultaViaCEP::ArquivoCA = s.ArquivoCA;
        TConsultaViaCEP consulta(Config(s));
        const QString m = Falha(consulta, QStringLiteral("01001000"));
        EXPECT_TRUE(m.startsWith(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: \r"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("404"))) << m.toStdString();
    }
    {
        Servidor s([](const Pedido &) { return Resposta{200, UConsultaCEPTest_Se}; }, false);
        TConsultaViaCEP::ArquivoCA = s.ArquivoCA;
        TConsultaViaCEP consulta(Config(s, QStringLiteral("loja"), QStringLiteral("s3gr3d0")));
        const QString m = Falha(consulta, QStringLiteral("01001000"));
        EXPECT_TRUE(m.startsWith(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: \r"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("s3gr3d0")));
        EXPECT_EQ(0, s.Pedidos().size()); // nothing was sent over the untrusted link
    }
    {
        Servidor s([](const Pedido &) { return std::optional<Resposta>(); });
        TConsultaViaCEP::ArquivoCA = s.ArquivoCA;
        TConfigConsultaCEP config = Config(s);
        config.SegundosLimite = 1;
        TConsultaViaCEP consulta(config);
        EXPECT_EQ(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: \rO serviço de CEP não respondeu em 1 segundos."),
                  Falha(consulta, QStringLiteral("01001000")));
    }
}

// Without a network (a port of 127.0.0.1 where nothing listens) the lookup says so in Portuguese.
TEST_F(ConsultaCEPTest, NoConnectionIsSaidInPortuguese)
{
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close();
    TConfigConsultaCEP config;
    config.URL = QStringLiteral("https://127.0.0.1:%1/ws/{cep}/json/").arg(porta);
    config.SegundosLimite = 5;
    TConsultaViaCEP consulta(config);
    EXPECT_EQ(QStringLiteral("TConsultaViaCEP.BuscarPorCEP: \rNão foi possível consultar o CEP: sem conexão."),
              Falha(consulta, QStringLiteral("01001000")));
}

class ConsultaCEPBancoTest : public PessoasTeste::Fixture
{
};

TEST_F(ConsultaCEPBancoTest, TheSettingsWithThePasswordKeptProtected)
{
    TConfigConsultaCEP padrao = TConfigConsultaCEP::Ler(*conexao);
    EXPECT_EQ(QStringLiteral("https://viacep.com.br/ws/{cep}/json/"), padrao.URL);
    EXPECT_EQ(QString(), padrao.Usuario);
    EXPECT_EQ(QString(), padrao.Senha);
    EXPECT_EQ(10, padrao.SegundosLimite);

    SetCfgText(*conexao, Cfg::CEP_URL, QStringLiteral("https://cep.exemplo/{cep}"));
    SetCfgText(*conexao, Cfg::CEP_Usuario, QStringLiteral("loja"));
    SetCfgText(*conexao, Cfg::CEP_Senha, QStringLiteral("s3gr3d0"));
    SetCfgInt(*conexao, Cfg::CEP_TempoLimite, 4, true);
    const TConfigConsultaCEP c = TConfigConsultaCEP::Ler(*conexao);
    EXPECT_EQ(QStringLiteral("https://cep.exemplo/{cep}"), c.URL);
    EXPECT_EQ(QStringLiteral("loja"), c.Usuario);
    EXPECT_EQ(QStringLiteral("s3gr3d0"), c.Senha);
    EXPECT_EQ(4, c.SegundosLimite);
    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT valor FROM %1 WHERE grupo = 'CEP' AND chave = 'SENHA'")
                           .arg(PessoasTeste::T("configuracoes"))));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("s3gr3d0")));
}

TEST_F(ConsultaCEPBancoTest, TheRecordTakesTheLastAddressNamingAKnownCity)
{
    const auto e = [](const char *ibge, const char *uf, const QString &rua = QStringLiteral("RUA"),
                      const QString &bairro = QStringLiteral("BAIRRO")) {
        TEnderecoCEP r;
        r.CodigoIBGE = QString::fromLatin1(ibge);
        r.UF = QString::fromLatin1(uf);
        r.Municipio = QStringLiteral("NOME DO SERVICO");
        r.Logradouro = rua;
        r.Bairro = bairro;
        return r;
    };
    struct Case
    {
        const char *nome;
        QList<TEnderecoCEP> enderecos;
        const char *ibge; // "" for none taken
    };
    const Case cases[] = {
        {"one", {e("3550308", "SP")}, "3550308"},
        {"the last with a known city", {e("3550308", "SP"), e("3304557", "RJ"), e("", "PR")}, "3304557"},
        {"a code no city has", {e("3550308", "SP"), e("1111111", "SP")}, "3550308"},
        {"a code of six digits", {e("355030", "SP")}, ""},
        {"a code with SQL in it", {e("3550308' OR '1'='1", "SP")}, ""},
        {"a state other than the city's", {e("3550308", "RJ")}, ""},
        {"a state that is no state", {e("3550308", "S P")}, ""},
        {"the city that stands for abroad", {e("9999999", "EX")}, ""},
        {"nothing", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const std::optional<TEnderecoCEP> r = EnderecoDaFicha(c.enderecos, *conexao, 40, 30);
        EXPECT_EQ(QString::fromLatin1(c.ibge), r ? r->CodigoIBGE : QString());
    }
    // City and state as the cities table has them; street and district cut to their columns.
    const std::optional<TEnderecoCEP> r = EnderecoDaFicha(
        {e("3550308", "SP", QStringLiteral("L").repeated(60), QStringLiteral("B").repeated(50))}, *conexao, 40, 30);
    ASSERT_TRUE(r);
    EXPECT_EQ(QStringLiteral("SAO PAULO"), r->Municipio);
    EXPECT_EQ(QStringLiteral("SP"), r->UF);
    EXPECT_EQ(QStringLiteral("L").repeated(40), r->Logradouro);
    EXPECT_EQ(QStringLiteral("B").repeated(30), r->Bairro);
}

} // namespace

} // namespace Teste_UConsultaCEP
