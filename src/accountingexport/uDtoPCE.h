// One item of a CF-e coupon, as the record "PCE" of the accounting export.
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <memory>

enum class TTipoCalculoPce { Sem, Percentual, Valor };

class TPceDto : public UBaseFortes::TBaseFortesDto
{
public:
    // `EhSimples`: the company is in the Simples Nacional for the federal taxes (CRT other than 3):
    // fields 15 to 17 and 21 to 28 (COFINS and PIS) are left out. `CstComOrigem`: the stored ICMS
    // code is origin and CST (CRT 2 and 3, RegimeICMS::UsaCST), written in fields 11 and 12; else a
    // CSOSN, in fields 9 and 10. Without it, the code follows the federal regime as it did.
    explicit TPceDto(bool EhSimples);
    TPceDto(bool EhSimples, bool CstComOrigem);

    qint64 Produto = 0;
    Currency Quantidade;
    QString Unidademedida;
    int Cfop = 0;
    Currency ValorBruto;
    Currency Valordesconto;
    Currency OutrasDespesas;
    Currency Acrescimo;
    int Origem = 0;
    int Csosn = 0;
    int CstB = 0;
    Currency Basecalculo;
    Currency Aliquota;
    int CstCofins = 0;
    Currency BasecalculoCofins;
    TTipoCalculoPce TipocalculoCofins = TTipoCalculoPce::Sem;
    Currency AliquotaCofinsPer;
    Currency AliquotaCofinsVal;
    int NaturezareceitaCofins = 0;
    int CstPis = 0;
    Currency BasecalculoPis;
    TTipoCalculoPce TipocalculoPis = TTipoCalculoPce::Sem;
    Currency AliquotaPisPer;
    Currency AliquotaPisVal;
    int NaturezareceitaPis = 0;
    int CodigoContabil = 0;

    bool EhSimples() const { return fEhSimples; }
    bool CstComOrigem() const { return fCstComOrigem; }
    // The item's ICMS: rate x base rounded to cents, only for the taxed CSTs.
    Currency GetValorIcms() const;
    Currency GetValorLiquido() const;

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;

private:
    bool fEhSimples;
    bool fCstComOrigem;
};

// The two-digit ICMS CSTs whose ICMS is debited on the coupon.
bool CstIcmsTributado(int cstB);
