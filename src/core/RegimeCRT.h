// Which form the company's tax regime code (CRT) gives the ICMS code of a product, a tax rule or
// a note item, and the tables of those codes. One rule for every folder: the registries' lists and
// product record, the note builder and the reports all ask here.
#pragma once

#include <QString>

namespace RegimeCRT {

// True when the regime writes origin and CST: the authority takes a CSOSN only from CRT 1 (Simples
// Nacional) and CRT 4 (its MEI) and refuses it from any other (rejection 591 of the NF-e Manual de
// Orientação do Contribuinte; a CST from CRT 1 is rejection 590). CRT 2, a Simples Nacional
// company over its gross-revenue sub-limit, pays ICMS by the normal regime and so writes its CST.
bool UsaCST(int crt);

// Table B of the CST (Ajuste SINIEF 07/05): "00" to "90".
bool CSTValido(const QString &cst);
// The CSOSN table of the Simples Nacional: "101" to "900".
bool CSOSNValido(const QString &csosn);
// Table A of the CST: origins 0 to 8, one digit.
bool OrigemValida(const QString &orig);

// Under CRT 2, whether a stored three-digit code is a CSOSN kept from before the regime wrote CSTs
// rather than origin and CST of the item: a code of the CSOSN table whose last two digits are no
// CST, whose first is no origin, or whose first differs from the item's origin (`orig`, when
// known: "500" beside origin 0). False under any other CRT.
bool CSOSNForaDoRegime(int crt, const QString &cstICMS, const QString &orig);

} // namespace RegimeCRT
