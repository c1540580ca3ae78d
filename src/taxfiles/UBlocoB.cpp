/*
 * Writes the block's opening and closing lines with no data.
 */
#include "taxfiles/UBlocoB.h"

namespace UBlocoB {

const QStringList &TBlocoB::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("B"));
    return Linhas();
}

} // namespace UBlocoB
