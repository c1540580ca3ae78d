// The PPLB layouts as the printer receives them, read on the master side of a pseudo-terminal
// standing for the printer's device: every layout, the column positions, the name slices,
// the padded price, the shop line, Inverter, the resolution and texts holding control
// characters, quotes and backslashes.
#include "EtiquetaTeste.h"
#include "core/Exception.h"
#include "stock/uEtiquetaBematech.h"

#include <QStringList>
#include <functional>

namespace Teste_uEtiquetaBematech {

using namespace EtiquetaTeste;

namespace {

QStringList Rodar(TTipoEtiqueta tipo, int colunas, int etiquetas,
                  const std::function<void(TEtiquetaBematech &)> &ajuste)
{
    Pty pty;
    TEtiquetaBematech imp;
    Configurar(imp, tipo, colunas);
    for (int i = 0; i < etiquetas; ++i) {
        imp.LstEtiquetas() << Produto(42 + i);
    }
    if (ajuste) {
        ajuste(imp);
    }
    return Linhas(ImprimirNaPty(imp, pty), '\n', '\r');
}

// A job of one row: the opening (an empty line, the set-up lines), the label and its print.
QStringList Trabalho(const QStringList &elementos, const QStringList &inicio = {QStringLiteral("D10")})
{
    return QStringList{QString()} + inicio + QStringList{QStringLiteral("N")} + elementos +
           QStringList{QStringLiteral("P1"), QString()};
}

const QString Barras = QStringLiteral("\"789123456789\"");

} // namespace

TEST(EtiquetaBematechTest, EveryLayoutAsThePrinterReceivesIt)
{
    struct Case
    {
        const char *nome;
        TTipoEtiqueta tipo;
        int colunas;
        int etiquetas;
        std::function<void(TEtiquetaBematech &)> ajuste;
        QStringList linhas;
    };
    const Case cases[] = {
        {"Simples in one column: the name cut at 27, the price padded to 13",
         Simples,
         1,
         1,
         {},
         Trabalho({"A40,8,0,2,2,2,N,\"RACAO PREMIUM CAES ADULTOS \"",
                   "A40,32,0,2,1,1,N,\"RP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM\"",
                   "A304,48,0,3,2,2,N,\"     R$ 12,50\"", "B40,48,0,E30,3,3,64,B," + Barras})},
        {"Simples in two columns: column 2 at 5 + trunc(30 / 2) = 20 mm, the name as 1-23 and 24-46",
         Simples,
         2,
         2,
         {},
         Trabalho({"A40,8,0,2,1,1,N,\"RACAO PREMIUM CAES ADUL\"", "A40,24,0,2,1,1,N,\"TOS RACAS GRANDES SABOR\"",
                   "A40,40,0,3,1,1,N,\"R$ 12,50\"", "B40,64,0,E30,2,2,64,B," + Barras,
                   "A160,8,0,2,1,1,N,\"RACAO PREMIUM CAES ADUL\"", "A160,24,0,2,1,1,N,\"TOS RACAS GRANDES SABOR\"",
                   "A160,40,0,3,1,1,N,\"R$ 12,50\"", "B160,64,0,E30,2,2,64,B," + Barras})},
        {"Simples in three columns: column 2 at 5 + 3 + trunc(18.75) = 26 mm, the name as 1-17 and 18-34",
         Simples,
         3,
         2,
         {},
         Trabalho({"A40,8,0,2,1,1,N,\"RACAO PREMIUM CAE\"", "A40,24,0,2,1,1,N,\"S ADULTOS RACAS G\"",
                   "A40,40,0,3,1,1,N,\"R$ 12,50\"", "B40,64,0,E30,2,2,48,B," + Barras,
                   "A208,8,0,2,1,1,N,\"RACAO PREMIUM CAE\"", "A208,24,0,2,1,1,N,\"S ADULTOS RACAS G\"",
                   "A208,40,0,3,1,1,N,\"R$ 12,50\"", "B208,64,0,E30,2,2,48,B," + Barras})},
        {"Fabricacao Simples in one column with the shop line",
         FabricacaoSimples,
         1,
         1,
         {},
         Trabalho({"A40,8,0,2,2,1,N,\"RACAO PREMIUM CAES ADULTOS \"",
                   "A40,24,0,2,2,1,N,\"RACAS GRANDES SABOR CARNE 1\"", "A40,40,0,2,1,1,N,\"ALIMENTO COMPLETO\"",
                   "A40,56,0,2,1,1,N,\"CORREDOR 3\"", "A40,72,0,2,1,1,N,\"42\"", "B408,72,0,E30,2,2,40,B," + Barras,
                   "A40,104,0,2,1,1,N,\"PET SHOP AMIGO FIEL DO (11) 5555-0101\""})},
        {"a phone of 40 characters leaves a space and the phone", FabricacaoSimples, 1, 1,
         [](TEtiquetaBematech &i) { i.ConfigEtq().Telefone = QString(40, QLatin1Char('9')); },
         Trabalho({"A40,8,0,2,2,1,N,\"RACAO PREMIUM CAES ADULTOS \"",
                   "A40,24,0,2,2,1,N,\"RACAS GRANDES SABOR CARNE 1\"", "A40,40,0,2,1,1,N,\"ALIMENTO COMPLETO\"",
                   "A40,56,0,2,1,1,N,\"CORREDOR 3\"", "A40,72,0,2,1,1,N,\"42\"", "B408,72,0,E30,2,2,40,B," + Barras,
                   "A40,104,0,2,1,1,N,\" " + QString(40, QLatin1Char('9')) + "\""})},
        {"Fabricacao Simples in three columns",
         FabricacaoSimples,
         3,
         1,
         {},
         Trabalho({"A40,8,0,2,1,1,N,\"RACAO PREMIUM CAE\"", "A40,24,0,2,1,1,N,\"S ADULTOS RACAS G\"",
                   "A40,40,0,2,1,1,N,\"RP-1 REFERENCIA D\"", "A40,56,0,2,1,1,N,\"O FORNECEDOR 1234\"",
                   "B40,72,0,E30,2,2,40,B," + Barras})},
        {"Roupa in three columns",
         Roupa,
         3,
         1,
         {},
         Trabalho({"A40,32,0,2,1,2,N,\"RACAO PREMIUM CAE\"", "A40,56,0,2,1,2,N,\"S ADULTOS RACAS G\"",
                   "A40,80,0,2,1,1,N,\"RP-1 REFERENCIA D\"", "A40,96,0,2,1,1,N,\"O FORNECEDOR 1234\"",
                   "B40,120,0,E30,2,2,64,B," + Barras, "A40,232,0,2,1,2,N,\"RACAO PREMIUM CAE\"",
                   "A40,256,0,2,1,2,N,\"R$ 12,50\"", "B40,280,0,E30,2,2,48,B," + Barras})},
        {"Inverter leaves the clothing tags empty, the row still fed", Roupa, 3, 2,
         [](TEtiquetaBematech &i) { i.ConfigEtq().Inverter = true; }, Trabalho({})},
        {"Fabricacao Roupa in three columns",
         FabricacaoRoupa,
         3,
         1,
         {},
         Trabalho({"A40,32,0,2,1,1,N,\"PET SHOP AMIGO FI\"", "A40,48,0,2,1,2,N,\"RACAO PREMIUM CAE\"",
                   "A40,72,0,2,1,2,N,\"S ADULTOS RACAS G\"", "A40,96,0,2,1,1,N,\"RP-1 REFERENCIA D\"",
                   "A40,112,0,2,1,1,N,\"O FORNECEDOR 1234\"", "A40,128,0,2,1,1,N,\"5 LINHA PREMIUM\"",
                   "B40,144,0,E30,2,2,64,B," + Barras, "A40,232,0,2,1,1,N,\"PET SHOP AMIGO FI\"",
                   "A40,248,0,2,1,2,N,\"RACAO PREMIUM CAE\"", "B40,272,0,E30,2,2,48,B," + Barras})},
        {"Inverter leaves the production clothing tags empty", FabricacaoRoupa, 3, 1,
         [](TEtiquetaBematech &i) { i.ConfigEtq().Inverter = true; }, Trabalho({})},
        {"300 dots per inch: 5 mm is 59 dots, 26 mm 307", Simples, 3, 2, [](TEtiquetaBematech &i) { i.SetDPI(dpi300); },
         Trabalho({"A59,12,0,2,1,1,N,\"RACAO PREMIUM CAE\"", "A59,35,0,2,1,1,N,\"S ADULTOS RACAS G\"",
                   "A59,59,0,3,1,1,N,\"R$ 12,50\"", "B59,94,0,E30,2,2,71,B," + Barras,
                   "A307,12,0,2,1,1,N,\"RACAO PREMIUM CAE\"", "A307,35,0,2,1,1,N,\"S ADULTOS RACAS G\"",
                   "A307,59,0,3,1,1,N,\"R$ 12,50\"", "B307,94,0,E30,2,2,71,B," + Barras})},
        {"control characters dropped, quote and backslash escaped; back-feed on", Simples, 3, 1,
         [](TEtiquetaBematech &i) {
             i.LstEtiquetas().first()->Nome = QStringLiteral("A\x02"
                                                             "B\"C\\D\r\nP9\r\nE");
             i.SetBackFeed(bfOn);
         },
         Trabalho({"A40,8,0,2,1,1,N,\"AB\\\"C\\\\DP9E\"", "A40,24,0,2,1,1,N,\"\"", "A40,40,0,3,1,1,N,\"R$ 12,50\"",
                   "B40,64,0,E30,2,2,48,B," + Barras},
                  {"JF", "D10"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.linhas, Rodar(c.tipo, c.colunas, c.etiquetas, c.ajuste));
    }
}

TEST(EtiquetaBematechTest, RowsCopiesAndTheIncompleteLastRow)
{
    // 4 labels in 3 columns: one full row and a row with one label.
    const QStringList l = Rodar(Simples, 3, 4, [](TEtiquetaBematech &i) { i.SetBackFeed(bfOff); });
    EXPECT_EQ(2, l.count(QStringLiteral("N")));
    EXPECT_EQ(2, l.count(QStringLiteral("P1")));
    EXPECT_EQ(QStringLiteral("JB"), l.value(1));
    EXPECT_TRUE(l.contains(QStringLiteral("A376,8,0,2,1,1,N,\"RACAO PREMIUM CAE\""))); // column 3 at 47 mm
    EXPECT_EQ(QStringLiteral("P1"), l.value(l.size() - 2));
}

TEST(EtiquetaBematechTest, OneColumnClothingIsNotImplemented)
{
    RoupaUmaColunaNaoImplementada<TEtiquetaBematech>();
}

TEST(EtiquetaBematechTest, APortThatIsNoDeviceIsRefused)
{
    PortaQueNaoEDispositivo<TEtiquetaBematech>();
}

TEST(EtiquetaBematechTest, ACupsQueueTakesTheSameJob)
{
    FilaCups<TEtiquetaBematech>();
}

} // namespace Teste_uEtiquetaBematech
