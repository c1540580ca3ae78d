// A product's price tier in the chosen price table (TPrecoDto) and the tiers of one product
// (TListaPrecosDto), in ascending order of their minimum quantity.
#pragma once

#include "core/Currency.h"
#include "registries/uListaObjetos.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class TPrecoDto
{
public:
    TPrecoDto();

    Currency PComissao;    // the price table's sale commission, %
    QString Descricao;     // the price table's description
    qint32 ID = 0;         // the price table's key
    QString Nome;          // the price table's name
    qint32 QtdeMinima = 0; // smallest quantity, in whole units, from which the tier applies

    // The unit price is kept with four decimals and read rounded to three (ABNT rule);
    // every reading rounds again from the kept value.
    Currency Valor() const;
    void SetValor(const Currency &aValor) { fValor = aValor; }

    void Clear();
    // A copy that keeps the three-decimal reading of Valor.
    std::unique_ptr<TPrecoDto> Clone() const;

private:
    Currency fValor;
};

// Owns its tiers.
class TListaPrecosDto : public TListaObjetos<TPrecoDto>
{
public:
    static std::unique_ptr<TListaPrecosDto> Clone(const TListaPrecosDto *aLista) { return CloneList(aLista); }
    std::unique_ptr<TListaPrecosDto> Clone() const { return Clone(this); }
};
