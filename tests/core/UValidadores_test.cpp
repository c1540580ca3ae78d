#include "core/UValidadores.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace Teste_UValidadores {

namespace {

struct IECase
{
    const char *uf;
    const char *ie;
    int checkAt = -1; // position of a check digit in the text; -1 for the last character
};

// Valid registrations of every state. Most are the worked examples that the state tax offices
// publish with their check-digit rules; the ones marked "by hand" were built on paper for a branch
// the published example does not reach (the working is in the comment).
const IECase validIEs[] = {
    {"AC", "01.004.823/001-12"},
    {"AL", "240000048"},
    {"AL", "241401321"}, // any third digit: 98, times 10 is 980, remainder 1
    {"AP", "030123459"}, // first range: 5 is added to the sum
    {"AP", "030170011"}, // by hand, second range: 67 + 9 = 76, remainder 10, 11 - 10 = 1
    {"AP", "030170071"}, // by hand, second range: 79 + 9 = 88, remainder 0, 11 becomes 1
    {"AP", "031000002"}, // by hand, third range: 24 + 7 = 31, remainder 9, 11 - 9 = 2
    {"AM", "041559584"}, // by hand: 161, remainder 7, 11 - 7 = 4
    {"AM", "000000019"}, // by hand: a sum of 2 (below 11) gives 11 - 2 = 9
    {"BA", "123456-63"},
    {"BA", "612345-57"},
    {"BA", "1000003-06"},
    {"BA", "1234567-48"},
    {"BA", "1623456-51"},
    {"CE", "06000001-5"},
    {"DF", "07300001001-09"},
    {"ES", "99999999-0"},
    {"GO", "10.987.654-7"},
    {"GO", "101031051"}, // by hand: 45, remainder 1 inside 10103105..10119997 gives 1
    {"GO", "100000100"}, // by hand: 12, remainder 1 outside that range gives 0
    {"GO", "110944021"}, // the registration that takes either digit
    {"GO", "110944020"},
    {"MA", "12000038-5"},
    {"MT", "0013000001-9"},
    {"MT", "130000019"}, // the same number without its leading zeros
    {"MS", "283123451"}, // by hand: 153, remainder 10, 11 - 10 = 1
    {"MG", "062.307.904/0081"},
    {"PA", "15-999999-5"},
    {"PA", "750000023"}, // the newer prefixes 75 to 79, same check: 107, remainder 8, 11 - 8 = 3
    {"PA", "790000008"}, // by hand, the last newer prefix: 63 + 72 = 135, remainder 3, 11 - 3 = 8
    {"PB", "06000001-5"},
    {"PR", "123.45678-50"},
    {"PE", "0321418-40"},
    {"PE", "18.1.001.0000004-9"},
    {"PI", "012345679"},
    {"RJ", "99.999.99-3"},
    {"RN", "20.040.040-1"},
    {"RN", "20.0.040.040-0"},
    {"RS", "224/3658792"},
    {"RO", "0000000062521-3"},
    {"RO", "101.62521-3"},
    {"RR", "24006628-1"},
    {"SC", "251.040.852"},
    {"SP", "110.042.490.114"},
    {"SP", "P-01100424.3/002", 11}, // the last three digits carry no check
    {"SE", "27123456-3"},
    {"TO", "29.01.022783-6"},
    {"TO", "290227836"}, // by hand: the same number without the kind digits 01
};

TEST(UValidadores, IEOfEveryStateAcceptsItsExamples)
{
    for (const IECase &c : validIEs) {
        EXPECT_TRUE(IsValidIE(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf))) << c.uf << " " << c.ie;
    }
}

TEST(UValidadores, IEWithAnyOtherLastDigitIsRefused)
{
    for (const IECase &c : validIEs) {
        const QString ie = QString::fromLatin1(c.ie);
        if (QString::fromLatin1(c.ie).startsWith(QLatin1String("11094402"))) {
            continue; // both digits are right there
        }
        const int last = c.checkAt >= 0 ? c.checkAt : ie.size() - 1;
        for (int k = 1; k <= 9; ++k) {
            QString wrong = ie;
            wrong[last] = QChar('0' + (ie.at(last).unicode() - '0' + k) % 10);
            EXPECT_FALSE(IsValidIE(wrong, QString::fromLatin1(c.uf))) << c.uf << " " << wrong.toStdString();
        }
    }
}

TEST(UValidadores, EveryStateHasARule)
{
    const char *ufs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                         "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    for (const char *uf : ufs) {
        bool has = false;
        for (const IECase &c : validIEs) {
            has = has || QString::fromLatin1(c.uf) == QLatin1String(uf);
        }
        EXPECT_TRUE(has) << uf;
    }
}

