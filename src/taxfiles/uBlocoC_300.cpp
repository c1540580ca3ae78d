/*
 * Builds the text of a C300 group: its own line first, then the lines each C310 and C320 child
 * produces, with the document total summed from the C320 children when the line is written.
 */
#include "taxfiles/uBlocoC_300.h"

namespace uBlocoC_300 {

TC300::TC300(TConexao *conector) : TBaseEFD(conector)
{
    Clear();
}

void TC300::Clear()
{
    TBaseEFD::Clear();
    fCodMod = QStringLiteral("02");
    Ser.clear();
    Sub.clear();
    NumDocIni = NumDocFin = 0;
    DtDoc = QDate();
    VlPis = VlCofins = Currency();
    CodCta.clear();
    LstC310.Clear();
    LstC320.Clear();
}

Currency TC300::VlDoc() const
{
    Currency s;
    for (const uBlocoC_320::TC320 *c : LstC320) {
        s += c->GetTotalItens();
    }
    return s;
}

const QStringList &TC300::GetRegistros()
{
    // Must stay qualified: this class's own Clear() would reset the fields and empty both lists
    // before they are written.
    TBaseEFD::Clear();
    Add(QStringLiteral("|C300|") + GetStrEFD(fCodMod) + GetStrEFD(Ser) + GetStrEFD(Sub) + GetStrEFD(NumDocIni) +
        GetStrEFD(NumDocFin) + GetStrEFD(DtDoc, QStringLiteral("ddmmyyyy")) + GetStrEFD(VlDoc(), 2) +
        GetStrEFD(VlPis, 2) + GetStrEFD(VlCofins, 2) + GetStrEFD(CodCta));
    for (uBlocoC_310::TC310 *c : LstC310) {
        for (const QString &l : c->GetRegistros()) {
            Add(l);
        }
    }
    for (uBlocoC_320::TC320 *c : LstC320) {
        for (const QString &l : c->GetRegistros()) {
            Add(l);
        }
    }
    return Linhas();
}

} // namespace uBlocoC_300
