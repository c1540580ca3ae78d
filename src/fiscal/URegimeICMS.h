// The ICMS code of an item as the company's tax regime keeps it. Under CRT 2 and 3 the item stores
// its origin digit followed by the two-digit CST ("000", "260"); under CRT 1 and 4 the three-digit
// CSOSN ("102"), the origin apart in `orig`. Every reader of `cstICMS` goes through here, so that
// "100" is origin 1 with CST 00 under CRT 3 and never a CSOSN.
#pragma once

#include <QString>

namespace RegimeICMS {

// True when the regime writes origin and CST: the authority takes a CSOSN only from CRT 1 (Simples
// Nacional) and CRT 4 (its MEI) and refuses it from any other (rejection 591 of the NF-e Manual de
// Orientação do Contribuinte; a CST from CRT 1 is rejection 590). CRT 2, a Simples Nacional
// company over its gross-revenue sub-limit, pays ICMS by the normal regime and so writes its CST.
bool UsaCST(int crt);

struct TCodigo
{
    bool Valido = false;
    bool CST = false; // a CST of the normal regime; false: a CSOSN
    int Origem = -1;  // 0 to 8
    QString Codigo;   // the two-digit CST or the three-digit CSOSN
    QString Erro;     // what is wrong, when not valid
    // The CST or the CSOSN as a number (the form the tax-field rules take); -1 when not valid.
    int Numero() const;
};

// Reads a stored code with the item's origin column. Under CRT 2 and 3 a three-character code
// carries its origin; a bare CST ("00", as the tax rules keep it) takes the origin from `orig`.
// Under CRT 2 a CSOSN stored before the regime wrote CSTs ("102"; "500" with an `orig` that is not
// its first digit) is recognised and refused with a message that asks for the CST. Under CRT 1
// and 4 a code of 100 or more is a CSOSN, one below 100 a CST as earlier notes kept it, and the
// origin is `orig`.
TCodigo Ler(int crt, const QString &cstICMS, const QString &orig);

// The CST or CSOSN of a stored code as a number, for the tax-field rules (CSTUsesField), whatever
// its origin; -1 when the code is none of the table.
int Numero(int crt, const QString &cstICMS);

// The form to store for the regime: CRT 2 and 3 the origin digit and the two-digit CST (from a bare or
// a composed code); otherwise the code as given. Empty when the code or the origin is not one of
// their tables (the caller keeps the item as it was and says so).
QString Compor(int crt, const QString &codigo, const QString &orig);

// "Item 3: ..." for an item whose code is not valid.
QString Mensagem(const QString &item, const TCodigo &c);

// The tables.
bool CSTValido(const QString &cst);
bool CSOSNValido(const QString &csosn);
bool OrigemValida(const QString &orig);

} // namespace RegimeICMS
