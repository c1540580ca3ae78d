#include "core/UValidadores.h"

#include <QRegularExpression>
#include <QStringList>
#include <initializer_list>

namespace {

// Removes the punctuation people type in documents (dots, hyphens, slashes, blanks).
QString UValidadores_StripPunctuation(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && !c.isSpace()) {
            out.append(c);
        }
    }
    return out;
}

bool UValidadores_AllDigits(const QString &s)
{
    if (s.isEmpty()) {
        return false;
    }
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

int UValidadores_Digit(const QString &s, int i)
{
    return s.at(i).unicode() - '0';
}

// Sum of the digits starting at `from`, each multiplied by the weight in the same position.
int UValidadores_WeightedSum(const QString &s, int from, std::initializer_list<int> weights)
{
    int sum = 0;
    int i = from;
    for (const int w : weights) {
        sum += UValidadores_Digit(s, i++) * w;
    }
    return sum;
}

// The most common module-11 check digit: 11 less the remainder, 0 when that gives 10 or 11.
int UValidadores_Mod11(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool UValidadores_SameDigits(const QString &s)
{
    for (const QChar c : s) {
        if (c != s.at(0)) {
            return false;
        }
    }
    return true;
}

// ---- state registrations: one function per published rule; `d` holds digits only -------------

// AC and DF: 13 digits with a fixed prefix and two check digits.
bool UValidadores_IEThirteen(const QString &d, const char *prefix)
{
    if (d.size() != 13 || !d.startsWith(QLatin1String(prefix))) {
        return false;
    }
    const int d1 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return UValidadores_Digit(d, 11) == d1 && UValidadores_Digit(d, 12) == d2;
}

// AL and RN: ten times the sum, remainder by 11, 10 counts as 0.
int UValidadores_IETimes10Mod11(int sum)
{
    const int r = (sum * 10) % 11;
    return r == 10 ? 0 : r;
}

bool UValidadores_IEAL(const QString &d)
{
    // The third digit once named a kind of company; the state no longer restricts it.
    if (d.size() != 9 || !d.startsWith(QLatin1String("24"))) {
        return false;
    }
    return UValidadores_Digit(d, 8) ==
           UValidadores_IETimes10Mod11(UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool UValidadores_IEAP(const QString &d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("03"))) {
        return false;
    }
    // The range of the number decides the added constant and the digit that replaces 11.
    const long long number = d.left(8).toLongLong();
    int p = 0;
    int dd = 0;
    if (number >= 3000001 && number <= 3017000) {
        p = 5;
    } else if (number >= 3017001 && number <= 3019022) {
        p = 9;
        dd = 1;
    }
    const int sum = p + UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2});
    int dv = 11 - sum % 11;
    if (dv == 10) {
        dv = 0;
    } else if (dv == 11) {
        dv = dd;
    }
    return UValidadores_Digit(d, 8) == dv;
}

bool UValidadores_IEAM(const QString &d)
{
    if (d.size() != 9) {
        return false;
    }
    const int sum = UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2});
    const int dv = sum < 11 ? 11 - sum : UValidadores_Mod11(sum);
    return UValidadores_Digit(d, 8) == dv;
}

