#include "taxfiles/uBlocoC_320.h"

#include <QVariant>

namespace uBlocoC_320 {

TC320::TC320(TConexao *conector) : TBaseEFD(conector)
{
    Clear();
}

void TC320::Clear()
{
    TBaseEFD::Clear();
    fCstIcms.clear();
    Cfop.clear();
    AliqIcms = VlOpr = VlRedBc = Currency();
    CodObs.clear();
    LstC321.Clear();
}

Currency TC320::VlBcIcms() const
{
    Currency s;
    for (const uBlocoC_321::TC321 *i : LstC321) {
        s += i->VlBcIcms;
    }
    return s;
}

Currency TC320::VlIcms() const
{
    Currency s;
    for (const uBlocoC_321::TC321 *i : LstC321) {
        s += i->VlIcms;
    }
    return s;
}

Currency TC320::GetTotalItens() const
{
    Currency s;
    for (const uBlocoC_321::TC321 *i : LstC321) {
        s += i->VlItem;
    }
    return s;
}

const QStringList &TC320::GetRegistros()
{
    TBaseEFD::Clear();
    // The base goes in its shortest form (12,5 or 0).
    Add(QStringLiteral("|C320|") + GetStrEFD(fCstIcms) + GetStrEFD(Cfop) + GetStrEFD(AliqIcms, 2) +
        GetStrEFD(VlOpr, 2) + GetStrEFD(QVariant::fromValue(VlBcIcms())) + GetStrEFD(VlIcms(), 2) +
        GetStrEFD(VlRedBc, 2) + GetStrEFD(CodObs));
    for (uBlocoC_321::TC321 *i : LstC321) {
        for (const QString &l : i->GetRegistros()) {
            Add(l);
        }
    }
    return Linhas();
}

} // namespace uBlocoC_320
