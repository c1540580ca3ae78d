#include "accountingexport/uDtoPCE.h"

#include "core/uCalculo.h"

bool CstIcmsTributado(int cstB)
{
    return cstB == 0 || cstB == 20 || cstB == 101 || cstB == 201;
}

TPceDto::TPceDto(bool EhSimples) : TPceDto(EhSimples, !EhSimples) {}

TPceDto::TPceDto(bool EhSimples, bool CstComOrigem) : fEhSimples(EhSimples), fCstComOrigem(CstComOrigem)
{
    Clear();
}

Currency TPceDto::GetValorIcms() const
{
    if (!CstIcmsTributado(CstB)) {
        return Currency();
    }
    // Rates are stored with two decimals, so the rate over 100 is exact in four.
    return TCalculo::ArredondamentoProduto(Aliquota / Currency(100), Basecalculo, -2);
}

Currency TPceDto::GetValorLiquido() const
{
    return ValorBruto - Valordesconto + Acrescimo + OutrasDespesas;
}

std::unique_ptr<QStringList> TPceDto::GetRegistros()
{
    if (BasecalculoCofins.isZero()) {
        BasecalculoCofins = ValorBruto;
    }
    if (BasecalculoPis.isZero()) {
        BasecalculoPis = ValorBruto;
    }
    const bool simples = fEhSimples;
    const bool normal = !simples;
    const bool tributado = CstIcmsTributado(CstB);
    const bool natureza = normal && CstCofins >= 2 && CstCofins <= 9;

    QString s = QStringLiteral("PCE");
    s += GetStrFortes(Produto);                                 // 1
    s += GetStrFortes(Quantidade, 2);                           // 2
    s += GetStrFortes(Unidademedida);                           // 3
    s += GetStrFortes(qint64(Cfop));                            // 4
    s += GetStrFortes(ValorBruto, 2);                           // 5
    s += GetStrFortes(Valordesconto, 2);                        // 6
    s += GetStrFortes(OutrasDespesas, 2);                       // 7
    s += GetStrFortes(Acrescimo, 2);                            // 8
    s += GetStrFortes(qint64(Origem), !fCstComOrigem);          // 9
    s += GetStrFortes(qint64(Csosn), !fCstComOrigem);           // 10
    s += GetStrFortes(qint64(Origem), fCstComOrigem);           // 11
    s += GetStrFortes(qint64(CstB), 2, fCstComOrigem);          // 12
    s += GetStrFortes(Basecalculo, 2, tributado);               // 13
    s += GetStrFortes(Aliquota, 2, tributado);                  // 14
    s += GetStrFortes(qint64(CstCofins), 2, normal);            // 15
    s += GetStrFortes(BasecalculoCofins, 2, normal);            // 16
    s += GetStrFortes(qint64(int(TipocalculoCofins)), normal);  // 17
    s += GetStrVazios(3);                                       // 18 to 20
    s += GetStrFortes(qint64(NaturezareceitaCofins), natureza); // 21
    s += GetStrFortes(qint64(CstPis), 2, normal);               // 22
    s += GetStrFortes(BasecalculoPis, 2, normal);               // 23
    s += GetStrFortes(qint64(int(TipocalculoPis)), normal);     // 24
    s += GetStrVazios(3);                                       // 25 to 27
    // The PIS nature follows the COFINS CST, as the accounting system reads it.
    s += GetStrFortes(qint64(NaturezareceitaPis), natureza); // 28
    s += GetStrVazios(1);                                    // 29
    return std::make_unique<QStringList>(QStringList{s});
}

void TPceDto::Clear()
{
    Produto = 0;
    Quantidade = ValorBruto = Valordesconto = OutrasDespesas = Acrescimo = Currency();
    Unidademedida.clear();
    Cfop = Origem = Csosn = CstB = CstCofins = CstPis = 0;
    NaturezareceitaCofins = NaturezareceitaPis = CodigoContabil = 0;
    Basecalculo = Aliquota = BasecalculoCofins = AliquotaCofinsPer = AliquotaCofinsVal = Currency();
    BasecalculoPis = AliquotaPisPer = AliquotaPisVal = Currency();
    TipocalculoCofins = TipocalculoPis = TTipoCalculoPce::Sem;
}

std::unique_ptr<UBaseFortes::TBaseFortesDto> TPceDto::Create() const
{
    return std::make_unique<TPceDto>(fEhSimples, fCstComOrigem);
}
