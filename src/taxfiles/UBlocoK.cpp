#include "taxfiles/UBlocoK.h"

namespace UBlocoK {

const QStringList &TBlocoK::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("K"));
    return Linhas();
}

} // namespace UBlocoK
