#include "taxfiles/UBlocoH.h"

namespace UBlocoH {

const QStringList &TBlocoH::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("H"));
    return Linhas();
}

} // namespace UBlocoH
