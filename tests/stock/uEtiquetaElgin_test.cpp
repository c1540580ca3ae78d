// The PPLA layouts as the printer receives them, read on the master side of a pseudo-terminal
// standing for the printer's device: every layout, the column positions, the name slices,
// the padded price, the shop line, Inverter, the resolution and texts holding control
// characters, quotes and backslashes.
#include "EtiquetaTeste.h"
#include "core/Exception.h"
#include "stock/uEtiquetaElgin.h"

#include <QStringList>
#include <functional>

namespace Teste_uEtiquetaElgin {

using namespace EtiquetaTeste;

namespace {

QStringList Rodar(TTipoEtiqueta tipo, int colunas, int etiquetas, const std::function<void(TEtiquetaElgin &)> &ajuste)
{
    Pty pty;
    TEtiquetaElgin imp;
    Configurar(imp, tipo, colunas);
    for (int i = 0; i < etiquetas; ++i) {
        imp.LstEtiquetas() << Produto(42 + i);
    }
    if (ajuste) {
        ajuste(imp);
    }
    return Linhas(ImprimirNaPty(imp, pty), '\r');
}

// A job of one row: memory cleared and metric units, then the label with its stop position.
QStringList Trabalho(const QStringList &elementos)
{
    return QStringList{"<STX>Q", "<STX>m", "<STX>f600", "<STX>L", "D11", "H10"} + elementos +
           QStringList{"Q0001", "E", QString()};
}

const QString Barras = QStringLiteral("789123456789");

} // namespace

TEST(EtiquetaElginTest, EveryLayoutAsThePrinterReceivesIt)
{
    struct Case
    {
        const char *nome;
        TTipoEtiqueta tipo;
        int colunas;
        int etiquetas;
        std::function<void(TEtiquetaElgin &)> ajuste;
        QStringList linhas;
    };
    // Records: rotation, font (or F for EAN-13), factors, size or bar height (0.1 mm), row and
    // column (0.1 mm), data.
    const Case cases[] = {
        {"Simples in one column: the name cut at 27, the price padded to 13",
         Simples,
         1,
         1,
         {},
         Trabalho({"122200000100050RACAO PREMIUM CAES ADULTOS ",
                   "121100000500050RP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM", "132200000800380     R$ 12,50",
                   "1F3308000800050" + Barras})},
        {"Simples in two columns: column 2 at 5 + 30 = 35 mm",
         Simples,
         2,
         2,
         {},
         Trabalho({"121100000100050RACAO PREMIUM CAES ADUL", "121100000300050TOS RACAS GRANDES SABOR",
                   "131100000500050R$ 12,50", "1F2208000800050" + Barras, "121100000100350RACAO PREMIUM CAES ADUL",
                   "121100000300350TOS RACAS GRANDES SABOR", "131100000500350R$ 12,50", "1F2208000800350" + Barras})},
        {"Simples in three columns: column 2 at 5 + 33 = 38 mm",
         Simples,
         3,
         2,
         {},
         Trabalho({"121100000100050RACAO PREMIUM CAE", "121100000300050S ADULTOS RACAS G", "131100000500050R$ 12,50",
                   "1F2206000800050" + Barras, "121100000100380RACAO PREMIUM CAE", "121100000300380S ADULTOS RACAS G",
                   "131100000500380R$ 12,50", "1F2206000800380" + Barras})},
        {"Fabricacao Simples in one column with the shop line",
         FabricacaoSimples,
         1,
         1,
         {},
         Trabalho({"122100000100050RACAO PREMIUM CAES ADULTOS ", "122100000300050RACAS GRANDES SABOR CARNE 1",
                   "121100000500050ALIMENTO COMPLETO", "121100000700050", "121100000900050CORREDOR 3",
                   "12110000110005042", "1F2207001100550" + Barras,
                   "121100001600050PET SHOP AMIGO FIEL DO (11) 5555-0101"})},
        {"a phone of 40 characters leaves a space and the phone", FabricacaoSimples, 1, 1,
         [](TEtiquetaElgin &i) { i.ConfigEtq().Telefone = QString(40, QLatin1Char('9')); },
         Trabalho({"122100000100050RACAO PREMIUM CAES ADULTOS ", "122100000300050RACAS GRANDES SABOR CARNE 1",
                   "121100000500050ALIMENTO COMPLETO", "121100000700050", "121100000900050CORREDOR 3",
                   "12110000110005042", "1F2207001100550" + Barras,
                   "121100001600050 " + QString(40, QLatin1Char('9'))})},
        {"Fabricacao Simples in three columns",
         FabricacaoSimples,
         3,
         1,
         {},
         Trabalho({"121100000100050RACAO PREMIUM CAE", "121100000300050S ADULTOS RACAS G",
                   "121100000500050RP-1 REFERENCIA D", "121100000700050O FORNECEDOR 1234",
                   "1F2206000900050" + Barras})},
        {"Roupa in three columns",
         Roupa,
         3,
         1,
         {},
         Trabalho({"121200000500050RACAO PREMIUM CAE", "121200000900050S ADULTOS RACAS G",
                   "121100001300050RP-1 REFERENCIA D", "121100001500050O FORNECEDOR 1234", "121200001700050R$ 12,50",
                   "1F2208002100050" + Barras, "121200003500050RACAO PREMIUM CAE", "121200003900050R$ 12,50",
                   "1F2208004300050" + Barras})},
        {"Inverter leaves the clothing tags empty, the row still fed", Roupa, 3, 2,
         [](TEtiquetaElgin &i) { i.ConfigEtq().Inverter = true; }, Trabalho({})},
        {"Fabricacao Roupa in three columns",
         FabricacaoRoupa,
         3,
         1,
         {},
         Trabalho({"121100000500050PET SHOP AMIGO FI", "121200000700050RACAO PREMIUM CAE",
                   "121200001100050S ADULTOS RACAS G", "121100001500050RP-1 REFERENCIA D",
                   "121100001700050O FORNECEDOR 1234", "1211000019000505 LINHA PREMIUM", "1F2208002100050" + Barras,
                   "121100003500050PET SHOP AMIGO FI", "121200003700050RACAO PREMIUM CAE",
                   "1F2208004100050" + Barras})},
        {"Inverter leaves the production clothing tags empty", FabricacaoRoupa, 3, 1,
         [](TEtiquetaElgin &i) { i.ConfigEtq().Inverter = true; }, Trabalho({})},
        {"300 dots per inch: metric distances do not change", Simples, 3, 2,
         [](TEtiquetaElgin &i) { i.SetDPI(dpi300); },
         Trabalho({"121100000100050RACAO PREMIUM CAE", "121100000300050S ADULTOS RACAS G", "131100000500050R$ 12,50",
                   "1F2206000800050" + Barras, "121100000100380RACAO PREMIUM CAE", "121100000300380S ADULTOS RACAS G",
                   "131100000500380R$ 12,50", "1F2206000800380" + Barras})},
        {"control characters (STX among them) dropped", Simples, 3, 1,
         [](TEtiquetaElgin &i) {
             i.LstEtiquetas().first()->Nome = QStringLiteral("A\x02"
                                                             "B\"C\\D\r\nP9\r\nE");
         },
         Trabalho(
             {"121100000100050AB\"C\\DP9E", "121100000300050", "131100000500050R$ 12,50", "1F2206000800050" + Barras})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.linhas, Rodar(c.tipo, c.colunas, c.etiquetas, c.ajuste));
    }
}

TEST(EtiquetaElginTest, RowsCopiesAndTheIncompleteLastRow)
{
    // 4 labels in 3 columns: one full row and a row with one label.
    const QStringList l = Rodar(Simples, 3, 4, [](TEtiquetaElgin &i) { i.SetTemperatura(25); });
    EXPECT_EQ(2, l.count(QStringLiteral("<STX>L")));
    EXPECT_EQ(2, l.count(QStringLiteral("H25")));
    EXPECT_EQ(2, l.count(QStringLiteral("Q0001")));
    EXPECT_EQ(1, l.count(QStringLiteral("<STX>Q")));
    EXPECT_TRUE(l.contains(QStringLiteral("121100000100710RACAO PREMIUM CAE"))); // column 3 at 71 mm
    EXPECT_EQ(QStringLiteral("E"), l.value(l.size() - 2));
}

TEST(EtiquetaElginTest, OneColumnClothingIsNotImplemented)
{
    RoupaUmaColunaNaoImplementada<TEtiquetaElgin>();
}

TEST(EtiquetaElginTest, APortThatIsNoDeviceIsRefused)
{
    PortaQueNaoEDispositivo<TEtiquetaElgin>();
}

TEST(EtiquetaElginTest, ACupsQueueTakesTheSameJob)
{
    FilaCups<TEtiquetaElgin>();
}

} // namespace Teste_uEtiquetaElgin
