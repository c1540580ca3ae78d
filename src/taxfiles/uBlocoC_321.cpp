#include "taxfiles/uBlocoC_321.h"

namespace uBlocoC_321 {

TC321::TC321(TConexao *conector) : TBaseEFD(conector)
{
    Clear();
}

void TC321::Clear()
{
    TBaseEFD::Clear();
    CodItem.clear();
    Unid.clear();
    Qtd = VlItem = VlDesc = VlBcIcms = VlIcms = VlPis = VlCofins = Currency();
}

const QStringList &TC321::GetRegistros()
{
    TBaseEFD::Clear();
    Add(QStringLiteral("|C321|") + GetStrEFD(CodItem) + GetStrEFD(Qtd, 3) + GetStrEFD(Unid) + GetStrEFD(VlItem, 2) +
        GetStrEFD(VlDesc, 2) + GetStrEFD(VlBcIcms, 2) + GetStrEFD(VlIcms, 2) + GetStrEFD(VlPis, 2) +
        GetStrEFD(VlCofins, 2));
    return Linhas();
}

} // namespace uBlocoC_321
