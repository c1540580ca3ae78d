#include "taxfiles/UBlocoE.h"

namespace UBlocoE {

const QStringList &TBlocoE::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("E"));
    return Linhas();
}

} // namespace UBlocoE
