// The form of the ICMS code by the company's CRT, against the CRT table of the NF-e layout 4.00
// and the authority's rejections 590 (a CST from CRT 1) and 591 (a CSOSN from CRT 2 or 3), the
// code tables, and the CSOSN that CRT 2 kept before it wrote CSTs.
#include "ImpressaoQt.h"
#include "core/RegimeCRT.h"

#include <gtest/gtest.h>
#include <string>

namespace Teste_RegimeCRT {

TEST(RegimeCRT, CstSoNosRegimesQueOAutorizadorAceita)
{
    struct Case
    {
        int crt;
        bool cst;
    };
    // 1 Simples Nacional, 2 Simples Nacional over its sub-limit, 3 normal regime, 4 the MEI.
    const Case cases[] = {{1, false}, {2, true}, {3, true}, {4, false}, {0, false}, {5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.crt);
        EXPECT_EQ(RegimeCRT::UsaCST(c.crt), c.cst);
    }
}

TEST(RegimeCRT, Tabelas)
{
    for (const char *cst : {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"}) {
        EXPECT_TRUE(RegimeCRT::CSTValido(QLatin1String(cst))) << cst;
        EXPECT_FALSE(RegimeCRT::CSOSNValido(QLatin1String(cst))) << cst;
    }
    for (const char *csosn : {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"}) {
        EXPECT_TRUE(RegimeCRT::CSOSNValido(QLatin1String(csosn))) << csosn;
        EXPECT_FALSE(RegimeCRT::CSTValido(QLatin1String(csosn))) << csosn;
    }
    for (const char *fora : {"", "0", "01", "42", "99", "100", "104", "600"}) {
        EXPECT_FALSE(RegimeCRT::CSTValido(QLatin1String(fora))) << fora;
        EXPECT_FALSE(RegimeCRT::CSOSNValido(QLatin1String(fora))) << fora;
    }
    for (int o = 0; o <= 8; ++o) {
        EXPECT_TRUE(RegimeCRT::OrigemValida(QString::number(o))) << o;
    }
    EXPECT_FALSE(RegimeCRT::OrigemValida(QStringLiteral("9")));
    EXPECT_FALSE(RegimeCRT::OrigemValida(QString()));
    EXPECT_FALSE(RegimeCRT::OrigemValida(QStringLiteral("00")));
}

TEST(RegimeCRT, CsosnAntigoDoCrt2)
{
    struct Case
    {
        int crt;
        const char *codigo, *origem;
        bool csosn;
    };
    const Case cases[] = {
        {2, "102", "0", true},  {2, "101", "", true},   {2, "900", "0", true},  {2, "500", "0", true},
        {2, "300", "1", true},  {2, "500", "5", false}, {2, "400", "", false},  {2, "200", "2", false},
        {2, "060", "0", false}, {2, "60", "0", false},  {3, "102", "0", false}, {1, "102", "0", false},
        {4, "500", "0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.codigo + " " + c.origem);
        EXPECT_EQ(RegimeCRT::CSOSNForaDoRegime(c.crt, QLatin1String(c.codigo), QLatin1String(c.origem)), c.csosn);
    }
}

} // namespace Teste_RegimeCRT
