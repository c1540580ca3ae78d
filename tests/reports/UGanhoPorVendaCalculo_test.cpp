// The gain of a sold item as a case table: the worked sale of two units, a referral that lowers
// the net value, a sale whose net total is zero, items whose net value is zero or negative and an
// item whose sale value is zero (no division error, shares 0); and the totals of a print.
#include "reports/UGanhoPorVendaCalculo.h"

#include <gtest/gtest.h>

namespace Teste_UGanhoPorVendaCalculo {

namespace {

Currency UGanhoTest_V(const char *texto)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return c;
}

struct Caso
{
    const char *nome;
    // qtde, valUn, vAcrescimo, vDesconto, vAquisicao, comissao, vtotal, totalVenda, pImpVenda
    const char *entrada[9];
    // vVenda, pAcrescimo, pDesconto, cmv, pCmv, impostos, pComissao, comissao, mc, pMc
    const char *saida[10];
};

const Caso UGanhoTest_Casos[] = {
    {"worked sale", {"2", "10", "1", "2", "6", "0.95", "19", "19", "10"},
     {"20", "0.05", "0.1", "12", "0.6316", "1.9", "0.05", "0.95", "4.15", "0.2184"}},
    // 2 x 1,00 paid for the referral: shares on the net value of 18,00.
    {"referral", {"2", "10", "0", "0", "6", "0.9", "18", "18", "10"},
     {"20", "0", "0", "12", "0.6667", "1.8", "0.05", "0.9", "3.3", "0.1833"}},
    {"sale net total zero", {"1", "10", "0", "0", "4", "1", "10", "0", "5"},
     {"10", "0", "0", "4", "0.4", "0.5", "0", "0", "5.5", "0.55"}},
    {"item net value zero", {"1", "10", "0", "0", "4", "1", "0", "10", "5"},
     {"10", "0", "0", "0", "0", "0", "0.1", "0", "0", "0"}},
    {"item net value negative", {"1", "1", "0", "0", "4", "0", "-2", "5", "10"},
     {"1", "0", "0", "0", "0", "-0.2", "0", "0", "-1.8", "0"}},
    {"sale value zero", {"1", "0", "1", "0.5", "0", "0", "0.5", "0.5", "0"},
     {"0", "0", "0", "0", "0", "0", "0", "0", "0.5", "1"}},
    // Taxes 0,2998 x 0,05 / 100 = 0,0001499, rounded once.
    {"taxes rounded once", {"1", "0.2998", "0", "0", "0", "0", "0.2998", "0.2998", "0.05"},
     {"0.2998", "0", "0", "0", "0", "0.0001", "0", "0", "0.2997", "0.9997"}},
};

} // namespace

TEST(GanhoPorVendaCalculo, EveryColumnAndShareOfARow)
{
    for (const Caso &c : UGanhoTest_Casos) {
        SCOPED_TRACE(c.nome);
        const char *const *e = c.entrada;
        const TItemGanho item{UGanhoTest_V(e[0]), UGanhoTest_V(e[1]), UGanhoTest_V(e[2]),
                              UGanhoTest_V(e[3]), UGanhoTest_V(e[4]), UGanhoTest_V(e[5]),
                              UGanhoTest_V(e[6]), UGanhoTest_V(e[7]), UGanhoTest_V(e[8])};
        const TGanhoLinha l = CalcularGanho(item);
        const Currency obtido[] = {l.vVenda, l.pAcrescimo, l.pDesconto, l.cmv, l.pCmv,
                                   l.impostos, l.pComissao, l.comissao, l.mc, l.pMc};
        const char *nomes[] = {"vVenda", "pAcrescimo", "pDesconto", "cmv", "pCmv",
                               "impostos", "pComissao", "comissao", "mc", "pMc"};
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(obtido[i].toSql().toStdString(), UGanhoTest_V(c.saida[i]).toSql().toStdString()) << nomes[i];
        }
    }
}

TEST(GanhoPorVendaCalculo, TotalsAddEveryRowAndStartAgainAtZero)
{
    TTotaisGanho t;
    for (int vez = 0; vez < 2; ++vez) {
        t.Zerar();
        for (const Caso &c : {UGanhoTest_Casos[0], UGanhoTest_Casos[1]}) {
            const char *const *e = c.entrada;
            const TItemGanho item{UGanhoTest_V(e[0]), UGanhoTest_V(e[1]), UGanhoTest_V(e[2]),
                                  UGanhoTest_V(e[3]), UGanhoTest_V(e[4]), UGanhoTest_V(e[5]),
                                  UGanhoTest_V(e[6]), UGanhoTest_V(e[7]), UGanhoTest_V(e[8])};
            t.Somar(item, CalcularGanho(item));
        }
        EXPECT_EQ(t.ttVenda.toSql(), QStringLiteral("40"));
        EXPECT_EQ(t.ttAcescrimo.toSql(), QStringLiteral("1"));
        EXPECT_EQ(t.ttDesconto.toSql(), QStringLiteral("2"));
        EXPECT_EQ(t.ttVD.toSql(), QStringLiteral("37"));
        EXPECT_EQ(t.ttCMV.toSql(), QStringLiteral("24"));
        EXPECT_EQ(t.ttImpostos.toSql(), QStringLiteral("3.7"));
        EXPECT_EQ(t.ttComissao.toSql(), QStringLiteral("1.85"));
        EXPECT_EQ(t.ttMC.toSql(), QStringLiteral("7.45"));
    }
}

} // namespace Teste_UGanhoPorVendaCalculo
