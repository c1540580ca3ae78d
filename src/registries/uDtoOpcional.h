// An optional add-on that can be sold with a product (TOpcionalDto) and a list of them
// (TListaOpcionaisDto).
#pragma once

#include "core/Currency.h"
#include "registries/uListaObjetos.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class TOpcionalDto
{
public:
    qint64 ID = 0; // the add-on's product key
    QString Nome;
    qint32 Qtde = 0;
    Currency Valor; // its price
    bool Checked = false;

    std::unique_ptr<TOpcionalDto> Clone() const;
};

// Owns its add-ons; Last raises the list's index error on an empty list.
class TListaOpcionaisDto : public TListaObjetos<TOpcionalDto>
{
public:
    TOpcionalDto *Last() const { return Items(Count() - 1); }
    static std::unique_ptr<TListaOpcionaisDto> Clone(const TListaOpcionaisDto *aLista) { return CloneList(aLista); }
    std::unique_ptr<TListaOpcionaisDto> Clone() const { return Clone(this); }
};