TEST(UValidadores, IERefusesWrongShapes)
{
    const IECase cases[] = {
        {"AC", "0200482300112"}, // must begin with 01
        {"AL", "250000048"},     // must begin with 24
        {"AP", "040123459"},     // must begin with 03
        {"MA", "130000385"},     // must begin with 12
        {"PA", "160000000"},     // must begin with 15 or 75 to 79
        {"PA", "740000004"},     // 74 is no prefix, though the check digit fits
        {"PA", "800000005"},     // nor is 80
        {"RR", "250066281"},     // must begin with 24
        {"RN", "21040040 1"},    // must begin with 20
        {"TO", "29050227836"},   // 05 is no registration kind
        {"SP", "P1100424300"},   // rural producer with too few digits
        {"SP", "11004249011X"},  // a letter
        {"MG", "06230790400"},   // too short
        {"CE", "0600000150"},    // too long
        {"SP", "240000048"},     // an Alagoas number in São Paulo
        {"XX", "240000048"},     // no such state
        {"", "240000048"},       // no state
        {"AL", "ABCDEFGHI"},
    };
    for (const IECase &c : cases) {
        EXPECT_FALSE(IsValidIE(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf))) << c.uf << " " << c.ie;
    }
}

TEST(UValidadores, IEEmptyAndIsento)
{
    EXPECT_TRUE(IsValidIE(QString(), QStringLiteral("SP")));
    EXPECT_TRUE(IsValidIE(QStringLiteral("  "), QStringLiteral("ZZ")));
    EXPECT_TRUE(IsValidIE(QStringLiteral("ISENTO"), QStringLiteral("RJ")));
    EXPECT_TRUE(IsValidIE(QStringLiteral("isento"), QStringLiteral("ba")));
    EXPECT_TRUE(IsValidIE(QStringLiteral("240000048"), QStringLiteral("al"))); // state code in any case
}

TEST(UValidadores, CnpjAndCpf)
{
    struct Case
    {
        const char *text;
        bool cnpj;
        bool cpf;
    };
    const Case cases[] = {
        {"11.222.333/0001-81", true, false},
        {"11222333000181", true, false},
        {"11.222.333/0001-82", false, false},
        {"00.000.000/0000-00", false, false}, // repeated digits pass the arithmetic but are no number
        {"529.982.247-25", false, true},
        {"52998224725", false, true},
        {"529.982.247-24", false, false},
        {"111.111.111-11", false, false},
        {"", false, false},
        {"5299822472A", false, false},
        {"1122233300018", false, false},
        // Alphanumeric CNPJ: letters in the first twelve positions, valued as their ASCII code less 48.
        {"12ABC34501DE35", true, false},
        {"12.ABC.345/01DE-35", true, false},
        {"12abc34501de35", true, false},
        {"12ABC34501DE36", false, false},
        {"12ABC34501DE3A", false, false}, // the check digits stay digits
        {"12ABC3450!DE35", false, false},
        {"AAAAAAAAAAAA00", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidCNPJ(QString::fromLatin1(c.text)), c.cnpj) << c.text;
        EXPECT_EQ(IsValidCPF(QString::fromLatin1(c.text)), c.cpf) << c.text;
    }
}

TEST(UValidadores, Email)
{
    struct Case
    {
        const char *text;
        bool emptyAllowed;
        bool expected;
    };
    const Case cases[] = {
        {"fulano@petshop.com.br", false, true},
        {"fulano.de.tal+nfe@empresa-x.com", false, true},
        {"", true, true},
        {"", false, false},
        {"fulano", false, false},
        {"fulano@petshop", false, false},
        {"fulano@@petshop.com", false, false},
        {"fu lano@petshop.com", false, false},
        {".fulano@petshop.com", false, false},
        {"fulano..tal@petshop.com", false, false},
        {"fulano@petshop..com", false, false},
        {"fulano@-petshop.com", false, false},
        {"@petshop.com", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidEmail(QString::fromLatin1(c.text), c.emptyAllowed), c.expected) << c.text;
    }
}

