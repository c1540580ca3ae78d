// One CFOP group of a CF-e coupon's items, as the record "CFI", and the list of a coupon's groups.
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "core/Currency.h"
#include "core/uObjList.h"

#include <QString>
#include <QStringList>
#include <memory>

class TCfiDto : public UBaseFortes::TBaseFortesDto
{
public:
    // As TPceDto: `EhSimples` the federal regime (fields 9 to 11, 16 and 17 of the Simples
    // Nacional), `CstComOrigem` the stored code's form (origin and CST in fields 12 and 13, else
    // the CSOSN in 14 and 15).
    explicit TCfiDto(bool EhSimples);
    TCfiDto(bool EhSimples, bool CstComOrigem);

    int CstPis = 0;
    int CstCofins = 0;
    Currency Valor;
    QString Uf;
    Currency Basecalculo;
    int CFOP = 0;
    Currency Aliquota;
    Currency IcmsDebitado;
    Currency Isentas;
    Currency Outras;
    bool SubstituicaoIcms = false;
    bool SubstituicaoCofins = false;
    bool SubstituicaoPisPasep = false;
    int Csta = 0;
    int Cstb = 0;
    int Codigosituacao = 0;
    int Csosn = 0;
    bool CofinsMonofasico = false;
    bool PisMonofasico = false;

    bool EhSimples() const { return fEhSimples; }
    bool CstComOrigem() const { return fCstComOrigem; }

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;

private:
    bool fEhSimples;
    bool fCstComOrigem;
};

class TListCFI : public TObjLst<TCfiDto>
{
public:
    TListCFI() : TObjLst<TCfiDto>(true) {}
    // The first group of the CFOP; null when there is none.
    TCfiDto *Find(int cfop) const;
    // The first group of the CFOP with those substitution flags and ICMS rate.
    TCfiDto *Find(int Cfop, bool SubstituicaoPis, bool SubstituicaoCofins, Currency AliqIcms) const;
};
