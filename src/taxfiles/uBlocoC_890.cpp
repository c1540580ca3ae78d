#include "taxfiles/uBlocoC_890.h"

namespace uBlocoC_890 {

TC890::TC890(TConexao *conector) : TBaseEFD(conector)
{
    Clear();
}

void TC890::Clear()
{
    TBaseEFD::Clear();
    fCstIcms.clear();
    Cfop.clear();
    AliqIcms = VlOpr = VlBcIcms = VlIcms = Currency();
    CodObs.clear();
}

const QStringList &TC890::GetRegistros()
{
    TBaseEFD::Clear();
    Add(QStringLiteral("|C890|") + GetStrEFD(fCstIcms) + GetStrEFD(Cfop) + GetStrEFD(AliqIcms, 2) +
        GetStrEFD(VlOpr, 2) + GetStrEFD(VlBcIcms, 2) + GetStrEFD(VlIcms, 2) + GetStrEFD(CodObs));
    return Linhas();
}

} // namespace uBlocoC_890