bool UValidadores_IEBA(const QString &d)
{
    if (d.size() != 8 && d.size() != 9) {
        return false;
    }
    // The digit that chooses the module is the first of 8-digit numbers and the second of 9-digit ones.
    const int n = d.size() - 2; // digits before the two check digits
    const QChar selector = d.size() == 8 ? d.at(0) : d.at(1);
    const bool mod10 = QStringLiteral("0123458").contains(selector);
    auto check = [mod10](int sum) {
        if (mod10) {
            const int r = sum % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return UValidadores_Mod11(sum);
    };
    // The second check digit comes first and takes part in the first.
    int sum2 = 0;
    for (int i = 0; i < n; ++i) {
        sum2 += UValidadores_Digit(d, i) * (n + 1 - i);
    }
    const int d2 = check(sum2);
    int sum1 = 0;
    for (int i = 0; i < n; ++i) {
        sum1 += UValidadores_Digit(d, i) * (n + 2 - i);
    }
    sum1 += d2 * 2;
    const int d1 = check(sum1);
    return UValidadores_Digit(d, n) == d1 && UValidadores_Digit(d, n + 1) == d2;
}

// CE, ES, MA, PA, PB, PI, SC, SE and the 9-digit forms of MS and TO: weights 9 to 2, common module 11.
bool UValidadores_IENine(const QString &d, const char *prefixes = nullptr)
{
    if (d.size() != 9) {
        return false;
    }
    if (prefixes) {
        bool ok = false;
        for (const QString &p : QString::fromLatin1(prefixes).split(QLatin1Char(','))) {
            ok = ok || d.startsWith(p);
        }
        if (!ok) {
            return false;
        }
    }
    return UValidadores_Digit(d, 8) == UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool UValidadores_IEGO(const QString &d)
{
    if (d.size() != 9) {
        return false;
    }
    const QString prefix = d.left(2);
    const int pre = prefix.toInt();
    if (!(pre == 10 || pre == 11 || pre == 15 || (pre >= 20 && pre <= 29))) {
        return false;
    }
    const int dv = UValidadores_Digit(d, 8);
    // The one registration whose check digit may be 0 or 1.
    if (d.left(8) == QLatin1String("11094402")) {
        return dv == 0 || dv == 1;
    }
    const int r = UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int expected = 11 - r;
    if (r == 0) {
        expected = 0;
    } else if (r == 1) {
        const long long number = d.left(8).toLongLong();
        expected = (number >= 10103105 && number <= 10119997) ? 1 : 0;
    }
    return dv == expected;
}

bool UValidadores_IEMT(QString d)
{
    if (d.size() > 11) {
        return false;
    }
    d = d.rightJustified(11, QLatin1Char('0'));
    return UValidadores_Digit(d, 10) ==
           UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool UValidadores_IEMG(const QString &d)
{
    if (d.size() != 13) {
        return false;
    }
    // First digit: a zero goes in after the municipality, digits weighted 1, 2, 1, 2 ... and the
    // digits of the products summed; the check digit completes the next ten.
    const QString worked = d.left(3) + QLatin1Char('0') + d.mid(3, 8);
    int sum = 0;
    for (int i = 0; i < worked.size(); ++i) {
        const int product = UValidadores_Digit(worked, i) * (i % 2 == 0 ? 1 : 2);
        sum += product / 10 + product % 10;
    }
    const int d1 = (10 - sum % 10) % 10;
    const int d2 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return UValidadores_Digit(d, 11) == d1 && UValidadores_Digit(d, 12) == d2;
}

bool UValidadores_IEPR(const QString &d)
{
    if (d.size() != 10) {
        return false;
    }
    const int d1 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int d2 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {4, 3, 2, 7, 6, 5, 4, 3}) + d1 * 2);
    return UValidadores_Digit(d, 8) == d1 && UValidadores_Digit(d, 9) == d2;
}

// RO and the older PE form: 11 less the remainder, less 10 again when that gives 10 or 11.
int UValidadores_IEMod11Minus10(int sum)
{
    const int dv = 11 - sum % 11;
    return dv >= 10 ? dv - 10 : dv;
}

bool UValidadores_IEPE(const QString &d)
{
    if (d.size() == 9) {
        const int d1 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {8, 7, 6, 5, 4, 3, 2}));
        const int d2 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        return UValidadores_Digit(d, 7) == d1 && UValidadores_Digit(d, 8) == d2;
    }
    if (d.size() == 14) {
        return UValidadores_Digit(d, 13) ==
               UValidadores_IEMod11Minus10(UValidadores_WeightedSum(d, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}));
    }
    return false;
}

