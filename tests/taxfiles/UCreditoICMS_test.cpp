// The table of ICMS credits by CFOP and CST, case by case from the Guia Prático's rules for
// entries (credit only where the buyer has the right to it) and E210's fields; the codes the
// file knows; the CSTs that may carry the FCP fields of C191.

#include "taxfiles/UCreditoICMS.h"

#include <gtest/gtest.h>

namespace Teste_UCreditoICMS {

namespace {

using UCreditoICMS::TDestinoSt;

TEST(UCreditoICMS, CreditoDoIcmsNaEntrada)
{
    struct Caso
    {
        const char *cfop;
        const char *cst;
        bool credita;
        TDestinoSt st;
    };
    const Caso casos[] = {
        // Purchase for resale, taxed: the supplier's ICMS is the buyer's credit.
        {"1102", "000", true, TDestinoSt::OutrosCreditos},
        {"2102", "20", true, TDestinoSt::OutrosCreditos},
        {"3102", "100", true, TDestinoSt::OutrosCreditos},
        // Use and consumption, fixed assets (CIAP, not E110), and their ST forms.
        {"1556", "000", false, TDestinoSt::Nenhum},
        {"2556", "000", false, TDestinoSt::Nenhum},
        {"1551", "000", false, TDestinoSt::Nenhum},
        {"2551", "000", false, TDestinoSt::Nenhum},
        {"1407", "010", false, TDestinoSt::Nenhum},
        {"2406", "010", false, TDestinoSt::Nenhum},
        // Goods bought with the ST already retained by the supplier.
        {"1403", "010", false, TDestinoSt::Nenhum},
        {"2403", "060", false, TDestinoSt::Nenhum},
        {"1102", "060", false, TDestinoSt::Nenhum},
        {"1102", "10", false, TDestinoSt::Nenhum},
        {"1102", "0500", false, TDestinoSt::Nenhum},
        {"1102", "500", false, TDestinoSt::Nenhum},
        // Returns of sales made under ST and the ST refund: their ST is the seller's credit, and
        // a return gives back the own ICMS of the sale too.
        {"1411", "010", true, TDestinoSt::Devolucao},
        {"2410", "010", true, TDestinoSt::Devolucao},
        {"1410", "000", true, TDestinoSt::Devolucao},
        {"1603", "090", true, TDestinoSt::Ressarcimento},
        // Exits are never credits.
        {"5102", "000", false, TDestinoSt::Nenhum},
        {"6403", "010", false, TDestinoSt::Nenhum},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.cfop) + "/" + c.cst);
        EXPECT_EQ(UCreditoICMS::CreditaIcms(QLatin1String(c.cfop), QLatin1String(c.cst), 3), c.credita);
        EXPECT_EQ(UCreditoICMS::CreditaIcms(QLatin1String(c.cfop), QLatin1String(c.cst), 2), c.credita);
        // The Simples Nacional takes no ICMS credit, whatever the entry.
        EXPECT_FALSE(UCreditoICMS::CreditaIcms(QLatin1String(c.cfop), QLatin1String(c.cst), 1));
        EXPECT_FALSE(UCreditoICMS::CreditaIcms(QLatin1String(c.cfop), QLatin1String(c.cst), 4));
        EXPECT_EQ(UCreditoICMS::DestinoStEntrada(QLatin1String(c.cfop), QLatin1String(c.cst)), c.st);
    }
}

TEST(UCreditoICMS, CodigosConhecidos)
{
    for (const char *c : {"1102", "2403", "3102", "5102", "6108", "7101", "5405"}) {
        EXPECT_TRUE(UCreditoICMS::CfopConhecido(QLatin1String(c))) << c;
    }
    for (const char *c : {"", "102", "51020", "4102", "8102", "9999", "0102", "51a2"}) {
        EXPECT_FALSE(UCreditoICMS::CfopConhecido(QLatin1String(c))) << c;
    }
    for (const char *c : {"00", "000", "060", "260", "890", "101", "0101", "0500", "900", "15", "061"}) {
        EXPECT_TRUE(UCreditoICMS::CstConhecido(QLatin1String(c))) << c;
    }
    for (const char *c : {"", "0", "099", "960", "0999", "5", "abc", "11", "00000"}) {
        EXPECT_FALSE(UCreditoICMS::CstConhecido(QLatin1String(c))) << c;
    }
}

TEST(UCreditoICMS, CamposDoFcpPorCst)
{
    struct Caso
    {
        const char *cst;
        bool op, st, ret;
    };
    const Caso casos[] = {
        {"000", true, false, false}, {"010", true, true, false},   {"020", true, false, false},
        {"030", false, true, false}, {"040", false, false, false}, {"051", true, false, false},
        {"060", false, false, true}, {"070", true, true, false},   {"090", true, true, false},
        {"41", false, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cst);
        EXPECT_EQ(UCreditoICMS::AceitaFcpOp(QLatin1String(c.cst)), c.op);
        EXPECT_EQ(UCreditoICMS::AceitaFcpSt(QLatin1String(c.cst)), c.st);
        EXPECT_EQ(UCreditoICMS::AceitaFcpRet(QLatin1String(c.cst)), c.ret);
    }
}

} // namespace

} // namespace Teste_UCreditoICMS
