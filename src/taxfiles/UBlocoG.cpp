#include "taxfiles/UBlocoG.h"

namespace UBlocoG {

const QStringList &TBlocoG::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("G"));
    return Linhas();
}

} // namespace UBlocoG
