// The download client against a local HTTPS server playing the service: discovery, captcha and
// download saving the key's file in the private folder; refusals, an HTML page, another key's
// note, a plain-http address, a redirect to http, empty answers tried three times.
#include "NFeFornecedorTeste.h"
#include "ServidorHttpsTeste.h"
#include "purchasing/UDownloadXML.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Teste_UDownloadXML {

using namespace NFeFornecedorTeste;
using ServidorHttpsTeste::Pedido;
using ServidorHttpsTeste::Resposta;

namespace {

const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("dados da imagem");

struct Servico
{
    QByteArray endereco;             // the discovered address; the server's /nfe when empty
    QByteArray captcha = kPng.toBase64();
    QByteArray xml;                  // the download's answer
    std::unique_ptr<ServidorHttpsTeste::Servidor> s;
    Servico()
    {
        s = std::make_unique<ServidorHttpsTeste::Servidor>([this](const Pedido &p) -> std::optional<Resposta> {
            if (p.Linha.startsWith("POST /descoberta")) {
                return Resposta{200, endereco.isEmpty() ? s->Url(QStringLiteral("/nfe")).toUtf8() : endereco};
            }
            if (p.Linha.startsWith("POST /redireciona")) {
                return Resposta{200, {}};
            }
            return Resposta{200, p.Corpo.contains("captcha=") ? xml : captcha};
        });
    }
    TClienteDownloadXML Cliente(QStringList *falhas)
    {
        TClienteDownloadXML c(s->Url(QStringLiteral("/descoberta")), s->ArquivoCA);
        c.MostrarFalha = [falhas](const QString &f) { falhas->append(f); };
        return c;
    }
};

QString Chave(const Nota &n) { return Montar(n).Chave(); }

TEST(DownloadXML, CheckDigitOfTheKey)
{
    Nota n;
    const QString chave = Chave(n);
    EXPECT_TRUE(ValidarDigitoChave(chave));
    QString errada = chave;
    errada[43] = QChar(u'0' + (chave.at(43).digitValue() + 1) % 10);
    EXPECT_FALSE(ValidarDigitoChave(errada));
    EXPECT_FALSE(ValidarDigitoChave(chave.left(43)));
}

TEST(DownloadXML, CaptchaThenDownloadSavesTheKeysFileInAPrivateFolder)
{
    Servico sv;
    Nota n;
    n.nNF = 777;
    const QString chave = Chave(n);
    // Sent as one quoted string with its quotes escaped, as the service does.
    sv.xml = QJsonDocument(QJsonArray{QString::fromUtf8(Xml(n))}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    QStringList falhas;
    TClienteDownloadXML c = sv.Cliente(&falhas);
    QByteArray png;
    const TReturnString cap = c.ObterCaptcha(QStringLiteral("WD 123 45"), png);
    ASSERT_FALSE(cap.HasError) << cap.Mensage.toStdString();
    EXPECT_EQ(png, kPng);
    const TReturnString xml = c.BaixarXML(QStringLiteral("WD 123 45"), QStringLiteral("AB 12"), chave);
    ASSERT_FALSE(xml.HasError);
    const QList<Pedido> pedidos = sv.s->Pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_TRUE(pedidos[0].Corpo.contains("name=\"serv\"") && pedidos[0].Corpo.contains("nfe"));
    EXPECT_EQ(pedidos[1].Corpo, "id=WD12345");
    EXPECT_EQ(pedidos[3].Corpo, "id=WD12345&captcha=AB12&chave=" + chave.toLatin1());
    EXPECT_EQ(pedidos[3].Cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(pedidos[3].Cabecalho("User-Agent").startsWith("Mozilla/5.0"));

    const QString pasta = PastaDownloadXML();
    ASSERT_FALSE(pasta.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const TReturnString g = GravarXMLBaixado(xml.Value, chave, pasta, PastaSchemas());
    ASSERT_FALSE(g.HasError) << g.Mensage.toStdString();
    EXPECT_EQ(QFileInfo(g.Value).fileName(), chave + QStringLiteral(".xml"));
    QFile f(g.Value);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Xml(n)); // attributes' quotes intact
    EXPECT_TRUE(falhas.isEmpty());
    f.remove();
}

TEST(DownloadXML, RefusalsAndAnswersThatAreNoNoteOfTheKey)
{
    Servico sv;
    Nota n;
    const QString chave = Chave(n);
    QStringList falhas;
    TClienteDownloadXML c = sv.Cliente(&falhas);
    QTemporaryDir pasta;

    sv.xml = "[ERRO_CAPTCHA] Codigo da imagem incorreto";
    TReturnString r = c.BaixarXML(QStringLiteral("1"), QStringLiteral("X"), chave);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, "[ERRO_CAPTCHA] Codigo da imagem incorreto");

    struct Caso
    {
        const char *nome;
        QByteArray resposta;
    };
    Nota outra;
    outra.nNF = 999;
    const Caso casos[] = {
        {"html", "<html><body><h1>Erro 500</h1><p>&lt;NFe</p></body></html>"},
        {"outra chave", Xml(outra)},
        {"nao xml", "<NFe nada"},
    };
    for (const Caso &k : casos) {
        sv.xml = k.resposta;
        r = c.BaixarXML(QStringLiteral("1"), QStringLiteral("X"), chave);
        ASSERT_FALSE(r.HasError) << k.nome;
        const TReturnString g = GravarXMLBaixado(r.Value, chave, pasta.path(), PastaSchemas());
        EXPECT_TRUE(g.HasError) << k.nome;
        EXPECT_EQ(g.Mensage, "Arquivo inválido") << k.nome;
    }
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());

    // A captcha that is no PNG.
    sv.captcha = QByteArray("GIF89a....").toBase64();
    QByteArray png;
    EXPECT_TRUE(c.ObterCaptcha(QStringLiteral("1"), png).HasError);
    EXPECT_TRUE(png.isEmpty());
    EXPECT_TRUE(falhas.isEmpty());
}

TEST(DownloadXML, APlainHttpAddressIsRefusedAndEmptyAnswersAreTriedThreeTimes)
{
    Servico sv;
    sv.endereco = QByteArray("http://127.0.0.1:") + QByteArray::number(sv.s->Porta) + "/nfe";
    QStringList falhas;
    TClienteDownloadXML c = sv.Cliente(&falhas);
    QByteArray png;
    const TReturnString r = c.ObterCaptcha(QStringLiteral("1"), png);
    EXPECT_FALSE(r.HasError); // nothing came
    EXPECT_TRUE(png.isEmpty());
    EXPECT_EQ(falhas.size(), 3);
    EXPECT_TRUE(falhas.value(0).startsWith(QStringLiteral("Endereço recusado")));
    EXPECT_EQ(sv.s->Pedidos().size(), 1); // the discovery only

    falhas.clear();
    TClienteDownloadXML vazio(sv.s->Url(QStringLiteral("/redireciona")), sv.s->ArquivoCA);
    vazio.MostrarFalha = [&](const QString &f) { falhas << f; };
    EXPECT_TRUE(vazio.EnviarRequisicao({{QStringLiteral("id"), QStringLiteral("1")}}).isEmpty());
    EXPECT_EQ(sv.s->Pedidos().size(), 4); // three empty discoveries, no call
    EXPECT_TRUE(falhas.isEmpty());

    // No built-in host: without the setting nothing is sent.
    TClienteDownloadXML semEndereco(QString(), sv.s->ArquivoCA);
    semEndereco.MostrarFalha = [&](const QString &f) { falhas << f; };
    EXPECT_TRUE(semEndereco.EnviarRequisicao({}).isEmpty());
    EXPECT_EQ(sv.s->Pedidos().size(), 4);
}

TEST(DownloadXML, AnUntrustedServerIsRefused)
{
    ServidorHttpsTeste::Servidor s([](const Pedido &) { return Resposta{200, "https://127.0.0.1/x"}; }, false);
    QStringList falhas;
    TClienteDownloadXML c(s.Url(QStringLiteral("/descoberta")), s.ArquivoCA);
    c.MostrarFalha = [&](const QString &f) { falhas << f; };
    EXPECT_TRUE(c.EnviarRequisicao({}).isEmpty());
    EXPECT_EQ(falhas.size(), 3);
}

} // namespace

} // namespace Teste_UDownloadXML
