#include "taxfiles/UBlocoC.h"

namespace UBlocoC {

TBlocoC::TBlocoC(TConexao *conector) : TBaseEFD(conector) {}

const QStringList &TBlocoC::GetStrings()
{
    // Each run collects its own totals: nothing of an earlier run reaches block E.
    LstC190.Clear();
    EscreverBlocoVazio(QStringLiteral("C"));
    return Linhas();
}

} // namespace UBlocoC
