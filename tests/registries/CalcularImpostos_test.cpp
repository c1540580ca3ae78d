// The per-item tax calculation: one table of items with their rates and every base and value
// expected, the refusals of the setters with their messages and what a refusal keeps, and
// what clearing keeps for the next item. No database, no widgets.
#include "core/Currency.h"
#include "core/Exception.h"
#include "registries/CalcularImpostos.h"

#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

namespace Teste_CalcularImpostos {

namespace {

Currency C(const char *text)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return c;
}

struct Entrada
{
    const char *qtde = "1", *valorUnit = "0", *desconto = "0", *outras = "0", *seguro = "0";
    int modFrete = 0;
    const char *frete = "0";
    const char *redICMS = "0", *icms = "0", *agrST = "0", *redST = "0", *st = "0";
    const char *pis = "0", *cofins = "0", *ipi = "0", *fcp = "0", *fcpST = "0", *fcpSTRet = "0";
};

// Base and value of one holder.
struct BV
{
    const char *bc = "0", *valor = "0";
};

struct Esperado
{
    const char *subTotal;
    BV pis, cofins, ipi, fcp, fcpST, fcpSTRet, icms, st;
};

struct Case
{
    const char *nome;
    Entrada e;
    Esperado x;
};

// Quantity 2 x 10.00, discount 1.00, other costs 0.50, freight 2.00, ICMS 18 %, ST 18 % with a
// margin of 40 %, IPI 10 %, PIS 1.65 %, COFINS 7.6 %.
constexpr Entrada ItemExemplo(int modFrete)
{
    Entrada e;
    e.qtde = "2";
    e.valorUnit = "10.00";
    e.desconto = "1.00";
    e.outras = "0.50";
    e.modFrete = modFrete;
    e.frete = "2.00";
    e.icms = "18";
    e.agrST = "40";
    e.st = "18";
    e.pis = "1.65";
    e.cofins = "7.6";
    e.ipi = "10";
    return e;
}

constexpr Entrada Simples(const char *valorUnit)
{
    Entrada e;
    e.valorUnit = valorUnit;
    return e;
}

Entrada MargemEReducao()
{
    Entrada e = Simples("100.00");
    e.agrST = "40";
    e.redST = "20";
    e.st = "18";
    return e;
}

Entrada STAbaixoDoICMS()
{
    Entrada e = Simples("100.00");
    e.seguro = "5.00";
    e.modFrete = 9;
    e.frete = "3.00";
    e.icms = "18";
    e.st = "12";
    return e;
}

Entrada FCPSemAliquota()
{
    Entrada e = Simples("100.00");
    e.desconto = "10.00";
    e.fcp = "0";
    e.fcpST = "2";
    e.fcpSTRet = "1.5";
    e.pis = "0";
    return e;
}

Entrada DescontoMaiorQueSubtotal()
{
    Entrada e = Simples("10.00");
    e.desconto = "15.00";
    e.icms = "18";
    e.agrST = "40";
    e.st = "18";
    e.pis = "1.65";
    e.fcp = "2";
    return e;
}

Entrada Quantidade(const char *qtde, const char *valorUnit)
{
    Entrada e = Simples(valorUnit);
    e.qtde = qtde;
    e.icms = "10";
    return e;
}

Entrada ReducaoICMS()
{
    Entrada e = Simples("100.00");
    e.redICMS = "33.33";
    e.icms = "12";
    return e;
}

// 2 x 50.00 less 4.00, other costs 1.00, insurance 0.50, freight 6.00 under modality 0, ICMS 18 %
// on a base reduced by 20 %, FCP 2 %.
Entrada FCPComReducaoEFrete()
{
    Entrada e = Simples("50.00");
    e.qtde = "2";
    e.desconto = "4.00";
    e.outras = "1.00";
    e.seguro = "0.50";
    e.frete = "6.00";
    e.redICMS = "20";
    e.icms = "18";
    e.fcp = "2";
    return e;
}

// 200.00 with IPI 10 %, ICMS 12 %, ST 18 % with a margin of 50 % and a reduction of 10 %, FCP
// 1 % and FCP ST 2 %; freight under modality 1 stays out.
Entrada FCPSTComMargemEIPI()
{
    Entrada e = Simples("200.00");
    e.modFrete = 1;
    e.frete = "10.00";
    e.ipi = "10";
    e.icms = "12";
    e.agrST = "50";
    e.redST = "10";
    e.st = "18";
    e.fcp = "1";
    e.fcpST = "2";
    return e;
}

// Bases of ICMS and ST filled, no FCP rate above zero: every FCP kind stays at zero.
Entrada FCPSemAliquotaComBasesDoICMS()
{
    Entrada e = FCPSTComMargemEIPI();
    e.fcp = "0";
    e.fcpST = "-2";
    e.fcpSTRet = "0";
    return e;
}

Entrada QuaseMetade()
{
    // 0.53 % of 2.83 is 0.014999: below the half, whatever a four-decimal product would say.
    Entrada e = Simples("2.83");
    e.pis = "0.53";
    return e;
}

const Case cases[] = {
    {"ItemComFreteNaBase",
     ItemExemplo(0),
     {"20.00",
      {"19.00", "0.31"},
      {"19.00", "1.44"},
      {"19.00", "1.90"},
      {},
      {},
      {},
      {"21.50", "3.87"},
      {"32.76", "2.03"}}},
    {"ItemComFreteForaDaBase",
     ItemExemplo(1),
     {"20.00",
      {"19.00", "0.31"},
      {"19.00", "1.44"},
      {"19.00", "1.90"},
      {},
      {},
      {},
      {"19.50", "3.51"},
      {"29.96", "1.88"}}},
    // 100 x 1.40 x 0.80 = 112.00 (the reduction on the base the margin gave), ST 18 % = 20.16.
    {"MargemEDepoisAReducao",
     MargemEReducao(),
     {"100.00", {"100.00", "0"}, {"100.00", "0"}, {"100.00", "0"}, {}, {}, {}, {"100.00", "0"}, {"112.00", "20.16"}}},
    // Insurance enters both ICMS bases, freight under modality 9 does not.
    {"STAbaixoDoICMSDaOperacaoDaZero",
     STAbaixoDoICMS(),
     {"100.00", {"100.00", "0"}, {"100.00", "0"}, {"100.00", "0"}, {}, {}, {}, {"105.00", "18.90"}, {"105.00", "0"}}},
    {"FCPSemAliquotaFicaZeradoEPISSemAliquotaTemBase",
     FCPSemAliquota(),
     {"100.00",
      {"90.00", "0"},
      {"90.00", "0"},
      {"90.00", "0"},
      {},
      {"90.00", "1.80"},
      {"90.00", "1.35"},
      {"90.00", "0"},
      {"90.00", "0"}}},
    // Bases and values come out negative; the ST value alone stops at zero.
    {"DescontoMaiorQueSubtotalDaBasesNegativas",
     DescontoMaiorQueSubtotal(),
     {"10.00",
      {"-5.00", "-0.08"},
      {"-5.00", "0"},
      {"-5.00", "0"},
      {"-5.00", "-0.10"},
      {},
      {},
      {"-5.00", "-0.90"},
      {"-7.00", "0"}}},
    // 3 x 0.335 = 1.005 and 3 x 0.505 = 1.515: exact halves go to the even digit.
    {"MetadeExataArredondaParaOPar",
     Quantidade("3", "0.335"),
     {"1.00", {"1.00", "0"}, {"1.00", "0"}, {"1.00", "0"}, {}, {}, {}, {"1.00", "0.10"}, {"1.00", "0"}}},
    {"MetadeExataArredondaParaOParAcima",
     Quantidade("3", "0.505"),
     {"1.52", {"1.52", "0"}, {"1.52", "0"}, {"1.52", "0"}, {}, {}, {}, {"1.52", "0.15"}, {"1.52", "0"}}},
    // 10 % of 0.25 and of 0.35: the halves of the values too.
    {"ValorNaMetadeParaBaixo",
     Quantidade("1", "0.25"),
     {"0.25", {"0.25", "0"}, {"0.25", "0"}, {"0.25", "0"}, {}, {}, {}, {"0.25", "0.02"}, {"0.25", "0"}}},
    {"ValorNaMetadeParaCima",
     Quantidade("1", "0.35"),
     {"0.35", {"0.35", "0"}, {"0.35", "0"}, {"0.35", "0"}, {}, {}, {}, {"0.35", "0.04"}, {"0.35", "0"}}},
    {"QuantidadeFracionada",
     Quantidade("0.3333", "3.00"),
     {"1.00", {"1.00", "0"}, {"1.00", "0"}, {"1.00", "0"}, {}, {}, {}, {"1.00", "0.10"}, {"1.00", "0"}}},
    // 100 - 33.33 = 66.67; 12 % of it is 8.0004.
    {"ReducaoDaBaseDoICMS",
     ReducaoICMS(),
     {"100.00", {"100.00", "0"}, {"100.00", "0"}, {"100.00", "0"}, {}, {}, {}, {"66.67", "8.00"}, {"100.00", "0"}}},
    {"ProdutoLogoAbaixoDaMetadeNaoViraMetade",
     QuaseMetade(),
     {"2.83", {"2.83", "0.01"}, {"2.83", "0"}, {"2.83", "0"}, {}, {}, {}, {"2.83", "0"}, {"2.83", "0"}}},
    {"ValorUnitarioZero", Simples("0"), {"0", {}, {}, {}, {}, {}, {}, {}, {}}},
    // FCP rides on the ICMS base as reduced: B = 100 + 1 + 0.50 - 4 + 6 = 103.50, ICMS base
    // 103.50 x 0.8 = 82.80, ICMS 14.904 -> 14.90, FCP 2 % of 82.80 = 1.656 -> 1.66.
    {"FCPSobreABaseReduzidaDoICMS",
     FCPComReducaoEFrete(),
     {"100.00",
      {"96.00", "0"},
      {"96.00", "0"},
      {"96.00", "0"},
      {"82.80", "1.66"},
      {},
      {},
      {"82.80", "14.90"},
      {"103.50", "0"}}},
    // IPI 20.00; ST base (200 + 20) x 1.50 x 0.90 = 297.00, ST 53.46 - 24.00 = 29.46;
    // FCP ST 2 % of 297.00 = 5.94; FCP 1 % of the ICMS base 200.00 = 2.00.
    {"FCPSTSobreABaseDoICMSST",
     FCPSTComMargemEIPI(),
     {"200.00",
      {"200.00", "0"},
      {"200.00", "0"},
      {"200.00", "20.00"},
      {"200.00", "2.00"},
      {"297.00", "5.94"},
      {},
      {"200.00", "24.00"},
      {"297.00", "29.46"}}},
    {"FCPSemAliquotaNaoTomaAsBasesDoICMS",
     FCPSemAliquotaComBasesDoICMS(),
     {"200.00",
      {"200.00", "0"},
      {"200.00", "0"},
      {"200.00", "20.00"},
      {},
      {},
      {},
      {"200.00", "24.00"},
      {"297.00", "29.46"}}},
};

class CalcularTest : public ::testing::TestWithParam<Case>
{
};

void Preparar(TcalcularImpostos &c, const Entrada &e)
{
    c.SetQtde(C(e.qtde));
    c.SetValorUnit(C(e.valorUnit));
    c.SetValorDesconto(C(e.desconto));
    c.SetValorSeguro(C(e.seguro));
    c.SetValorOutrasDespesas(C(e.outras));
    c.SetFrete(e.modFrete, C(e.frete));
    c.ICMS().PercentRed = C(e.redICMS);
    c.ICMS().Aliquota = C(e.icms);
    c.ICMSST().PercentAgr = C(e.agrST);
    c.ICMSST().PercentRed = C(e.redST);
    c.ICMSST().Aliquota = C(e.st);
    c.PIS().Aliquota = C(e.pis);
    c.COMFINS().Aliquota = C(e.cofins);
    c.IPI().Aliquota = C(e.ipi);
    c.FCP().Aliquota = C(e.fcp);
    c.FCPST().Aliquota = C(e.fcpST);
    c.FCPSTRet().Aliquota = C(e.fcpSTRet);
}

template <class H> void Confere(const char *nome, const H &h, const BV &x)
{
    EXPECT_EQ(C(x.bc), h.BC) << nome << " BC";
    EXPECT_EQ(C(x.valor), h.Valor) << nome << " Valor";
}

TEST_P(CalcularTest, FillsEveryBaseAndValue)
{
    const Case &k = GetParam();
    TcalcularImpostos c;
    Preparar(c, k.e);
    c.Calcular();
    EXPECT_EQ(C(k.x.subTotal), c.GetSubTotal());
    Confere("PIS", c.PIS(), k.x.pis);
    Confere("COFINS", c.COMFINS(), k.x.cofins);
    Confere("IPI", c.IPI(), k.x.ipi);
    Confere("FCP", c.FCP(), k.x.fcp);
    Confere("FCPST", c.FCPST(), k.x.fcpST);
    Confere("FCPSTRet", c.FCPSTRet(), k.x.fcpSTRet);
    Confere("ICMS", c.ICMS(), k.x.icms);
    Confere("ICMSST", c.ICMSST(), k.x.st);
    // The rates stay as the caller put them.
    EXPECT_EQ(C(k.e.icms), c.ICMS().Aliquota);
    EXPECT_EQ(C(k.e.agrST), c.ICMSST().PercentAgr);
    EXPECT_EQ(C(k.e.redST), c.ICMSST().PercentRed);
    // A second run on the stored results gives the same.
    const Currency st = c.ICMSST().Valor;
    c.Calcular();
    EXPECT_EQ(st, c.ICMSST().Valor);
}

INSTANTIATE_TEST_SUITE_P(Itens, CalcularTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.nome); });

