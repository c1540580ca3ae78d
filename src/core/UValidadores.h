// Yes-or-no checks of the Brazilian identifiers and codes that persons, the company, products
// and fiscal documents carry. None of them raises: anything that is not valid is false, and
// the caller words its own message.
#pragma once

#include <QString>

bool IsValidCNPJ(const QString &text);
bool IsValidCPF(const QString &text);
// `uf` is the two-letter state code; an empty registration is valid, as is "ISENTO".
bool IsValidIE(const QString &registration, const QString &uf);
bool IsValidEmail(const QString &text, bool emptyAllowed);
bool IsValidCEP(const QString &text);
bool IsValidSuframa(const QString &text);
// A GTIN-8, -12, -13 or -14 with its check digit, never the system's own barcodes ("9", the
// product's key in eleven digits, the check digit: "9000..."); ISSN and ISBN (977-979) are GTINs.
bool IsValidGTIN(const QString &text, bool emptyAllowed);
// A GTIN for cEAN and cEANTrib: one of IsValidGTIN outside GS1's restricted circulation (scale
// labels and in-store codes: GTIN-13 prefixes 20-29, 02 and 04; GTIN-8 prefixes 0 and 2), whose
// prefixes the authority refuses (NT 2021.003, rejection 882).
bool IsValidCEAN(const QString &text);