bool UValidadores_IERN(const QString &d)
{
    if (!d.startsWith(QLatin1String("20"))) {
        return false;
    }
    if (d.size() == 9) {
        return UValidadores_Digit(d, 8) ==
               UValidadores_IETimes10Mod11(UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
    }
    if (d.size() == 10) {
        return UValidadores_Digit(d, 9) ==
               UValidadores_IETimes10Mod11(UValidadores_WeightedSum(d, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    }
    return false;
}

bool UValidadores_IERJ(const QString &d)
{
    if (d.size() != 8) {
        return false;
    }
    return UValidadores_Digit(d, 7) == UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {2, 7, 6, 5, 4, 3, 2}));
}

bool UValidadores_IERS(const QString &d)
{
    if (d.size() != 10) {
        return false;
    }
    return UValidadores_Digit(d, 9) == UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool UValidadores_IERO(const QString &d)
{
    if (d.size() == 14) {
        return UValidadores_Digit(d, 13) ==
               UValidadores_IEMod11Minus10(UValidadores_WeightedSum(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    }
    if (d.size() == 9) {
        // Older form: the municipality (first three digits) takes no part.
        return UValidadores_Digit(d, 8) == UValidadores_IEMod11Minus10(UValidadores_WeightedSum(d, 3, {6, 5, 4, 3, 2}));
    }
    return false;
}

bool UValidadores_IERR(const QString &d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("24"))) {
        return false;
    }
    return UValidadores_Digit(d, 8) == UValidadores_WeightedSum(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool UValidadores_IESP(const QString &text)
{
    if (text.startsWith(QLatin1Char('P'))) {
        // Rural producer: "P", 12 digits, the check digit in the ninth digit over the first eight.
        const QString d = text.mid(1);
        if (d.size() != 12 || !UValidadores_AllDigits(d)) {
            return false;
        }
        return UValidadores_Digit(d, 8) == UValidadores_WeightedSum(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    }
    if (text.size() != 12 || !UValidadores_AllDigits(text)) {
        return false;
    }
    const int d1 = UValidadores_WeightedSum(text, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    const int d2 = UValidadores_WeightedSum(text, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return UValidadores_Digit(text, 8) == d1 && UValidadores_Digit(text, 11) == d2;
}

bool UValidadores_IETO(const QString &d)
{
    if (d.size() == 9) {
        return UValidadores_IENine(d);
    }
    if (d.size() == 11) {
        // Third and fourth digits are the kind of registration and take no part in the sum.
        const QString kind = d.mid(2, 2);
        if (kind != QLatin1String("01") && kind != QLatin1String("02") && kind != QLatin1String("03") &&
            kind != QLatin1String("99")) {
            return false;
        }
        const QString worked = d.left(2) + d.mid(4);
        return UValidadores_IENine(worked);
    }
    return false;
}

bool UValidadores_CheckIE(const QString &registration, const QString &uf)
{
    const QString text = UValidadores_StripPunctuation(registration.trimmed().toUpper());
    if (uf == QLatin1String("SP")) {
        return UValidadores_IESP(text);
    }
    if (!UValidadores_AllDigits(text)) {
        return false;
    }
    const QString &d = text;
    if (uf == QLatin1String("AC"))
        return UValidadores_IEThirteen(d, "01");
    if (uf == QLatin1String("AL"))
        return UValidadores_IEAL(d);
    if (uf == QLatin1String("AP"))
        return UValidadores_IEAP(d);
    if (uf == QLatin1String("AM"))
        return UValidadores_IEAM(d);
    if (uf == QLatin1String("BA"))
        return UValidadores_IEBA(d);
    if (uf == QLatin1String("CE"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("DF"))
        return UValidadores_IEThirteen(d, "07");
    if (uf == QLatin1String("ES"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("GO"))
        return UValidadores_IEGO(d);
    if (uf == QLatin1String("MA"))
        return UValidadores_IENine(d, "12");
    if (uf == QLatin1String("MT"))
        return UValidadores_IEMT(d);
    if (uf == QLatin1String("MS"))
        return UValidadores_IENine(d, "28,50");
    if (uf == QLatin1String("MG"))
        return UValidadores_IEMG(d);
    if (uf == QLatin1String("PA"))
        return UValidadores_IENine(d, "15,75,76,77,78,79"); // 75 to 79 issued since October 2024
    if (uf == QLatin1String("PB"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("PR"))
        return UValidadores_IEPR(d);
    if (uf == QLatin1String("PE"))
        return UValidadores_IEPE(d);
    if (uf == QLatin1String("PI"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("RJ"))
        return UValidadores_IERJ(d);
    if (uf == QLatin1String("RN"))
        return UValidadores_IERN(d);
    if (uf == QLatin1String("RS"))
        return UValidadores_IERS(d);
    if (uf == QLatin1String("RO"))
        return UValidadores_IERO(d);
    if (uf == QLatin1String("RR"))
        return UValidadores_IERR(d);
    if (uf == QLatin1String("SC"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("SE"))
        return UValidadores_IENine(d);
    if (uf == QLatin1String("TO"))
        return UValidadores_IETO(d);
    return false; // not a state code
}

const QStringList &UValidadores_UFs()
{
    static const QStringList ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO")};
    return ufs;
}

int UValidadores_Ean(const QString &d)
{
    // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
    int sum = 0;
    const int n = d.size() - 1;
    for (int i = 0; i < n; ++i) {
        sum += UValidadores_Digit(d, n - 1 - i) * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

// A number of the GS1 ranges of restricted circulation (GS1 General Specifications, restricted
// circulation numbers: GTIN-13 prefixes 20 to 29, and 02 and 04 as a GTIN-12's number systems 2
// and 4; GTIN-8 prefixes 0 and 2; the same inside a GTIN-14): scale labels and in-store codes,
// which identify no trade item and carry no prefix of the GS1 table the authority checks cEAN
// against (NT 2021.003, rejection 882 "GTIN (cEAN) com prefixo inválido").
bool UValidadores_CirculacaoRestrita(const QString &d)
{
    const auto prefixo = [](const QString &g13) {
        return g13.at(0) == QLatin1Char('2') || g13.startsWith(QLatin1String("02")) ||
               g13.startsWith(QLatin1String("04"));
    };
    switch (d.size()) {
    case 8:
        return d.at(0) == QLatin1Char('0') || d.at(0) == QLatin1Char('2');
    case 12:
        return prefixo(QLatin1Char('0') + d);
    case 13:
        return prefixo(d);
    default:
        return prefixo(d.mid(1));
    }
}

// The code the product record makes for a product without one: "9", the product's key in
// eleven digits and the EAN-13 digit, so "9000" for every key below 100 million. Told by that
// shape, not by the first digit alone: ISSN (977), ISBN (978, 979) and the other GS1 prefixes
// beginning with 9 are real GTINs.
bool UValidadores_CodigoProprio(const QString &d)
{
    return d.size() == 13 && d.startsWith(QLatin1String("9000"));
}

} // namespace

bool IsValidCNPJ(const QString &text)
{
    try {
        // The alphanumeric CNPJ has capital letters or digits in its first twelve positions, each
        // valued as its ASCII code less 48 in the same weighted sums; the check digits stay digits.
        const QString d = UValidadores_StripPunctuation(text).toUpper();
        if (d.size() != 14 || !UValidadores_AllDigits(d.right(2))) {
            return false;
        }
        for (int i = 0; i < 12; ++i) {
            const QChar c = d.at(i);
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
                !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
                return false;
            }
        }
        if (UValidadores_AllDigits(d) && UValidadores_SameDigits(d)) {
            return false;
        }
        const int d1 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
        const int d2 =
            UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        return UValidadores_Digit(d, 12) == d1 && UValidadores_Digit(d, 13) == d2;
    } catch (...) {
        return false;
    }
}

bool IsValidCPF(const QString &text)
{
    try {
        const QString d = UValidadores_StripPunctuation(text);
        if (d.size() != 11 || !UValidadores_AllDigits(d) || UValidadores_SameDigits(d)) {
            return false;
        }
        const int d1 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
        const int d2 = UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        return UValidadores_Digit(d, 9) == d1 && UValidadores_Digit(d, 10) == d2;
    } catch (...) {
        return false;
    }
}

bool IsValidIE(const QString &registration, const QString &uf)
{
    try {
        if (registration.trimmed().isEmpty()) {
            return true;
        }
        const QString state = uf.trimmed().toUpper();
        if (!UValidadores_UFs().contains(state)) {
            return false;
        }
        if (registration.trimmed().toUpper() == QLatin1String("ISENTO")) {
            return true;
        }
        return UValidadores_CheckIE(registration, state);
    } catch (...) {
        return false;
    }
}

bool IsValidEmail(const QString &text, bool emptyAllowed)
{
    try {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            return emptyAllowed;
        }
        // One local part of the usual characters, without leading, trailing or doubled dots, and a
        // domain of at least two labels whose last one is made of letters.
        static const QRegularExpression re(
            QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                           "@([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z]{2,}$"));
        return re.match(t).hasMatch();
    } catch (...) {
        return false;
    }
}

bool IsValidCEP(const QString &text)
{
    try {
        const QString d = UValidadores_StripPunctuation(text);
        // Postal codes run from 01000-000 upwards.
        return d.size() == 8 && UValidadores_AllDigits(d) && d.toInt() >= 1000000;
    } catch (...) {
        return false;
    }
}

bool IsValidSuframa(const QString &text)
{
    try {
        QString d = UValidadores_StripPunctuation(text);
        if (d.isEmpty()) {
            return true;
        }
        if (!UValidadores_AllDigits(d) || d.size() < 8 || d.size() > 9) {
            return false;
        }
        d = d.rightJustified(9, QLatin1Char('0'));
        if (d.startsWith(QLatin1String("00"))) {
            return false;
        }
        return UValidadores_Digit(d, 8) == UValidadores_Mod11(UValidadores_WeightedSum(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
    } catch (...) {
        return false;
    }
}

bool IsValidGTIN(const QString &text, bool emptyAllowed)
{
    try {
        const QString d = text.trimmed();
        if (d.isEmpty()) {
            return emptyAllowed;
        }
        if (!UValidadores_AllDigits(d) || (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14)) {
            return false;
        }
        if (UValidadores_CodigoProprio(d)) {
            return false;
        }
        return UValidadores_Digit(d, d.size() - 1) == UValidadores_Ean(d);
    } catch (...) {
        return false;
    }
}

bool IsValidCEAN(const QString &text)
{
    try {
        return IsValidGTIN(text, false) && !UValidadores_CirculacaoRestrita(text.trimmed());
    } catch (...) {
        return false;
    }
}
