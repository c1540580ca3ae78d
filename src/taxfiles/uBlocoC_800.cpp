#include "taxfiles/uBlocoC_800.h"

namespace uBlocoC_800 {

namespace {

QString uBlocoC_800_Digitos(const QString &s)
{
    QString r;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            r += c;
        }
    }
    return r;
}

} // namespace

TC800::TC800(TConexao *conector, qint64 idMovimentacao) : TBaseEFD(conector), fIdMovimentacao(idMovimentacao)
{
    Clear();
}

void TC800::Clear()
{
    TBaseEFD::Clear();
    fCodMod = QStringLiteral("59");
    CodSit = 0;
    NumCfe = 0;
    DtDoc = QDate();
    VlPis = VlCofins = VlDesc = VlMerc = VlOutDa = VlPisSt = VlCofinsSt = Currency();
    CnpjCpf.clear();
    NrSat = 0;
    ChvCfe.clear();
    LstC850.Clear();
}

Currency TC800::VlCfe() const
{
    Currency s;
    for (const uBlocoC_850::TC850 *c : LstC850) {
        s += c->VlOpr;
    }
    return s;
}

Currency TC800::VlIcms() const
{
    Currency s;
    for (const uBlocoC_850::TC850 *c : LstC850) {
        s += c->VlIcms();
    }
    return s;
}

const QStringList &TC800::GetRegistros()
{
    TBaseEFD::Clear();
    const bool emitido = CodSit == 0;
    QString l = QStringLiteral("|C800|");
    l += GetStrEFD(fCodMod);
    l += GetStrEFD(QString::number(CodSit).rightJustified(2, QLatin1Char('0')));
    l += GetStrEFD(NumCfe);
    l += GetStrEFD(DtDoc, QStringLiteral("ddmmyyyy"), emitido);
    l += GetStrEFD(VlCfe(), 2, emitido);
    l += GetStrEFD(VlPis, 2, emitido);
    l += GetStrEFD(VlCofins, 2, emitido);
    l += GetStrEFD(uBlocoC_800_Digitos(CnpjCpf), emitido);
    l += GetStrEFD(QString::number(NrSat).rightJustified(9, QLatin1Char('0')));
    l += GetStrEFD(uBlocoC_800_Digitos(ChvCfe));
    l += GetStrEFD(VlDesc, 2, emitido);
    l += GetStrEFD(VlMerc, 2, emitido);
    l += GetStrEFD(VlOutDa, 2, emitido);
    l += GetStrEFD(VlIcms(), 2, emitido);
    l += GetStrEFD(VlPisSt, 2, emitido);
    l += GetStrEFD(VlCofinsSt, 2, emitido);
    Add(l);
    if (CodSit != 2 && CodSit != 3) {
        for (uBlocoC_850::TC850 *c : LstC850) {
            for (const QString &s : c->GetRegistros()) {
                Add(s);
            }
        }
    }
    return Linhas();
}

} // namespace uBlocoC_800
