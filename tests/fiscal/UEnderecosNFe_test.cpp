// The table of the authorities' addresses: lookups through a virtual authority, the later line
// winning, lines out of form refused, the table the program ships checked line by line against
// the published lists, and published lists missing or out of form refused.
#include "fiscal/UEnderecosNFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UEnderecosNFe {

TEST(UEnderecosNFe, ProcuraPorModeloUFAmbienteEServico)
{
    TEnderecosNFe t;
    QString erro;
    ASSERT_TRUE(t.CarregarTexto("# comentário\n"
                                "55;SVRS;1;NFeAutorizacao;https://svrs.exemplo/aut\n"
                                "55;SVRS;2;NFeAutorizacao;https://hom.svrs.exemplo/aut\n"
                                "55;SP;*;NFeAutorizacao;https://sp.exemplo/aut\n"
                                "65;SP;2;urlChave;https://sp.exemplo/consulta\n"
                                "55;ES;*;*;=SVRS\n"
                                "55;XX;*;*;=YY\n55;YY;*;*;=XX\n",
                                erro))
        << erro.toStdString();
    struct Case
    {
        int modelo;
        const char *uf;
        int ambiente;
        const char *servico;
        const char *url;
    };
    const Case cases[] = {
        {55, "SP", 1, "NFeAutorizacao", "https://sp.exemplo/aut"},
        {55, "sp", 2, "NFeAutorizacao", "https://sp.exemplo/aut"},
        {55, "ES", 1, "NFeAutorizacao", "https://svrs.exemplo/aut"},
        {55, "ES", 2, "NFeAutorizacao", "https://hom.svrs.exemplo/aut"},
        {65, "SP", 2, "urlChave", "https://sp.exemplo/consulta"},
        {65, "SP", 1, "urlChave", ""},
        {55, "MG", 1, "NFeAutorizacao", ""},
        {55, "XX", 1, "NFeAutorizacao", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.servico);
        QString motivo;
        EXPECT_EQ(t.Url(c.modelo, QString::fromLatin1(c.uf), c.ambiente, QString::fromLatin1(c.servico), &motivo),
                  QString::fromLatin1(c.url));
        EXPECT_EQ(motivo.isEmpty(), *c.url != 0);
    }
    ASSERT_TRUE(t.CarregarTexto("55;SP;1;NFeAutorizacao;https://127.0.0.1:4433/aut\n", erro));
    EXPECT_EQ(t.Url(55, QStringLiteral("SP"), 1, QStringLiteral("NFeAutorizacao")),
              QStringLiteral("https://127.0.0.1:4433/aut"));
}

TEST(UEnderecosNFe, RecusaLinhaForaDoFormato)
{
    const char *linhas[] = {"55;SP;1;NFeAutorizacao", "56;SP;1;X;https://a/b", "55;SP;3;X;https://a/b",
                            "55;SP;1;X;ftp://a/b",    "55;;1;X;https://a/b",   "55;SP;1;X;="};
    for (const char *l : linhas) {
        SCOPED_TRACE(l);
        TEnderecosNFe t;
        QString erro;
        EXPECT_FALSE(t.CarregarTexto(QByteArray("# ok\n") + l + "\n", erro));
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Linha 2 da tabela de endereços da NFe fora do formato")));
    }
}

TEST(UEnderecosNFe, TabelaDoProgramaELegivel)
{
    TEnderecosNFe t;
    QString erro;
    ASSERT_TRUE(t.Carregar(QStringLiteral(KELMORA_SOURCE_DIR "/data/EnderecosNFe.txt"), erro)) << erro.toStdString();
    for (const char *uf : {"SP", "RJ", "SC", "MA"}) {
        for (int amb : {1, 2}) {
            EXPECT_TRUE(t.Url(55, QString::fromLatin1(uf), amb, QStringLiteral("NFeAutorizacao"))
                            .startsWith(QLatin1String("https://")))
                << uf;
        }
    }
    EXPECT_FALSE(t.Url(65, QStringLiteral("SP"), 1, QStringLiteral("QRCode")).isEmpty());
    EXPECT_FALSE(t.Url(55, QStringLiteral("AN"), 2, QStringLiteral("NFeDistribuicaoDFe")).isEmpty());
    // Every state's manifests go to the national MDF-e services.
    EXPECT_EQ(t.Url(58, QStringLiteral("SP"), 1, QStringLiteral("MDFeRecepcao")),
              QStringLiteral("https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx"));
    EXPECT_EQ(t.Url(58, QStringLiteral("AM"), 2, QStringLiteral("MDFeRecepcaoEvento")),
              QStringLiteral("https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx"));
}

