// The table of the authorities' addresses: lookups through a virtual authority, the later line
// winning, lines out of form refused, and the table the program ships readable.
#include "fiscal/UEnderecosNFe.h"

#include <gtest/gtest.h>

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
}
