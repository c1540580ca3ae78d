#include "registries/CalcularImpostos.h"

#include "core/Exception.h"
#include "core/uCalculo.h"

namespace {

constexpr TRoundToRange CalcImpDuasCasas = -2;

// aNum / aDen in Currency's ten-thousandths, cut toward zero and, when anything was cut, made
// odd in its last digit. Rounding that to two decimals gives the same result as rounding the
// exact quotient: a value that was cut never lands on a two-decimal half or step (those end in
// an even digit), nor crosses one. A plain product rounded to four decimals first could make
// 0.014999 into 0.0150 and then an ABNT half.
Currency CalcImpQuociente(__int128 aNum, __int128 aDen)
{
    __int128 q = aNum / aDen;
    if (aNum % aDen != 0 && q % 2 == 0) {
        q += (aNum < 0) != (aDen < 0) ? -1 : 1;
    }
    return Currency::fromRaw(qint64(q));
}

// R2 of a × b.
Currency CalcImpProduto(Currency a, Currency b)
{
    return TCalculo::Arredondamento(CalcImpQuociente(__int128(a.raw()) * b.raw(), Currency::Scale), CalcImpDuasCasas);
}

// R2 of aPercentual % of aBase.
Currency CalcImpPercentual(Currency aBase, Currency aPercentual)
{
    return TCalculo::Arredondamento(
        CalcImpQuociente(__int128(aBase.raw()) * aPercentual.raw(), __int128(Currency::Scale) * 100), CalcImpDuasCasas);
}

void CalcImpRecusarNegativo(Currency aValue, const char *aMensagem)
{
    if (aValue < Currency()) {
        throw EParamError(QString::fromUtf8(aMensagem));
    }
}

} // namespace

void TcalcularImpostos::SetQtde(Currency aValue)
{
    if (aValue <= Currency()) {
        throw EParamError(QStringLiteral("A quantidade deve ser maior que zero."));
    }
    fQtde = aValue;
}

void TcalcularImpostos::SetValorUnit(Currency aValue)
{
    CalcImpRecusarNegativo(aValue, "O valor unitário deve ser maior ou igual a ZERO.");
    fValorUnit = aValue;
}

void TcalcularImpostos::SetValorDesconto(Currency aValue)
{
    CalcImpRecusarNegativo(aValue, "O valor do desconto deve ser maior ou igual a ZERO.");
    fValorDesconto = aValue;
}

void TcalcularImpostos::SetValorOutrasDespesas(Currency aValue)
{
    CalcImpRecusarNegativo(aValue, "O valor de outras despesas deve ser maior ou igual a ZERO.");
    fValorOutrasDespesas = aValue;
}

void TcalcularImpostos::SetValorSeguro(Currency aValue)
{
    CalcImpRecusarNegativo(aValue, "O valor do seguro deve ser maior ou igual a ZERO.");
    fValorSeguro = aValue;
}

void TcalcularImpostos::SetFrete(int aModalidade, Currency aValor)
{
    CalcImpRecusarNegativo(aValor, "O valor do frete deve ser maior ou igual a ZERO.");
    fModalidadeFrete = aModalidade;
    fValorFrete = aValor;
}

Currency TcalcularImpostos::GetSubTotal() const
{
    return CalcImpProduto(fQtde, fValorUnit);
}

Currency TcalcularImpostos::BaseBrutaICMS() const
{
    Currency b = GetSubTotal() + fValorOutrasDespesas + fValorSeguro - fValorDesconto;
    if (fModalidadeFrete == 0) {
        b += fValorFrete;
    }
    return b;
}

void TcalcularImpostos::Calcular()
{
    for (TPisCofinsIpi *h : {&fPIS, &fCOFINS, &fIPI}) {
        h->BC = GetSubTotal() - fValorDesconto;
        h->Valor = CalcImpPercentual(h->BC, h->Aliquota);
    }
    // An FCP kind without a rate keeps the base and value it had.
    for (TFCP *h : {&fFCP, &fFCPST, &fFCPSTRet}) {
        if (h->Aliquota > Currency()) {
            h->BC = GetSubTotal() - fValorDesconto;
            h->Valor = CalcImpPercentual(h->BC, h->Aliquota);
        }
    }

    // B - B x reduction / 100, taken as B x (100 - reduction) / 100 in one exact step.
    fICMS.BC = CalcImpPercentual(BaseBrutaICMS(), Currency(100) - fICMS.PercentRed);
    fICMS.Valor = CalcImpPercentual(fICMS.BC, fICMS.Aliquota);

    // Margin and reduction are both taken on the unreduced base, IPI included.
    const Currency baseST = BaseBrutaICMS() + fIPI.Valor;
    fICMSST.BC = CalcImpPercentual(baseST, Currency(100) + fICMSST.PercentAgr - fICMSST.PercentRed);
    const Currency st = CalcImpPercentual(fICMSST.BC, fICMSST.Aliquota) - fICMS.Valor;
    fICMSST.Valor = st < Currency() ? Currency() : st;
}

void TcalcularImpostos::Limpar()
{
    fQtde = Currency();
    fValorUnit = Currency();
    const QString cstPIS = fPIS.CST;
    const QString cstCOFINS = fCOFINS.CST;
    const QString cstIPI = fIPI.CST;
    fICMS = TICMS();
    fICMSST = TICMSST();
    fPIS = TPisCofinsIpi();
    fCOFINS = TPisCofinsIpi();
    fIPI = TPisCofinsIpi();
    fPIS.CST = cstPIS;
    fCOFINS.CST = cstCOFINS;
    fIPI.CST = cstIPI;
    fFCP = TFCP();
    fFCPST = TFCP();
    fFCPSTRet = TFCP();
}
