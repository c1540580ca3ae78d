// The ICMS code of an item by the company's regime, against the tables of the CST (Ajuste SINIEF
// 07/05, table A: origins 0 to 8; table B: the ICMS situations) and the CSOSN table of Simples
// Nacional: every origin with every CST under CRT 2 and 3, the bare CST of a tax rule put behind
// the item's origin, the CSOSN of CRT 1 and 4 (the authority refuses a CSOSN from any other CRT,
// rejection 591 of the NF-e Manual de Orientação do Contribuinte), and what falls outside.
#include "fiscal/URegimeICMS.h"

#include <gtest/gtest.h>

namespace Teste_URegimeICMS {

namespace {

const char *const URegimeICMSTest_TabelaB[] = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
const char *const URegimeICMSTest_CSOSN[] = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};

TEST(RegimeICMS, EveryOriginWithEveryCstUnderTheNormalRegime)
{
    for (const int crt : {2, 3}) {
        SCOPED_TRACE(crt);
        for (int origem = 0; origem <= 8; ++origem) {
            for (const char *cst : URegimeICMSTest_TabelaB) {
                const QString codigo = QString::number(origem) + QLatin1String(cst);
                SCOPED_TRACE(codigo.toStdString());
                // Under CRT 3 the origin column may say otherwise: the code's own digit is the
                // item's origin. Under CRT 2, where "300" may also be an earlier CSOSN, the column
                // agrees with the code as the item editor writes them.
                const QString coluna = crt == 3 ? QStringLiteral("0") : QString::number(origem);
                const RegimeICMS::TCodigo c = RegimeICMS::Ler(crt, codigo, coluna);
                ASSERT_TRUE(c.Valido) << c.Erro.toStdString();
                EXPECT_TRUE(c.CST);
                EXPECT_EQ(c.Origem, origem);
                EXPECT_EQ(c.Codigo, QLatin1String(cst));
                EXPECT_EQ(c.Numero(), QByteArray(cst).toInt());
                EXPECT_EQ(RegimeICMS::Numero(crt, codigo), QByteArray(cst).toInt());
                // A rule's bare CST goes behind the item's origin; a composed code keeps its own.
                EXPECT_EQ(RegimeICMS::Compor(crt, QLatin1String(cst), QString::number(origem)), codigo);
                EXPECT_EQ(RegimeICMS::Compor(crt, codigo, crt == 3 ? QStringLiteral("5") : coluna), codigo);
            }
        }
    }
}

TEST(RegimeICMS, SimplesNacionalKeepsTheCsosnAndTheOriginApart)
{
    for (const char *csosn : URegimeICMSTest_CSOSN) {
        SCOPED_TRACE(csosn);
        for (const int crt : {1, 4}) {
            const RegimeICMS::TCodigo c = RegimeICMS::Ler(crt, QLatin1String(csosn), QStringLiteral("2"));
            ASSERT_TRUE(c.Valido) << c.Erro.toStdString();
            EXPECT_FALSE(c.CST);
            EXPECT_EQ(c.Origem, 2);
            EXPECT_EQ(c.Codigo, QLatin1String(csosn));
            EXPECT_EQ(RegimeICMS::Compor(crt, QLatin1String(csosn), QStringLiteral("2")), QLatin1String(csosn));
        }
        // Under the normal regime the same three digits are an origin and a CST: "102" is origin 1
        // with CST 02, which table B lacks.
        const RegimeICMS::TCodigo n = RegimeICMS::Ler(3, QLatin1String(csosn), QStringLiteral("0"));
        const QString cst = QLatin1String(csosn).mid(1);
        bool naTabela = false;
        for (const char *b : URegimeICMSTest_TabelaB) {
            naTabela = naTabela || cst == QLatin1String(b);
        }
        EXPECT_EQ(n.Valido, naTabela && csosn[0] <= '8');
        EXPECT_TRUE(n.CST);
    }
}

TEST(RegimeICMS, CodesOutsideTheirTablesSayWhat)
{
    struct Case
    {
        int crt;
        const char *codigo, *orig, *erro;
    };
    const Case cases[] = {
        {3, "102", "0", "situação tributária do ICMS \"102\" (origem 1, CST 02) fora da tabela."},
        {3, "045", "0", "situação tributária do ICMS \"045\" (origem 0, CST 45) fora da tabela."},
        {3, "900", "0", "origem da mercadoria \"9\" fora da tabela."},
        {3, "00", "9", "origem da mercadoria \"9\" fora da tabela."},
        {3, "00", "", "origem da mercadoria não informada."},
        {3, "", "0", "situação tributária do ICMS não informada."},
        {3, "1000", "0", "situação tributária do ICMS \"1000\" fora da tabela."},
        {3, "A00", "0", "situação tributária do ICMS \"A00\" fora da tabela."},
        {1, "104", "0", "situação tributária do ICMS \"104\" fora da tabela."},
        {1, "061", "0", "situação tributária do ICMS \"061\" fora da tabela."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        const RegimeICMS::TCodigo r = RegimeICMS::Ler(c.crt, QLatin1String(c.codigo), QLatin1String(c.orig));
        EXPECT_FALSE(r.Valido);
        EXPECT_EQ(r.Erro, QString::fromUtf8(c.erro));
        EXPECT_EQ(RegimeICMS::Mensagem(QStringLiteral("3"), r), QStringLiteral("Item 3: ") + QString::fromUtf8(c.erro));
        EXPECT_TRUE(RegimeICMS::Compor(c.crt, QLatin1String(c.codigo), QLatin1String(c.orig)).isEmpty());
    }
    EXPECT_EQ(RegimeICMS::Numero(3, QStringLiteral("102")), -1);
    EXPECT_FALSE(RegimeICMS::UsaCST(1));
    EXPECT_TRUE(RegimeICMS::UsaCST(2));
    EXPECT_TRUE(RegimeICMS::UsaCST(3));
    EXPECT_FALSE(RegimeICMS::UsaCST(4));
}

// A CRT 2 item stored with a CSOSN before the regime wrote CSTs is recognised and refused with a
// message naming it; the same digits as origin and CST of the item are read as such.
TEST(RegimeICMS, TheCsosnOfAnEarlierCrt2ItemIsToldNotSent)
{
    struct Case
    {
        const char *codigo, *orig;
        bool valido;
        const char *cst;
        int origem;
    };
    const Case cases[] = {
        {"102", "0", false, "", -1}, {"101", "", false, "", -1},  {"900", "0", false, "", -1},
        {"500", "0", false, "", -1}, {"500", "5", true, "00", 5}, {"500", "", true, "00", 5},
        {"300", "3", true, "00", 3}, {"060", "1", true, "60", 0}, {"60", "2", true, "60", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.orig);
        const RegimeICMS::TCodigo r = RegimeICMS::Ler(2, QLatin1String(c.codigo), QLatin1String(c.orig));
        EXPECT_EQ(r.Valido, c.valido);
        if (c.valido) {
            EXPECT_TRUE(r.CST);
            EXPECT_EQ(r.Codigo, QLatin1String(c.cst));
            EXPECT_EQ(r.Origem, c.origem);
        } else {
            EXPECT_EQ(r.Erro, QStringLiteral("CSOSN \"%1\" não é aceito no regime do CRT 2 (Simples Nacional com "
                                             "excesso de sublimite); informe o CST do ICMS.")
                                  .arg(QLatin1String(c.codigo)));
            EXPECT_TRUE(RegimeICMS::Compor(2, QLatin1String(c.codigo), QLatin1String(c.orig)).isEmpty());
        }
    }
}

} // namespace

} // namespace Teste_URegimeICMS