TEST(UValidadores, CepAndSuframa)
{
    EXPECT_TRUE(IsValidCEP(QStringLiteral("01310-100")));
    EXPECT_TRUE(IsValidCEP(QStringLiteral("88015600")));
    EXPECT_FALSE(IsValidCEP(QString()));
    EXPECT_FALSE(IsValidCEP(QStringLiteral("00000-000")));
    EXPECT_FALSE(IsValidCEP(QStringLiteral("1310100")));
    EXPECT_FALSE(IsValidCEP(QStringLiteral("01310-10A")));

    // 1*9+2*8+3*7+4*6+5*5+6*4+7*3+8*2 = 156, remainder 2, 11 - 2 = 9.
    EXPECT_TRUE(IsValidSuframa(QStringLiteral("123456789")));
    EXPECT_FALSE(IsValidSuframa(QStringLiteral("123456788")));
    // Eight digits stand for nine with a leading zero: 1*8 = 8, remainder 8, 11 - 8 = 3.
    EXPECT_TRUE(IsValidSuframa(QStringLiteral("10000003")));
    EXPECT_FALSE(IsValidSuframa(QStringLiteral("001000003"))); // no registration begins with 00
    EXPECT_FALSE(IsValidSuframa(QStringLiteral("1234567890")));
    EXPECT_TRUE(IsValidSuframa(QString()));
}

TEST(UValidadores, Gtin)
{
    struct Case
    {
        const char *text;
        bool emptyAllowed;
        bool expected;
    };
    const Case cases[] = {
        {"7891000315507", false, true},                             // EAN-13
        {"7891000315508", false, false}, {"96385074", false, true}, // EAN-8 beginning with 9: not one of ours
        {"036000291452", false, true},                              // UPC-A
        {"900000000126", false, true},                              // 12 characters beginning with 9 go to the check
        {"17891000315504", false, true},                            // GTIN-14
        {"9000000001237", false, false},                            // our own code, although its check digit is right
        {"9000000001230", false, false}, {"9ABCDEFGHIJKL", false, false}, {"", true, true}, {"", false, false},
        {"SEM GTIN", false, false},      {"78910003155", false, false},
        // ISSN, ISBN and other GS1 prefixes beginning with 9 are GTINs; only the shape of our own
        // codes ("9", the key in eleven digits) is not.
        {"9771234567003", false, true}, // ISSN
        {"9788535902778", false, true}, // ISBN
        {"9790000000124", false, true}, // ISMN
        {"9301234567897", false, true}, // GS1 Australia
        {" 9788535902778 ", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidGTIN(QString::fromLatin1(c.text), c.emptyAllowed), c.expected) << c.text;
    }
}

// What goes in cEAN: a GTIN of a trade item; GS1's restricted circulation numbers (scale labels,
// in-store codes) carry no prefix of the GS1 table the authority checks (NT 2021.003, 882).
TEST(UValidadores, GtinForTheNote)
{
    struct Case
    {
        const char *text;
        bool gtin, cean;
    };
    const Case cases[] = {
        {"7891000315507", true, true},   {"9788535902778", true, true},   {"9771234567003", true, true},
        {"036000291452", true, true},    {"96385074", true, true},        {"17891000315504", true, true},
        {"2000012345678", true, false},  {"2991234567897", true, false},  {"0212345678909", true, false},
        {"0412345678903", true, false},  {"212345678909", true, false},   {"412345678903", true, false},
        {"01234565", true, false},       {"21234569", true, false},       {"12000012345675", true, false},
        {"9000000001237", false, false}, {"7891000315508", false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidGTIN(QString::fromLatin1(c.text), false), c.gtin) << c.text;
        EXPECT_EQ(IsValidCEAN(QString::fromLatin1(c.text)), c.cean) << c.text;
    }
}

// Nothing a user can type makes a validator raise or crash.
TEST(UValidadores, RandomTextNeverRaises)
{
    QRandomGenerator rng(20240611);
    const QString alphabet = QStringLiteral("0123456789./-@ PpXxáÉ[]\t\r\n%");
    const QString ufs[] = {QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("BA"), QStringLiteral("GO"),
                           QStringLiteral("AP"), QStringLiteral("TO"), QStringLiteral("RO"), QStringLiteral("PE"),
                           QStringLiteral("RN"), QStringLiteral("MT"), QStringLiteral("??"), QString()};
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int len = rng.bounded(20);
        for (int j = 0; j < len; ++j) {
            s.append(rng.bounded(3) == 0 ? QChar(rng.bounded(1, 0xD7FF)) : alphabet.at(rng.bounded(alphabet.size())));
        }
        EXPECT_NO_THROW({
            IsValidCNPJ(s);
            IsValidCPF(s);
            for (const QString &uf : ufs) {
                IsValidIE(s, uf);
            }
            IsValidEmail(s, i % 2);
            IsValidCEP(s);
            IsValidSuframa(s);
            IsValidGTIN(s, i % 2);
            IsValidCEAN(s);
        });
    }
}

} // namespace

} // namespace Teste_UValidadores
