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
    explicit TPceDto(bool EhSimples);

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
    // The item's ICMS: rate x base rounded to cents, only for the taxed CSTs.
    Currency GetValorIcms() const;
    Currency GetValorLiquido() const;

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;

private:
    bool fEhSimples;
};

// The two-digit ICMS CSTs whose ICMS is debited on the coupon.
bool CstIcmsTributado(int cstB);
