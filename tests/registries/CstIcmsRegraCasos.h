// The ICMS code of a tax rule by CFOP or NCM in the forms rows may hold, and the code the CFOP,
// NCM and product screens must show for it: the code alone (as the rule screens write it) and
// the product's form with the origin digit in front both read as the CST under the normal
// regime; a CSOSN of the other regime is shown as not listed.
#pragma once

namespace CstIcmsRegraCasos {

struct Caso
{
    int crt;
    const char *gravado; // the rule's cstICMS
    const char *exibido; // the code the ICMS list shows, "" for none
};

inline constexpr Caso Casos[] = {
    {3, "60", "60"},  {3, "060", "60"}, {3, "260", "60"}, {3, "00", "00"},   {3, "500", ""},
    {3, "101", ""},   {1, "500", "500"}, {1, "102", "102"}, {1, "60", ""},
};

} // namespace CstIcmsRegraCasos
