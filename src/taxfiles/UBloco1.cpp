#include "taxfiles/UBloco1.h"

namespace UBloco1 {

const QStringList &TBloco1::GetStrings()
{
    EscreverBlocoVazio(QStringLiteral("1"));
    return Linhas();
}

} // namespace UBloco1
