#include "purchasing/ULeitorNFeFornecedor.h"

#include "NFeFornecedorTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Teste_ULeitorNFeFornecedor {

using namespace NFeFornecedorTeste;

namespace {

std::optional<TNFeFornecedor> Ler(const QByteArray &xml, QString *erro = nullptr)
{
    return LerNFeFornecedor(xml, PastaSchemas(), erro);
}

// A listener on 127.0.0.1 that only tells whether someone connected (the kernel completes the
// handshake into the backlog, so a pending connection shows without accepting it).
struct Ouvinte
{
    int fd = -1;
    int porta = 0;
    Ouvinte()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
        porta = ntohs(a.sin_port);
    }
    ~Ouvinte() { ::close(fd); }
    bool AlguemConectou() const
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
};

} // namespace

TEST(ULeitorNFeFornecedor, ReadsASupplierNfeProcOfLayout400)
{
    QString erro;
    const auto n = Ler(Xml(Nota{}), &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    EXPECT_EQ(n->Versao, "4.00");
    EXPECT_EQ(n->Chave.size(), 44);
    EXPECT_TRUE(n->Chave.startsWith("35"));
    EXPECT_EQ(n->nNF, 321);
    EXPECT_EQ(n->serie, 2);
    EXPECT_EQ(n->tpNF, 1);
    EXPECT_EQ(n->natOp, "VENDA DE MERCADORIA");
    EXPECT_EQ(n->CnpjEmitente, CnpjFornecedor);
    EXPECT_EQ(n->CnpjDestinatario, CnpjEmpresa);
    EXPECT_EQ(n->xNomeEmitente, "DISTRIBUIDORA PET SUL LTDA");
    EXPECT_EQ(n->EnderecoEmitente.CEP, "04001000");
    EXPECT_EQ(n->DataHoraEmissao, QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
    EXPECT_EQ(n->DataHoraSaidaEntrada, QDateTime(QDate(2024, 1, 16), QTime(8, 5)));
    EXPECT_FALSE(n->HoraSaidaEntrada.isValid()); // no hSaiEnt in this layout
    ASSERT_EQ(n->Itens.size(), 2);
    const TNFeFornecedorItem &a = n->Itens[0];
    EXPECT_EQ(a.cProd, "CX-RACAO");
    EXPECT_EQ(a.qCom, Currency(2));
    EXPECT_EQ(a.vProd, Currency(240));
    EXPECT_EQ(a.orig, "1");
    EXPECT_EQ(a.CST, "00");
    EXPECT_EQ(a.pICMS, Currency(18));
    EXPECT_EQ(a.vICMS, Currency::fromRaw(432000));
    EXPECT_EQ(a.cstPIS, "01");
    EXPECT_EQ(a.pPIS, Currency::fromRaw(16500));
    EXPECT_EQ(a.cEAN, "SEM GTIN");
    const TNFeFornecedorItem &b = n->Itens[1];
    EXPECT_EQ(b.cProd, "ar-77");
    EXPECT_EQ(b.qCom, Currency::fromRaw(35000));
    EXPECT_EQ(b.CSOSN, "102");
    EXPECT_TRUE(b.CST.isEmpty());
    EXPECT_EQ(b.CFOP, "5405");
    EXPECT_EQ(n->vNF, Currency::fromRaw(2925000));
    EXPECT_EQ(n->vProd, Currency::fromRaw(2925000));
    EXPECT_EQ(n->modFrete, 1);
    ASSERT_TRUE(n->Volume);
    EXPECT_EQ(n->Volume->pesoB, Currency::fromRaw(312500));
    ASSERT_EQ(n->Duplicatas.size(), 3);
    EXPECT_EQ(n->Duplicatas[2].dVenc, QDate(2024, 4, 15));
    EXPECT_EQ(n->Duplicatas[2].vDup, Currency::fromRaw(925000));
    EXPECT_EQ(n->infCpl, "PEDIDO 4455");
    EXPECT_EQ(n->infAdFisco, "ICMS RECOLHIDO");
}

TEST(ULeitorNFeFornecedor, ReadsABareNfeAndLayouts310And200)
{
    Nota nua;
    nua.proc = false;
    nua.refNFe = QStringLiteral("35240111222333000181550010000001231123456780");
    QString erro;
    auto n = Ler(Xml(nua), &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    ASSERT_EQ(n->Referencias.size(), 1);
    EXPECT_EQ(n->Referencias[0].refNFe, nua.refNFe);

    Nota v310;
    v310.versao = QStringLiteral("3.10");
    n = Ler(Xml(v310), &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    EXPECT_EQ(n->Versao, "3.10");
    EXPECT_EQ(n->DataEmissao(), QDate(2024, 1, 15));

    // The older spelling: dEmi, dSaiEnt and the separate hSaiEnt.
    Nota v200;
    v200.versao = QStringLiteral("2.00");
    n = Ler(Xml(v200), &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    EXPECT_EQ(n->DataHoraEmissao, QDateTime(QDate(2011, 5, 10), QTime(0, 0)));
    EXPECT_EQ(n->DataHoraSaidaEntrada, QDateTime(QDate(2011, 5, 11), QTime(14, 30)));
    EXPECT_EQ(n->HoraSaidaEntrada, QTime(14, 30));
    EXPECT_EQ(n->DataHoraMovimentacao(), QDateTime(QDate(2011, 5, 11), QTime(14, 30)));
    EXPECT_EQ(n->Itens[1].qCom, Currency::fromRaw(35000));
}

TEST(ULeitorNFeFornecedor, RefusesHostileBrokenAndInvalidFiles)
{
    const QByteArray boa = Xml(Nota{});
    Nota v200;
    v200.versao = QStringLiteral("2.00");
    const QByteArray antiga = Xml(v200);
    QByteArray semQCom = antiga;
    semQCom.replace("<qCom>3.5000</qCom>", "");
    QByteArray virgula = antiga;
    virgula.replace("<qCom>3.5000</qCom>", "<qCom>3,5</qCom>");
    QByteArray modelo = boa;
    modelo.replace("<mod>55</mod>", "<mod>99</mod>");
    QByteArray versao = antiga;
    versao.replace("versao=\"2.00\"", "versao=\"1.10\"");

    QByteArray risadas = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        risadas += QStringLiteral("<!ENTITY lol%1 \"%2\">")
                       .arg(i)
                       .arg(QStringLiteral("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10))
                       .toUtf8();
    }
    risadas += "]><NFe><infNFe versao=\"4.00\">&lol9;</infNFe></NFe>";

    struct Caso
    {
        const char *nome;
        QByteArray xml;
        const char *trecho; // part of the reason
    };
    const Caso casos[] = {
        {"entidade externa",
         "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><NFe><infNFe "
         "versao=\"2.00\"><ide><natOp>&x;</natOp></ide></infNFe></NFe>",
         "DTD"},
        {"billion laughs", risadas, "DTD"},
        {"truncado", boa.left(boa.size() / 2), "XML válido"},
        {"vazio", QByteArray(), "XML válido"},
        {"não é NF-e", "<?xml version=\"1.0\"?><cteProc><CTe/></cteProc>", "não é uma NF-e"},
        {"schema recusa", modelo, "schema procNFe_v4.00.xsd"},
        {"versão desconhecida", versao, "Versão de leiaute"},
        {"2.00 sem qCom", semQCom, "qCom"},
        {"2.00 decimal com vírgula", virgula, "qCom"},
        {"UTF-16", QByteArray("\xFF\xFE<\0N\0", 6), "UTF-8"},
    };
    for (const Caso &c : casos) {
        QString erro;
        EXPECT_FALSE(Ler(c.xml, &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << erro.toStdString();
    }
}

// What the user reads is in Portuguese; the parser's and the validator's English goes to the log.
// A note that declares another encoding than the layout's UTF-8 is refused.
TEST(ULeitorNFeFornecedor, RefusalsSpeakPortugueseAndAnotherEncodingIsRefused)
{
    const QByteArray boa = Xml(Nota{});
    QByteArray modelo = boa;
    modelo.replace("<mod>55</mod>", "<mod>99</mod>");
    QByteArray corpo = boa;
    if (corpo.startsWith("<?xml")) {
        corpo = corpo.mid(corpo.indexOf("?>") + 2);
    }
    struct Caso
    {
        const char *nome;
        QByteArray xml;
        const char *trecho;
    };
    const Caso casos[] = {
        {"truncado no ICMSTot", boa.left(boa.indexOf("<ICMSTot>") + 12),
         "O arquivo não é um XML válido: está incompleto ou malformado (linha 1)."},
        {"schema", modelo, "A NF-e não é válida pelo schema procNFe_v4.00.xsd: o valor do campo mod não é aceito."},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo,
         "A NF-e declara a codificação ISO-8859-1, mas o leiaute da NF-e exige UTF-8."},
        {"windows-1252 com BOM", "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252' ?>" + corpo,
         "codificação windows-1252"},
    };
    for (const Caso &c : casos) {
        QString erro;
        EXPECT_FALSE(Ler(c.xml, &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << erro.toStdString();
        for (const char *ingles : {"Premature", "element", "Element", "line", "tag", "expected"}) {
            EXPECT_FALSE(erro.contains(QLatin1String(ingles))) << c.nome << ": " << erro.toStdString();
        }
    }
    // Declared UTF-8, in any case, reads.
    QString erro;
    EXPECT_TRUE(Ler("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + corpo, &erro)) << erro.toStdString();
}

TEST(ULeitorNFeFornecedor, ADoctypePointingToTheNetworkIsRefusedWithoutAConnection)
{
    Ouvinte ouvinte;
    ASSERT_GT(ouvinte.porta, 0);
    const QByteArray dtd = QStringLiteral("<!DOCTYPE nfeProc SYSTEM \"http://127.0.0.1:%1/nfe.dtd\">").arg(ouvinte.porta).toUtf8();
    QByteArray xml = Xml(Nota{});
    xml.insert(xml.indexOf("?>") + 2, dtd);
    QString erro;
    EXPECT_FALSE(Ler(xml, &erro));
    EXPECT_TRUE(erro.contains("DTD")) << erro.toStdString();
    EXPECT_FALSE(ouvinte.AlguemConectou());

    // The listener would have seen one: a client of our own shows up at once.
    const int cliente = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(ouvinte.porta));
    ASSERT_EQ(::connect(cliente, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    EXPECT_TRUE(ouvinte.AlguemConectou());
    ::close(cliente);
}

TEST(ULeitorNFeFornecedor, FilesOver20MbAreRefusedUnread)
{
    QTemporaryDir pasta;
    const QString grande = pasta.filePath(QStringLiteral("grande.xml"));
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(TamanhoMaximoNFeFornecedor + 1)); // sparse: nothing is written
    f.close();
    QString erro;
    EXPECT_FALSE(LerArquivoNFeFornecedor(grande, PastaSchemas(), &erro));
    EXPECT_TRUE(erro.contains("20 MB")) << erro.toStdString();

    const QString boa = pasta.filePath(QStringLiteral("boa.xml"));
    QFile g(boa);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(Xml(Nota{}));
    g.close();
    EXPECT_TRUE(LerArquivoNFeFornecedor(boa, PastaSchemas(), &erro)) << erro.toStdString();
    EXPECT_FALSE(LerArquivoNFeFornecedor(pasta.filePath(QStringLiteral("nada.xml")), PastaSchemas(), &erro));
}

} // namespace Teste_ULeitorNFeFornecedor
