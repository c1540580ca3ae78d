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
// The system's own barcodes (13 characters beginning with "9") are never GTINs.
bool IsValidGTIN(const QString &text, bool emptyAllowed);
