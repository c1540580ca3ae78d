// Check digits and codes: EAN-13 and modulo-11 digits, the boleto bank of a bank number and
// which tax fields a tax status code uses.
#pragma once

#include <QString>
#include <QtGlobal>

QString EAN13CheckDigit(const QString &digits); // raises EConvertError on a non-digit
QString Modulo11Digit(const QString &digits, int highestWeight, const QString &fallback);
bool IsEven(qint64 value);

enum TTipoCobranca {
    cobNenhum,
    cobBancoDoBrasil,
    cobBancoDoNordeste,
    cobSantander,
    cobCaixaSicob,
    cobCaixaEconomica,
    cobBradesco,
    cobItau,
    cobHSBC,
    cobSicred,
};

// `savingsKind` 0 or 1 tells the two forms of the savings bank (104) apart.
TTipoCobranca BankCodeToBoletoBank(const QString &bankNumber, int savingsKind);
// Whether a tax field (0-8 ICMS and ICMS-ST, 18-20 IPI, 21-28 PIS and COFINS) applies to a
// tax status code; `direction` "E" for entries, `ownDocument` when the company issues the entry note.
bool CSTUsesField(int cst, int fieldIndex, const QString &direction, bool ownDocument);
