#include "accountingexport/uDtoCFI.h"

#include "accountingexport/uDtoPCE.h"

TCfiDto::TCfiDto(bool EhSimples) : TCfiDto(EhSimples, !EhSimples) {}

TCfiDto::TCfiDto(bool EhSimples, bool CstComOrigem) : fEhSimples(EhSimples), fCstComOrigem(CstComOrigem)
{
    Clear();
}

std::unique_ptr<QStringList> TCfiDto::GetRegistros()
{
    const bool simples = fEhSimples;
    const bool tributado = CstIcmsTributado(Cstb);
    QString s = QStringLiteral("CFI");
    s += GetStrFortes(Valor, 2);                               // 1
    s += GetStrFortes(Uf);                                     // 2
    s += GetStrFortes(qint64(CFOP));                           // 3
    s += GetStrFortes(Basecalculo, 2, tributado);              // 4
    s += GetStrFortes(Aliquota, 2, tributado);                 // 5
    s += GetStrFortes(IcmsDebitado, 2, tributado);             // 6
    s += GetStrFortes(Isentas, 2);                             // 7
    s += GetStrFortes(Outras, 2);                              // 8
    s += GetStrFortes(SubstituicaoIcms && simples);            // 9
    s += GetStrFortes(SubstituicaoCofins && simples);          // 10
    s += GetStrFortes(SubstituicaoPisPasep && simples);        // 11
    s += GetStrFortes(qint64(Csta), fCstComOrigem);            // 12
    s += GetStrFortes(qint64(Cstb), fCstComOrigem);            // 13
    s += GetStrFortes(qint64(Codigosituacao), !fCstComOrigem); // 14
    s += GetStrFortes(qint64(Csosn), !fCstComOrigem);          // 15
    s += GetStrFortes(CofinsMonofasico, simples);              // 16
    s += GetStrFortes(PisMonofasico, simples);                 // 17
    return std::make_unique<QStringList>(QStringList{s});
}

void TCfiDto::Clear()
{
    CstPis = CstCofins = CFOP = Csta = Cstb = Codigosituacao = Csosn = 0;
    Valor = Basecalculo = Aliquota = IcmsDebitado = Isentas = Outras = Currency();
    Uf.clear();
    SubstituicaoIcms = SubstituicaoCofins = SubstituicaoPisPasep = false;
    CofinsMonofasico = PisMonofasico = false;
}

std::unique_ptr<UBaseFortes::TBaseFortesDto> TCfiDto::Create() const
{
    return std::make_unique<TCfiDto>(fEhSimples, fCstComOrigem);
}

TCfiDto *TListCFI::Find(int cfop) const
{
    for (TCfiDto *g : *this) {
        if (g->CFOP == cfop) {
            return g;
        }
    }
    return nullptr;
}

TCfiDto *TListCFI::Find(int Cfop, bool SubstituicaoPis, bool SubstituicaoCofins, Currency AliqIcms) const
{
    for (TCfiDto *g : *this) {
        if (g->CFOP == Cfop && g->SubstituicaoPisPasep == SubstituicaoPis &&
            g->SubstituicaoCofins == SubstituicaoCofins && g->Aliquota == AliqIcms) {
            return g;
        }
    }
    return nullptr;
}
