#include "taxfiles/uBlocoC_860.h"

namespace uBlocoC_860 {

TC860::TC860(TConexao *conector) : TBaseEFD(conector)
{
    Clear();
}

void TC860::Clear()
{
    TBaseEFD::Clear();
    fCodMod = QStringLiteral("59");
    NrSat = 0;
    DtDoc = QDate();
    DocIni = DocFim = 0;
    LstC890.Clear();
}

const QStringList &TC860::GetRegistros()
{
    TBaseEFD::Clear();
    Add(QStringLiteral("|C860|") + GetStrEFD(fCodMod) + GetStrEFD(NrSat) +
        GetStrEFD(DtDoc, QStringLiteral("ddmmyyyy")) + GetStrEFD(DocIni) + GetStrEFD(DocFim));
    for (uBlocoC_890::TC890 *c : LstC890) {
        for (const QString &s : c->GetRegistros()) {
            Add(s);
        }
    }
    return Linhas();
}

} // namespace uBlocoC_860
