#include "registries/CalcularImpostos.h"

#include "core/Exception.h"
#include "core/uCalculo.h"

#include <initializer_list>
#include <limits>
#include <utility>

namespace {

constexpr TRoundToRange CalcImpDuasCasas = -2;

// aNum / aDen in Currency's ten-thousandths, cut toward zero and, when anything was cut, made
// odd in its last digit. Rounding that to two decimals gives the same result as rounding the
// exact quotient: a value that was cut never lands on a two-decimal half or step (those end in
// an even digit), nor crosses one. A plain product rounded to four decimals first could make
// 0.014999 into 0.0150 and then an ABNT half.
// A wide figure back in Currency's range; beyond it the rounding's own error, never a figure
// cut to 64 bits (a barcode typed as the quantity would give a negative subtotal).
Currency CalcImpFaixa(__int128 aRaw)
{
    if (aRaw > std::numeric_limits<qint64>::max() || aRaw < std::numeric_limits<qint64>::min()) {
        Exception::raiseWithPrefix(QStringLiteral("TCalculo.Arredondamento: "),
                                   QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    return Currency::fromRaw(qint64(aRaw));
}

Currency CalcImpQuociente(__int128 aNum, __int128 aDen)
{
    __int128 q = aNum / aDen;
    if (aNum % aDen != 0 && q % 2 == 0) {
        q += (aNum < 0) != (aDen < 0) ? -1 : 1;
    }
    return CalcImpFaixa(q);
}

// The sum of the amounts with their signs, taken exactly and brought back in range once.
Currency CalcImpSoma(std::initializer_list<std::pair<int, Currency>> aParcelas)
{
    __int128 total = 0;
    for (const auto &p : aParcelas) {
        total += __int128(p.first) * p.second.raw();
    }
    return CalcImpFaixa(total);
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
    return CalcImpSoma({{1, GetSubTotal()},
                        {1, fValorOutrasDespesas},
                        {1, fValorSeguro},
                        {-1, fValorDesconto},
                        {fModalidadeFrete == 0 ? 1 : 0, fValorFrete}});
}

void TcalcularImpostos::Calcular()
{
    for (TPisCofinsIpi *h : {&fPIS, &fCOFINS, &fIPI}) {
        h->BC = CalcImpSoma({{1, GetSubTotal()}, {-1, fValorDesconto}});
        h->Valor = CalcImpPercentual(h->BC, h->Aliquota);
    }
    // B - B x reduction / 100, taken as B x (100 - reduction) / 100 in one exact step.
    fICMS.BC = CalcImpPercentual(BaseBrutaICMS(), Currency(100) - fICMS.PercentRed);
    fICMS.Valor = CalcImpPercentual(fICMS.BC, fICMS.Aliquota);

    // The ST base is the operation's amount with the IPI, raised by the margin and then reduced
    // (LC 87/96 art. 8 II; NF-e layout 4.00, pMVAST and pRedBCST of N10: the reduction applies to
    // the base the margin gave): B x (100 + MVA) / 100 x (100 - reduction) / 100, rounded once.
    // 100.00 with 40 % and 20 % is 112.00, not 100 + 40 - 20.
    const Currency baseST = CalcImpSoma({{1, BaseBrutaICMS()}, {1, fIPI.Valor}});
    const __int128 fatorMargem = (Currency(100) + fICMSST.PercentAgr).raw();
    const __int128 fatorReducao = (Currency(100) - fICMSST.PercentRed).raw();
    const __int128 centoPorCento = __int128(Currency::Scale) * 100;
    fICMSST.BC = TCalculo::Arredondamento(
        CalcImpQuociente(__int128(baseST.raw()) * fatorMargem * fatorReducao, centoPorCento * centoPorCento),
        CalcImpDuasCasas);
    const Currency st = CalcImpSoma({{1, CalcImpPercentual(fICMSST.BC, fICMSST.Aliquota)}, {-1, fICMS.Valor}});
    fICMSST.Valor = st < Currency() ? Currency() : st;

    // FCP is an additional rate on the ICMS (ADCT art. 82, EC 31/2000), so it is taken on the
    // finished ICMS bases: NF-e layout 4.00 with NT 2016.002 has vBCFCP = vBC (after its
    // reduction) and vBCFCPST = vBCST (margin and reduction applied), vFCP = vBCFCP x pFCP.
    // The retained kind belongs to an ST charged on an earlier operation, whose base this
    // calculator does not know; it keeps the item's subtotal less the discount.
    // An FCP kind without a rate keeps the base and value it had.
    const std::pair<TFCP *, Currency> fcps[] = {
        {&fFCP, fICMS.BC},
        {&fFCPST, fICMSST.BC},
        {&fFCPSTRet, CalcImpSoma({{1, GetSubTotal()}, {-1, fValorDesconto}})},
    };
    for (const auto &[h, base] : fcps) {
        if (h->Aliquota > Currency()) {
            h->BC = base;
            h->Valor = CalcImpPercentual(h->BC, h->Aliquota);
        }
    }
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
