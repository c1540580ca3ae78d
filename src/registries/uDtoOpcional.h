// An optional add-on that can be sold with a product (TOpcionalDto) and a list of them
// (TListaOpcionaisDto).
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"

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

// Owns its add-ons; Last, GetObject and SetObject raise the list's index error on an empty
// list or outside it.
class TListaOpcionaisDto : public TObjLst<TOpcionalDto>
{
public:
    TListaOpcionaisDto() : TObjLst<TOpcionalDto>(true) {}

    TOpcionalDto *Last() const { return Items(Count() - 1); }
    TOpcionalDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The add-on at aIndex is freed and aValue, now owned by the list, takes its place.
    void SetObject(qsizetype aIndex, TOpcionalDto *aValue);
    // A new list with a clone of each add-on in the same order; no list gives an empty one.
    static std::unique_ptr<TListaOpcionaisDto> Clone(const TListaOpcionaisDto *aLista);
    std::unique_ptr<TListaOpcionaisDto> Clone() const { return Clone(this); }
};
