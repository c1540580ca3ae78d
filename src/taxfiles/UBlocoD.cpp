#include "taxfiles/UBlocoD.h"

namespace UBlocoD {

const QStringList &TBlocoD::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("D"));
    return Linhas();
}

} // namespace UBlocoD