// The ICMS ST base and value as the state agreements give them (LC 87/96 art. 8 II; NF-e layout
// 4.00, N10: pMVAST raises the base, pRedBCST reduces what the margin gave; the ST due is the
// rate on that base less the operation's own ICMS), each figure worked out by hand below and
// rounded once to the cent by the ABNT rule (NBR 5891: an exact half goes to the even cent).
TEST(CalcularImpostosTest, TheSTBaseTakesTheMarginAndThenTheReduction)
{
    struct Caso
    {
        const char *nome;
        const char *qtde, *valorUnit, *desconto, *frete, *ipi, *icms, *mva, *red, *st;
        const char *bcST, *vST;
    };
    const Caso casos[] = {
        // 100.00 x 1.40 = 140.00, x 0.80 = 112.00; 18 % of it = 20.16, no own ICMS.
        {"o caso do cadastro", "1", "100.00", "0", "0", "0", "0", "40", "20", "18", "112.00", "20.16"},
        // The same base; own ICMS 12 % of 100.00 = 12.00; 20.16 - 12.00 = 8.16.
        {"menos o ICMS proprio", "1", "100.00", "0", "0", "0", "12", "40", "20", "18", "112.00", "8.16"},
        // 33.33 x 1.355 = 45.16215, x 0.90 = 40.645935 -> 40.65; 17 % = 6.9105 -> 6.91.
        {"margem fracionada", "1", "33.33", "0", "0", "0", "0", "35.5", "10", "17", "40.65", "6.91"},
        // 10.03 x 1.05 = 10.5315, x 0.50 = 5.26575 -> 5.27 (rounded once: 10.53 x 0.50 would give
        // 5.265 -> 5.26); 10 % = 0.527 -> 0.53.
        {"arredondada uma vez", "1", "10.03", "0", "0", "0", "0", "5", "50", "10", "5.27", "0.53"},
        // 2 x 50.00 = 100.00 + freight 5.00 - discount 5.00 = 100.00; IPI 10 % of (100.00 - 5.00) =
        // 9.50; (100.00 + 9.50) x 1.30 = 142.35, x 0.75 = 106.7625 -> 106.76; 18 % = 19.2168 ->
        // 19.22; own ICMS 18 % of 100.00 = 18.00; 19.22 - 18.00 = 1.22.
        {"com IPI, frete e desconto", "2", "50.00", "5.00", "5.00", "10", "18", "30", "25", "18", "106.76", "1.22"},
        // 80.00 x 1.00 x 0.875 = 70.00; 18 % = 12.60; own ICMS 12 % of 80.00 = 9.60; 12.60 - 9.60 = 3.00.
        {"so reducao", "1", "80.00", "0", "0", "0", "12", "0", "12.5", "18", "70.00", "3.00"},
        // No reduction: 50.00 x 1.40 = 70.00; 18 % = 12.60; own ICMS 18 % of 50.00 = 9.00; 3.60.
        {"so margem", "1", "50.00", "0", "0", "0", "18", "40", "0", "18", "70.00", "3.60"},
        // 0.50 x 1.10 x 0.90 = 0.495 -> 0.50 (an exact half goes to the even cent: 0.495 -> 0.50
        // since 9 is odd); 18 % of 0.50 = 0.09.
        {"meio centavo", "1", "0.50", "0", "0", "0", "0", "10", "10", "18", "0.50", "0.09"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        TcalcularImpostos c;
        c.SetQtde(C(k.qtde));
        c.SetValorUnit(C(k.valorUnit));
        c.SetValorDesconto(C(k.desconto));
        c.SetFrete(0, C(k.frete));
        c.IPI().Aliquota = C(k.ipi);
        c.ICMS().Aliquota = C(k.icms);
        c.ICMSST().PercentAgr = C(k.mva);
        c.ICMSST().PercentRed = C(k.red);
        c.ICMSST().Aliquota = C(k.st);
        c.Calcular();
        EXPECT_EQ(C(k.bcST), c.ICMSST().BC);
        EXPECT_EQ(C(k.vST), c.ICMSST().Valor);
    }
}

// Figures beyond Currency's range raise the rounding's error; none comes out cut to 64 bits as a
// wrong (negative) subtotal or tax. The first case is a 13-digit barcode typed as the quantity.
TEST(CalcularImpostosTest, FiguresBeyondTheRangeRaiseTheRoundingsError)
{
    struct Case
    {
        const char *nome;
        const char *qtde, *valorUnit, *outras;
        bool subTotalCabe;
        const char *bcICMS; // the exact base when it fits, null when Calcular raises
    };
    const Case cases[] = {
        {"barcode as the quantity", "7891234567895", "150", "0", false, nullptr},
        {"product just beyond the range", "922337203686", "1000", "0", false, nullptr},
        {"subtotal in range, the ICMS base beyond it", "92233720368", "10000", "10000", true, nullptr},
        {"next to the limit, in range", "92233720368", "10000", "5000", true, "922337203685000"},
    };
    const QString erro = QStringLiteral("TCalculo.Arredondamento: \rO valor excede o limite do tipo monetário.");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TcalcularImpostos calc;
        calc.SetQtde(C(c.qtde));
        calc.SetValorUnit(C(c.valorUnit));
        calc.SetValorOutrasDespesas(C(c.outras));
        calc.ICMS().Aliquota = C("18");
        if (c.subTotalCabe) {
            EXPECT_GT(calc.GetSubTotal(), Currency());
        } else {
            try {
                calc.GetSubTotal();
                ADD_FAILURE() << "no exception";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), erro);
            }
        }
        try {
            calc.Calcular();
            ASSERT_NE(c.bcICMS, nullptr) << "no exception";
            EXPECT_EQ(calc.ICMS().BC, C(c.bcICMS));
            EXPECT_GT(calc.ICMS().Valor, Currency());
        } catch (const Exception &e) {
            EXPECT_EQ(c.bcICMS, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.message(), erro);
        }
    }
}

