#include "core/Exception.h"
#include "core/uCalculo.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Teste_uCalculo {

namespace {

Currency cur(const char *text)
{
    bool ok = false;
    const Currency v = Currency::fromSql(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

std::vector<Currency> curs(std::initializer_list<const char *> texts)
{
    std::vector<Currency> out;
    for (const char *t : texts) {
        out.push_back(cur(t));
    }
    return out;
}

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// QString::toDouble reads a point whatever the locale (std::stod follows LC_NUMERIC).
double dbl(const char *text)
{
    return QString::fromLatin1(text).toDouble();
}

} // namespace

TEST(uCalculo, RoundsByAbnt)
{
    struct Case
    {
        const char *input;
        int digit;
        const char *expected;
        bool currency; // also representable in four decimals: checked on the Currency overload
    };
    const Case cases[] = {
        {"2.345", -2, "2.34", true},  // half, even kept digit: down
        {"2.355", -2, "2.36", true},  // half, odd kept digit: up
        {"2.3451", -2, "2.35", true}, // above half
        {"2.3449", -2, "2.34", true}, // below half
        {"-2.345", -2, "-2.34", true},
        {"-2.355", -2, "-2.36", true},
        {"-2.3451", -2, "-2.35", true},
        {"1.005", -2, "1", true},
        {"1.015", -2, "1.02", true},
        {"0.125", -2, "0.12", true},
        {"0.135", -2, "0.14", true},
        {"12345.675", -2, "12345.68", true},
        {"12345.665", -2, "12345.66", true},
        {"123456789.125", -2, "123456789.12", true},
        {"2.5", 0, "2", true},
        {"3.5", 0, "4", true},
        {"-2.5", 0, "-2", true},
        {"2.5001", 0, "3", true},
        {"1.2345", -3, "1.234", true},
        {"1.2355", -3, "1.236", true},
        {"-1.2355", -3, "-1.236", true},
        {"1.2345", 3, "1.234", true}, // the sign of the digit count does not matter
        {"1.2345", -4, "1.2345", true},
        {"1.23455", -4, "1.2346", false},
        {"1.23445", -4, "1.2344", false},
        {"0.00015", -4, "0.0002", false},
        {"2.34500001", -2, "2.35", false},  // what follows the half is above the tolerance
        {"2.345000001", -2, "2.34", false}, // ... and within it: still an exact half
        {"7", -2, "7", true},
        {"0", -2, "0", true},
    };
    for (const Case &c : cases) {
        const double in = dbl(c.input);
        EXPECT_DOUBLE_EQ(TCalculo::Arredondamento(in, c.digit), dbl(c.expected)) << c.input << " " << c.digit;
        if (c.currency) {
            EXPECT_EQ(TCalculo::Arredondamento(cur(c.input), c.digit), cur(c.expected)) << c.input << " " << c.digit;
        }
    }
}

TEST(uCalculo, Truncates)
{
    struct Case
    {
        const char *input;
        int digit;
        const char *expected;
        bool currency;
    };
    const Case cases[] = {
        {"2.349", -2, "2.34", true},       {"-2.349", -2, "-2.34", true},
        {"2.34", -2, "2.34", true}, // 0.34 x 100 is 33.99999999999999 in a double
        {"0.29", -2, "0.29", true},        {"5", -2, "5", true},
        {"1.99999", -4, "1.9999", false},  {"-0.5", 0, "0", true},
        {"123.4567", -3, "123.456", true}, {"123.4567", -4, "123.4567", true},
    };
    for (const Case &c : cases) {
        const double in = dbl(c.input);
        EXPECT_DOUBLE_EQ(TCalculo::Truncamento(in, c.digit), dbl(c.expected)) << c.input << " " << c.digit;
        if (c.currency) {
            EXPECT_EQ(TCalculo::Truncamento(cur(c.input), c.digit), cur(c.expected)) << c.input << " " << c.digit;
        }
    }
}

TEST(uCalculo, RoundingErrorsCarryTheirPrefix)
{
    EXPECT_TRUE(messageOf([] {
                    TCalculo::Arredondamento(std::nan(""), -2);
                }).startsWith(QStringLiteral("TCalculo.Arredondamento: \r")));
    EXPECT_TRUE(
        messageOf([] { TCalculo::Truncamento(HUGE_VAL, -2); }).startsWith(QStringLiteral("TCalculo.Truncamento: \r")));
    // Currency amounts keep their four decimals whatever finer count is asked for.
    EXPECT_EQ(TCalculo::Arredondamento(cur("1.2345"), -6), cur("1.2345"));
    // Rounding up next to the limits of the amount is refused instead of wrapping to the other sign.
    const qint64 max = std::numeric_limits<qint64>::max(); // 922337203685477.5807
    const qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_TRUE(messageOf([max] {
                    TCalculo::Arredondamento(Currency::fromRaw(max), 0);
                }).startsWith(QStringLiteral("TCalculo.Arredondamento: \r")));
    EXPECT_THROW(TCalculo::Arredondamento(Currency::fromRaw(min), 0), Exception);
    EXPECT_EQ(TCalculo::Arredondamento(Currency::fromRaw(max), -2).raw(), max - 7);
    EXPECT_EQ(TCalculo::Arredondamento(Currency::fromRaw(min), -2).raw(), min + 8);
}

// Products and percentages taken exactly and brought to their decimals once: a product that a
// four-decimal step would round first (1.001 x 0.999, 0.5 x 0.2501) comes out as the exact
// value rounds or truncates.
TEST(uCalculo, ExactProductsAndPercentagesRoundOnce)
{
    struct Case
    {
        const char *a;
        const char *b;
        int digit;
        const char *rounded;
        const char *truncated;
    };
    const Case cases[] = {
        {"3", "0.3333", -2, "1", "0.99"},          {"1", "2.625", -2, "2.62", "2.62"},
        {"1", "2.635", -2, "2.64", "2.63"},        {"1.001", "0.999", -2, "1", "0.99"},
        {"0.5", "0.2501", -2, "0.13", "0.12"},     {"0.5", "0.25", -2, "0.12", "0.12"},
        {"-0.5", "0.2501", -2, "-0.13", "-0.12"},  {"3", "3.333", -2, "10", "9.99"},
        {"0.0003", "0.5", -4, "0.0002", "0.0001"}, {"0.0001", "0.5", -4, "0", "0"},
        {"1.2345", "1", -3, "1.234", "1.234"},     {"0.0101", "0.0496", -3, "0.001", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " x " + c.b);
        EXPECT_EQ(TCalculo::ArredondamentoProduto(cur(c.a), cur(c.b), c.digit), cur(c.rounded));
        EXPECT_EQ(TCalculo::TruncamentoProduto(cur(c.a), cur(c.b), c.digit), cur(c.truncated));
    }
    EXPECT_EQ(TCalculo::ArredondamentoPercentual(cur("5"), cur("30"), -3), cur("16.667"));
    EXPECT_EQ(TCalculo::ArredondamentoPercentual(cur("1"), cur("8"), -2), cur("12.5"));
    // 1 of 800 is 0.125 %: an exact half goes to the even neighbour; 1.0001 of 800 lies above it.
    EXPECT_EQ(TCalculo::ArredondamentoPercentual(cur("1"), cur("800"), -2), cur("0.12"));
    EXPECT_EQ(TCalculo::ArredondamentoPercentual(cur("1.0001"), cur("800"), -2), cur("0.13"));
    EXPECT_EQ(TCalculo::ArredondamentoPercentual(cur("-5"), cur("30"), -3), cur("-16.667"));
    EXPECT_TRUE(messageOf([] {
                    TCalculo::ArredondamentoPercentual(Currency(1), Currency(), -3);
                }).startsWith(QStringLiteral("TCalculo.Arredondamento: \r")));
    const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
    EXPECT_TRUE(messageOf([max] {
                    TCalculo::TruncamentoProduto(max, Currency(2), -2);
                }).startsWith(QStringLiteral("TCalculo.Truncamento: \r")));
}

TEST(uCalculo, PercentageAndAmount)
{
    const QString principalMsg = QStringLiteral("O valor principal deve ser maior que ZERO.");
    TPercentualValor pv;
    EXPECT_EQ(messageOf([&] { pv.SetPercentual(cur("10")); }), principalMsg);
    EXPECT_EQ(messageOf([&] { pv.SetValor(cur("10")); }), principalMsg);
    EXPECT_EQ(messageOf([&] { pv.SetPrincipal(cur("0")); }), principalMsg);
    EXPECT_EQ(messageOf([&] { pv.SetPrincipal(cur("-1")); }), principalMsg);
    EXPECT_EQ(pv.Principal(), Currency());

    pv.SetPrincipal(cur("200"));
    pv.SetValor(cur("15"));
    EXPECT_EQ(pv.Percentual(), cur("7.5"));
    pv.SetPercentual(cur("10"));
    EXPECT_EQ(pv.Valor(), cur("20"));
    EXPECT_EQ(pv.Montante(), cur("220"));
    EXPECT_EQ(messageOf([&] { pv.SetValor(cur("-1")); }),
              QStringLiteral("O valor deve ser maior ou igual a que ZERO."));
    EXPECT_EQ(pv.Valor(), cur("20"));
    EXPECT_EQ(pv.Percentual(), cur("10"));
    pv.SetPrincipal(cur("400")); // the amount is not recomputed
    EXPECT_EQ(pv.Valor(), cur("20"));

    struct Case
    {
        const char *principal;
        const char *percentual; // set the percentage ...
        const char *valor;      // ... or the amount
        const char *expected;   // the other one, four decimals
    };
    const Case cases[] = {
        {"7", "33.3333", nullptr, "2.3333"}, {"3", nullptr, "1", "33.3333"},
        {"3", nullptr, "2", "66.6667"},      {"0.0003", "50", nullptr, "0.0002"}, // 0.00015: half to even
        {"0.0005", "50", nullptr, "0.0002"},                                      // 0.00025
    };
    for (const Case &c : cases) {
        TPercentualValor p;
        p.SetPrincipal(cur(c.principal));
        if (c.percentual) {
            p.SetPercentual(cur(c.percentual));
            EXPECT_EQ(p.Valor(), cur(c.expected)) << c.principal << " " << c.percentual;
        } else {
            p.SetValor(cur(c.valor));
            EXPECT_EQ(p.Percentual(), cur(c.expected)) << c.principal << " " << c.valor;
        }
    }
}

TEST(uCalculo, SurchargeOrDiscountNeverBoth)
{
    const QString principalMsg = QStringLiteral("O valor principal deve ser maior que ZERO.");
    const QString discountMsg = QStringLiteral("O desconto não pode ser maior que o valor principal.");
    TCalcAcrescimoDesconto c;
    EXPECT_EQ(messageOf([&] { c.SetPercentualAcrescimo(cur("10")); }), principalMsg);
    EXPECT_EQ(messageOf([&] { c.SetValorDesconto(cur("1")); }), principalMsg);
    EXPECT_EQ(messageOf([&] { c.SetPrincipal(cur("0")); }), principalMsg);

    c.SetPrincipal(cur("100"));
    c.SetPercentualAcrescimo(cur("10"));
    EXPECT_EQ(c.ValorAcrescimo(), cur("10"));
    EXPECT_EQ(c.Montante(), cur("110"));
    c.SetValorDesconto(cur("5"));
    EXPECT_EQ(c.ValorAcrescimo(), Currency());
    EXPECT_EQ(c.PercentualAcrescimo(), Currency());
    EXPECT_EQ(c.PercentualDesconto(), cur("5"));
    EXPECT_EQ(c.Montante(), cur("95"));
    c.SetValorAcrescimo(cur("2.5"));
    EXPECT_EQ(c.ValorDesconto(), Currency());
    EXPECT_EQ(c.PercentualAcrescimo(), cur("2.5"));
    EXPECT_EQ(c.Montante(), cur("102.5"));

    // A discount above the principal is refused and nothing changes.
    EXPECT_EQ(messageOf([&] { c.SetPercentualDesconto(cur("120")); }), discountMsg);
    EXPECT_EQ(messageOf([&] { c.SetValorDesconto(cur("100.01")); }), discountMsg);
    EXPECT_EQ(messageOf([&] { c.SetValorAcrescimo(cur("-1")); }),
              QStringLiteral("O valor deve ser maior ou igual a que ZERO."));
    EXPECT_EQ(c.Montante(), cur("102.5"));
    c.SetValorDesconto(cur("100"));
    EXPECT_EQ(c.Montante(), Currency());
    EXPECT_EQ(messageOf([&] { c.SetPrincipal(cur("50")); }), discountMsg);
    EXPECT_EQ(c.Principal(), cur("100"));
}

TEST(uCalculo, ApportionsInProportion)
{
    struct Case
    {
        std::vector<Currency> values;
        int digits;
        const char *amount;
        std::vector<Currency> expected;
    };
    const Case cases[] = {
        // Remainder on the first of the largest.
        {curs({"1", "1", "1"}), -2, "10", curs({"4.34", "4.33", "4.33"})},
        {curs({"100", "300", "300"}), -2, "10", curs({"101.43", "304.28", "304.29"})},
        {curs({"100", "300", "300"}), -2, "-10", curs({"98.57", "295.72", "295.71"})},
        // Small amounts are still spread, not left whole on one value.
        {curs({"300", "700"}), -2, "1", curs({"300.3", "700.7"})},
        {curs({"10", "20"}), -2, "-30", curs({"0", "0"})},
        {curs({"1", "2"}), -4, "1", curs({"1.3333", "2.6667"})},
        {curs({"5", "5"}), -2, "0.125", curs({"5.06", "5.06"})}, // the amount is rounded first: 0.12
        // Once the shares pass the amount the others get none; the sum still holds.
        {curs({"1", "1", "1", "1", "1"}), -2, "0.03", curs({"1", "1.01", "1.01", "1.01", "1"})},
        // A rounded share or the remainder never takes a value below zero.
        {curs({"0.015", "0.015"}), -2, "-0.03", curs({"0", "0"})},
        {curs({"0.0149", "0.0149", "0.0002"}), -2, "-0.03", curs({"0", "0", "0"})},
    };
    for (const Case &c : cases) {
        std::vector<Currency> values = c.values;
        TRateamento r;
        r.SetQtdeDecimais(c.digits);
        Currency before;
        for (Currency &v : values) {
            r.AddValor(&v);
            before += v;
        }
        r.Ratear(cur(c.amount));
        Currency after;
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i], c.expected[i]) << c.amount << " item " << i << ": " << values[i].toSql().toStdString();
            EXPECT_GE(values[i], Currency()) << c.amount << " item " << i;
            after += values[i];
        }
        EXPECT_EQ(after, before + TCalculo::Arredondamento(cur(c.amount), c.digits)) << c.amount;
    }
}

TEST(uCalculo, RefusesWhatCannotBeApportioned)
{
    struct Case
    {
        std::vector<Currency> values;
        const char *amount;
        const char *message;
    };
    const Case cases[] = {
        {{}, "10", "Não há valores para ratear."},
        {curs({"0", "0"}), "10", "A soma dos valores a ratear é ZERO."},
        {curs({"-1", "2"}), "1", "Os valores a ratear não podem ser negativos."},
        {curs({"1", "2"}), "-3.01", "O desconto não pode ser maior que o total dos valores."},
    };
    for (const Case &c : cases) {
        std::vector<Currency> values = c.values;
        TRateamento r;
        for (Currency &v : values) {
            r.AddValor(&v);
        }
        EXPECT_EQ(messageOf([&] { r.Ratear(cur(c.amount)); }),
                  QStringLiteral("TRateamento.Ratear: \r") + QString::fromUtf8(c.message));
        EXPECT_EQ(values, c.values);
    }
    // Clear empties the set.
    Currency a = cur("1");
    TRateamento r;
    r.AddValor(&a);
    r.Clear();
    EXPECT_THROW(r.Ratear(cur("1")), Exception);
    EXPECT_EQ(a, cur("1"));
}

} // namespace Teste_uCalculo
