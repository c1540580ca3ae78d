// The ICMS code of a tax rule by CFOP or NCM in the forms rows may hold, and the code the CFOP,
// NCM and product screens must show for it: the code alone (as the rule screens write it) and
// the product's form with the origin digit in front both read as the CST where the regime writes
// CSTs (CRT 2 and 3); a CSOSN of the other regime is shown as not listed.
#pragma once

namespace CstIcmsRegraCasos {

struct Caso
{
    int crt;
    const char *gravado; // the rule's cstICMS
    const char *exibido; // the code the ICMS list shows, "" for none
};

// CRT 2 (Simples Nacional over its sub-limit) reads as CRT 3, CRT 4 (the MEI) as CRT 1: the
// authority takes a CSOSN only from CRT 1 and 4.
inline constexpr Caso Casos[] = {
    {3, "60", "60"},   {3, "060", "60"}, {3, "260", "60"},  {3, "00", "00"}, {3, "500", ""}, {3, "101", ""},
    {2, "60", "60"},   {2, "260", "60"}, {2, "00", "00"},   {2, "500", ""},  {2, "102", ""}, {1, "500", "500"},
    {1, "102", "102"}, {1, "60", ""},    {4, "102", "102"}, {4, "060", ""},
};

} // namespace CstIcmsRegraCasos