TEST(CalcularImpostosTest, ANewCalculatorIsAllZero)
{
    TcalcularImpostos c;
    EXPECT_EQ(Currency(), c.GetSubTotal());
    c.Calcular();
    for (const TPisCofinsIpi *h : {&c.PIS(), &c.COMFINS(), &c.IPI()}) {
        EXPECT_EQ(Currency(), h->BC);
        EXPECT_EQ(Currency(), h->Valor);
        EXPECT_TRUE(h->CST.isEmpty());
    }
    EXPECT_EQ(Currency(), c.ICMS().BC);
    EXPECT_EQ(Currency(), c.ICMSST().Valor);
    EXPECT_TRUE(c.ICMS().CST.isEmpty());
}

static_assert(std::is_base_of_v<Exception, EParamError>, "EParamError is core's exception type");

struct Recusa
{
    const char *nome;
    std::function<void(TcalcularImpostos &)> chamada;
    const char *mensagem;
};

const Recusa recusas[] = {
    {"QuantidadeZero", [](TcalcularImpostos &c) { c.SetQtde(Currency()); }, "A quantidade deve ser maior que zero."},
    {"QuantidadeNegativa", [](TcalcularImpostos &c) { c.SetQtde(C("-1")); }, "A quantidade deve ser maior que zero."},
    {"ValorUnitarioNegativo", [](TcalcularImpostos &c) { c.SetValorUnit(C("-0.01")); },
     "O valor unitário deve ser maior ou igual a ZERO."},
    {"DescontoNegativo", [](TcalcularImpostos &c) { c.SetValorDesconto(C("-0.0001")); },
     "O valor do desconto deve ser maior ou igual a ZERO."},
    {"OutrasDespesasNegativas", [](TcalcularImpostos &c) { c.SetValorOutrasDespesas(C("-1")); },
     "O valor de outras despesas deve ser maior ou igual a ZERO."},
    {"SeguroNegativo", [](TcalcularImpostos &c) { c.SetValorSeguro(C("-1")); },
     "O valor do seguro deve ser maior ou igual a ZERO."},
    {"FreteNegativo", [](TcalcularImpostos &c) { c.SetFrete(1, C("-2.00")); },
     "O valor do frete deve ser maior ou igual a ZERO."},
};

