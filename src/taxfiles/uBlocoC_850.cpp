#include "taxfiles/uBlocoC_850.h"

#include "fiscal/URegimeICMS.h"
#include "shell/UVariaveisGlobais.h"

namespace uBlocoC_850 {

TC850::TC850(TConexao *conector, qint64 idMovimentacao) : TBaseEFD(conector), fIdMovimentacao(idMovimentacao)
{
    Clear();
}

void TC850::Clear()
{
    TBaseEFD::Clear();
    fCstIcms.clear();
    fCfop.clear();
    fAliqIcms = Currency();
    fVlBcIcms = Currency();
    fVlIcms = Currency();
    VlOpr = Currency();
    CodObs.clear();
}

// CST_ICMS of C850 is the origin and the CST (table 4.3.1 of the Guia Prático da EFD ICMS/IPI);
// a company under CRT 2 pays ICMS by the normal regime and its coupons carry that CST as CRT 3's
// do, so the CST checks apply to it as well. Under CRT 1 and 4 the code is a CSOSN ("500" is not
// CST 00) and is left unchecked.
bool TC850::CstComOrigem() const
{
    return RegimeICMS::UsaCST(::Empresa.CRT);
}

void TC850::ConferirZero(Currency value, const QString &cauda)
{
    if (Cst2() == QLatin1String("00") && value.isZero()) {
        AddErro(QStringLiteral("C850"), QString::number(fIdMovimentacao),
                QStringLiteral("Na movimentação exite um item com CST ICMS ") + fCstIcms + cauda);
    }
}

void TC850::SetCstIcms(const QString &value)
{
    fCstIcms = value.rightJustified(3, QLatin1Char('0'));
}

void TC850::SetCfop(const QString &value)
{
    if (value.size() != 4) {
        AddErro(QStringLiteral("C850"), QString::number(fIdMovimentacao), QStringLiteral("Inform os CFOPs."));
    }
    fCfop = value;
}

void TC850::SetAliqIcms(Currency value)
{
    fAliqIcms = value;
    if (!CstComOrigem()) {
        return;
    }
    const QString c = Cst2();
    if (c == QLatin1String("40") || c == QLatin1String("41") || c == QLatin1String("50") || c == QLatin1String("60")) {
        fAliqIcms = Currency();
    }
    ConferirZero(value, QStringLiteral(" que está com percentual do ICMS ZERADO."));
}

void TC850::SetVlBcIcms(Currency value)
{
    fVlBcIcms = value;
    if (CstComOrigem()) {
        ConferirZero(value, QStringLiteral(" que está com base de cálculo do ICMS ZERADO."));
    }
}

void TC850::SetVlIcms(Currency value)
{
    fVlIcms = value;
    if (CstComOrigem()) {
        ConferirZero(value, QStringLiteral(" está com valor do ICMS ZERADO."));
    }
}

const QStringList &TC850::GetRegistros()
{
    TBaseEFD::Clear();
    Add(QStringLiteral("|C850|") + GetStrEFD(fCstIcms) + GetStrEFD(fCfop) + GetStrEFD(fAliqIcms, 2) +
        GetStrEFD(VlOpr, 2) + GetStrEFD(fVlBcIcms, 2) + GetStrEFD(fVlIcms, 2) + GetStrEFD(CodObs));
    return Linhas();
}

} // namespace uBlocoC_850
