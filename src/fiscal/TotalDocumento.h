// The total a fiscal document declares, as an SQL expression over a `movimentacao` row: what the
// tax files and the reports show as the note's value. An NF-e or NFC-e always carries its ICMS
// ST and FCP ST in vNF (layout 4.00, group W02: vNF sums vST and vFCPST, rejection 610 refuses
// any other), while a note saved with "Somar ICMS ST ao Total" on "NÃO" keeps them out of its
// stored `totalLiquido`; any other document's total is the stored one.
#pragma once

#include <QString>

namespace TotalDocumento {

// The expression over the alias of `movimentacao` given ("m"); never NULL.
QString Sql(const QString &alias);

} // namespace TotalDocumento