class RecusaTest : public ::testing::TestWithParam<Recusa>
{
};

TEST_P(RecusaTest, RaisesItsMessageAndKeepsWhatWasStored)
{
    const Recusa &r = GetParam();
    TcalcularImpostos c;
    Preparar(c, ItemExemplo(0));
    try {
        r.chamada(c);
        FAIL() << "accepted";
    } catch (const EParamError &e) {
        EXPECT_EQ(QString::fromUtf8(r.mensagem), e.message());
        EXPECT_STREQ(r.mensagem, e.what());
    }
    // Every input as before, the freight's modality included: the item's results are unchanged.
    c.Calcular();
    EXPECT_EQ(C("20.00"), c.GetSubTotal());
    EXPECT_EQ(C("19.00"), c.PIS().BC);
    EXPECT_EQ(C("21.50"), c.ICMS().BC);
    EXPECT_EQ(C("32.76"), c.ICMSST().BC);
}

INSTANTIATE_TEST_SUITE_P(Setters, RecusaTest, ::testing::ValuesIn(recusas),
                         [](const ::testing::TestParamInfo<Recusa> &i) { return std::string(i.param.nome); });

// A kind with no rate keeps what the caller left in it; a kind with a rate is taken afresh.
TEST(CalcularImpostosTest, AnFCPKindWithoutARateKeepsItsBaseAndValue)
{
    TcalcularImpostos c;
    Preparar(c, FCPSTComMargemEIPI());
    c.FCP().Aliquota = Currency();
    c.FCP().BC = C("7.00");
    c.FCP().Valor = C("0.14");
    c.FCPST().BC = C("7.00");
    c.Calcular();
    EXPECT_EQ(C("7.00"), c.FCP().BC);
    EXPECT_EQ(C("0.14"), c.FCP().Valor);
    EXPECT_EQ(C("297.00"), c.FCPST().BC);
    EXPECT_EQ(C("5.94"), c.FCPST().Valor);
}