namespace {

// The rows of a published list after its header.
QList<QStringList> UEnderecosNFeTeste_Lista(const QString &arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    QList<QStringList> linhas;
    const QStringList texto = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < texto.size(); ++i) {
        linhas << texto.at(i).split(QLatin1Char('\t'));
    }
    return linhas;
}

QByteArray UEnderecosNFeTeste_Bytes(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Every state, both models, both environments and every service its authority publishes: the
// shipped table gives the published address, the state's own line before its authority's; a
// service nobody publishes for the state is refused naming the state and the service.
TEST(UEnderecosNFe, TabelaDoProgramaLinhaALinhaContraAListaPublicada)
{
    const QString publicados = QStringLiteral(KELMORA_SOURCE_DIR "/data/nfe-webservices");
    // The shipped lists are the shared folder's, byte for byte, where the checkout sits beside it.
    const QString compartilhados = QStringLiteral(KELMORA_SOURCE_DIR "/../shared/data/nfe-webservices");
    if (QFileInfo::exists(compartilhados)) {
        for (const char *nome : {"authorities.tsv", "webservices.tsv"}) {
            EXPECT_EQ(UEnderecosNFeTeste_Bytes(publicados + QLatin1Char('/') + QLatin1String(nome)),
                      UEnderecosNFeTeste_Bytes(compartilhados + QLatin1Char('/') + QLatin1String(nome)))
                << nome;
        }
    }
    TEnderecosNFe t;
    QString erro;
    ASSERT_TRUE(t.Carregar(QStringLiteral(KELMORA_SOURCE_DIR "/data/EnderecosNFe.txt"), erro)) << erro.toStdString();

    // "model;authority;tpAmb;service" (service lower case) -> address, empty where not offered.
    QHash<QString, QString> enderecos;
    QSet<QString> servicos;
    for (const QStringList &w : UEnderecosNFeTeste_Lista(publicados + QStringLiteral("/webservices.tsv"))) {
        ASSERT_EQ(w.size(), 7) << w.join(QLatin1Char(' ')).toStdString();
        enderecos.insert(QStringList{w[0], w[1], w[2], w[3].toLower()}.join(QLatin1Char(';')), w[6]);
        servicos.insert(w[0] + QLatin1Char(';') + w[3]);
    }
    int conferidas = 0;
    QSet<QString> ufs[2];
    for (const QStringList &a : UEnderecosNFeTeste_Lista(publicados + QStringLiteral("/authorities.tsv"))) {
        ASSERT_EQ(a.size(), 3);
        const int modelo = a[0].toInt();
        ufs[modelo == 65] << a[1];
        for (const QString &ms : std::as_const(servicos)) {
            if (ms.section(QLatin1Char(';'), 0, 0) != a[0]) {
                continue;
            }
            const QString servico = ms.section(QLatin1Char(';'), 1);
            for (const char *amb : {"1", "2"}) {
                const auto chave = [&](const QString &autoridade) {
                    return QStringList{a[0], autoridade, QLatin1String(amb), servico.toLower()}.join(QLatin1Char(';'));
                };
                // The state's own line first (an empty one means no such service), else its authority's.
                const QString esperado = enderecos.contains(chave(a[1])) ? enderecos.value(chave(a[1]))
                                                                        : enderecos.value(chave(a[2]));
                SCOPED_TRACE((a[0] + QLatin1Char(' ') + a[1] + QLatin1Char(' ') + QLatin1String(amb) +
                              QLatin1Char(' ') + servico)
                                 .toStdString());
                QString motivo;
                EXPECT_EQ(t.Url(modelo, a[1], QString::fromLatin1(amb).toInt(), servico, &motivo), esperado);
                if (esperado.isEmpty()) {
                    EXPECT_TRUE(motivo.contains(servico) && motivo.contains(a[1])) << motivo.toStdString();
                } else {
                    EXPECT_TRUE(motivo.isEmpty()) << motivo.toStdString();
                    ++conferidas;
                }
            }
        }
    }
    EXPECT_EQ(ufs[0].size(), 27);
    EXPECT_EQ(ufs[1].size(), 27);
    EXPECT_GT(conferidas, 27 * 2 * 2 * 6);

    // The states with an authority of their own reach it, not a shared one.
    for (const char *uf : {"AM", "BA", "GO", "MG", "MS", "MT", "PE", "PR", "RS"}) {
        EXPECT_TRUE(t.Url(55, QString::fromLatin1(uf), 1, QStringLiteral("NFeAutorizacao"))
                        .contains(QLatin1Char('.') + QString::fromLatin1(uf).toLower() + QStringLiteral(".gov.br/")))
            << uf;
    }
    // The QR-code page under both names; the consultation page by key where the table has it, and
    // a message naming the state where it has none.
    EXPECT_EQ(t.Url(65, QStringLiteral("SP"), 1, QStringLiteral("QRCode")), QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode"));
    EXPECT_EQ(t.Url(65, QStringLiteral("BA"), 2, QStringLiteral("QRCode")),
              QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx"));
    EXPECT_EQ(t.Url(65, QStringLiteral("SP"), 1, QStringLiteral("urlChave")),
              QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta"));
    QString motivo;
    EXPECT_EQ(t.Url(65, QStringLiteral("BA"), 1, QStringLiteral("urlChave"), &motivo), QString());
    EXPECT_EQ(motivo, QStringLiteral("A tabela de endereços não tem o serviço urlChave da NFC-e para BA em produção."));
    EXPECT_EQ(t.Url(55, QStringLiteral("AM"), 1, QStringLiteral("NfeConsultaCadastro"), &motivo), QString());
    EXPECT_TRUE(motivo.contains(QLatin1String("AM")));
}

TEST(UEnderecosNFe, ListaPublicadaAusenteOuForaDoFormatoERecusada)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto grava = [&dir](const char *nome, const QByteArray &texto) {
        QFile f(dir.filePath(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    grava("EnderecosNFe.txt", "55;SP;1;NFeAutorizacao;https://sp.exemplo/aut\n@listas\n");
    TEnderecosNFe t;
    QString erro;
    EXPECT_FALSE(t.Carregar(dir.filePath(QStringLiteral("EnderecosNFe.txt")), erro));
    EXPECT_TRUE(erro.contains(QLatin1String("authorities.tsv"))) << erro.toStdString();
    EXPECT_EQ(t.Url(55, QStringLiteral("SP"), 1, QStringLiteral("NFeAutorizacao")), QString());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("listas")));
    grava("listas/authorities.tsv", "model\tuf\tauthority\n55\tES\tSVRS\n");
    grava("listas/webservices.tsv", "model\tauthority\ttpAmb\tservice\turl\n");
    EXPECT_FALSE(t.Carregar(dir.filePath(QStringLiteral("EnderecosNFe.txt")), erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Cabeçalho da tabela de endereços"))) << erro.toStdString();

    grava("listas/webservices.tsv", "model\tauthority\ttpAmb\tservice\toperation\tversion\turl\n"
                                    "55\tSVRS\t1\tNfeAutorizacao\tNFeAutorizacao4\t4.00\thttps://svrs.exemplo/aut\n"
                                    "55\tSVRS\t1\tNfeConsultaCadastro\tCadConsultaCadastro4\t2.00\t\n");
    ASSERT_TRUE(t.Carregar(dir.filePath(QStringLiteral("EnderecosNFe.txt")), erro)) << erro.toStdString();
    EXPECT_EQ(t.Url(55, QStringLiteral("ES"), 1, QStringLiteral("NFeAutorizacao")), QStringLiteral("https://svrs.exemplo/aut"));
    EXPECT_EQ(t.Url(55, QStringLiteral("SP"), 1, QStringLiteral("NFeAutorizacao")), QStringLiteral("https://sp.exemplo/aut"));
    EXPECT_EQ(t.Url(55, QStringLiteral("ES"), 1, QStringLiteral("NfeConsultaCadastro")), QString());
}

} // namespace Teste_UEnderecosNFe
