#include "core/CodeHelpers.h"

#include "core/Exception.h"
#include "core/NumberText.h"

#include <initializer_list>

namespace {

[[noreturn]] void CodeHelpers_NotInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
}

bool CodeHelpers_IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool CodeHelpers_In(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

bool CodeHelpers_Between(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

QString EAN13CheckDigit(const QString &digits)
{
    if (digits.size() < 12) {
        CodeHelpers_NotInteger(digits);
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!CodeHelpers_IsDigit(digits[i])) {
            CodeHelpers_NotInteger(QString(digits[i]));
        }
        const int d = digits[i].unicode() - '0';
        sum += (i % 2 == 0) ? d : d * 3;
    }
    return QString::number((10 - sum % 10) % 10);
}

QString Modulo11Digit(const QString &digits, int highestWeight, const QString &fallback)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (!CodeHelpers_IsDigit(digits[i])) {
            CodeHelpers_NotInteger(QString(digits[i]));
        }
        sum += (digits[i].unicode() - '0') * weight;
        weight = weight >= highestWeight ? 2 : weight + 1;
    }
    const int digit = 11 - sum % 11;
    return digit >= 10 ? fallback : QString::number(digit);
}

bool IsEven(qint64 value)
{
    return value % 2 == 0;
}

TTipoCobranca BankCodeToBoletoBank(const QString &bankNumber, int savingsKind)
{
    switch (TextToIntegerDef(bankNumber)) {
    case 1:
        return cobBancoDoBrasil;
    case 4:
        return cobBancoDoNordeste;
    case 33:
        return cobSantander;
    case 104:
        return savingsKind == 0 ? cobCaixaSicob : savingsKind == 1 ? cobCaixaEconomica : cobNenhum;
    case 237:
        return cobBradesco;
    case 341:
        return cobItau;
    case 399:
        return cobHSBC;
    case 748:
        return cobSicred;
    default:
        return cobNenhum;
    }
}

bool CSTUsesField(int cst, int fieldIndex, const QString &direction, bool ownDocument)
{
    const bool entry = direction == QLatin1String("E");
    if (fieldIndex >= 0 && fieldIndex <= 1) {
        if (!entry) {
            return CodeHelpers_In(cst, {0, 10, 20, 70, 900});
        }
        return ownDocument ? CodeHelpers_In(cst, {0, 10, 20, 70, 90, 900})
                           : CodeHelpers_In(cst, {0, 10, 20, 40, 41, 50, 70, 90, 101, 201, 500, 900});
    }
    if (fieldIndex >= 2 && fieldIndex <= 3) {
        if (!entry) {
            return CodeHelpers_In(cst, {0, 10, 20, 70, 900});
        }
        return ownDocument ? CodeHelpers_In(cst, {0, 10, 20, 70, 90, 101, 900})
                           : CodeHelpers_In(cst, {0, 10, 20, 40, 41, 50, 70, 90, 101, 201, 500, 900});
    }
    if (fieldIndex >= 4 && fieldIndex <= 8) {
        if (!entry) {
            return CodeHelpers_In(cst, {10, 30, 70, 201, 202, 203, 900});
        }
        return ownDocument ? CodeHelpers_In(cst, {10, 30, 70, 90, 201, 202, 203, 900})
                           : CodeHelpers_In(cst, {10, 30, 40, 41, 50, 60, 70, 90, 201, 202, 203, 300, 400, 500, 900});
    }
    // The poverty fund (FCP) fields follow the ICMS groups of NF-e layout 4.00 that carry them,
    // whatever the direction (leiauteNFe_v4.00, PL_010): the fund on the ICMS itself in ICMS00
    // (its base being the ICMS base), 10, 20, 51, 70 and 90; on the substitution in ICMS10, 30,
    // 70, 90 and ICMSSN201, 202/203 and 900; the one retained earlier in ICMS60 and ICMSSN500.
    if (fieldIndex >= 9 && fieldIndex <= 11) {
        return CodeHelpers_In(cst, {0, 10, 20, 51, 70, 90});
    }
    if (fieldIndex >= 12 && fieldIndex <= 14) {
        return CodeHelpers_In(cst, {10, 30, 70, 90, 201, 202, 203, 900});
    }
    if (fieldIndex >= 15 && fieldIndex <= 17) {
        return CodeHelpers_In(cst, {60, 500});
    }
    if (fieldIndex >= 18 && fieldIndex <= 20) {
        return ownDocument ? CodeHelpers_In(cst, {0, 49, 50, 99})
                           : CodeHelpers_Between(cst, 0, 5) || CodeHelpers_Between(cst, 49, 55) || cst == 99;
    }
    if ((fieldIndex >= 21 && fieldIndex <= 23) || (fieldIndex >= 25 && fieldIndex <= 27)) {
        return CodeHelpers_In(cst, {1, 2, 98, 99}) || CodeHelpers_Between(cst, 49, 56) ||
               CodeHelpers_Between(cst, 60, 67) || CodeHelpers_Between(cst, 70, 75);
    }
    if (fieldIndex == 24 || fieldIndex == 28) {
        return CodeHelpers_Between(cst, 2, 9);
    }
    return false;
}