TEST(CalcularImpostosTest, ZeroAmountsAreAccepted)
{
    TcalcularImpostos c;
    c.SetQtde(C("0.0001"));
    EXPECT_NO_THROW(c.SetValorUnit(Currency()));
    EXPECT_NO_THROW(c.SetValorDesconto(Currency()));
    EXPECT_NO_THROW(c.SetValorOutrasDespesas(Currency()));
    EXPECT_NO_THROW(c.SetValorSeguro(Currency()));
    EXPECT_NO_THROW(c.SetFrete(0, Currency()));
    EXPECT_EQ(Currency(), c.GetSubTotal());
}

TEST(CalcularImpostosTest, ClearingKeepsTheDocumentsAmountsAndThePisCofinsIpiCodes)
{
    TcalcularImpostos c;
    Preparar(c, ItemExemplo(0));
    c.ICMS().CST = QStringLiteral("000");
    c.PIS().CST = QStringLiteral("01");
    c.COMFINS().CST = QStringLiteral("02");
    c.IPI().CST = QStringLiteral("50");
    c.FCP().Aliquota = C("2");
    c.Calcular();

    c.Limpar();
    EXPECT_EQ(Currency(), c.GetSubTotal());
    EXPECT_TRUE(c.ICMS().CST.isEmpty());
    EXPECT_EQ(QStringLiteral("01"), c.PIS().CST);
    EXPECT_EQ(QStringLiteral("02"), c.COMFINS().CST);
    EXPECT_EQ(QStringLiteral("50"), c.IPI().CST);
    for (const TPisCofinsIpi *h : {&c.PIS(), &c.COMFINS(), &c.IPI()}) {
        EXPECT_EQ(Currency(), h->Aliquota);
        EXPECT_EQ(Currency(), h->BC);
        EXPECT_EQ(Currency(), h->Valor);
    }
    for (const TFCP *h : {&c.FCP(), &c.FCPST(), &c.FCPSTRet()}) {
        EXPECT_EQ(Currency(), h->Aliquota);
        EXPECT_EQ(Currency(), h->BC);
        EXPECT_EQ(Currency(), h->Valor);
    }
    const TICMS &i = c.ICMS();
    EXPECT_EQ(Currency(), i.Aliquota + i.PercentRed + i.BC + i.Valor);
    const TICMSST &s = c.ICMSST();
    EXPECT_EQ(Currency(), s.Aliquota + s.PercentAgr + s.PercentRed + s.BC + s.Valor);

    // The next item: only quantity, unit value and rates given again; discount, other costs
    // and freight still count.
    c.SetQtde(C("2"));
    c.SetValorUnit(C("10.00"));
    c.ICMS().Aliquota = C("18");
    c.Calcular();
    EXPECT_EQ(C("19.00"), c.PIS().BC);
    EXPECT_EQ(C("21.50"), c.ICMS().BC);
    EXPECT_EQ(C("3.87"), c.ICMS().Valor);
}

} // namespace

} // namespace Teste_CalcularImpostos
