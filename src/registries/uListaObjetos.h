// The owning lists of the product as sold (price tiers, add-ons, products): access and
// replacement by index, and a copy made of clones of the items.
#pragma once

#include "core/uObjList.h"

#include <QtGlobal>
#include <memory>

template <class T> class TListaObjetos : public TObjLst<T>
{
public:
    TListaObjetos() : TObjLst<T>(true) {}

    // GetObject and SetObject raise the list's index error outside the list.
    T *GetObject(qsizetype aIndex) const { return this->Items(aIndex); }
    // The item at aIndex is freed and aValue, now owned by the list, takes its place.
    void SetObject(qsizetype aIndex, T *aValue)
    {
        if (this->Items(aIndex) == aValue) {
            return;
        }
        this->Delete(aIndex);
        this->Insert(aIndex, aValue);
    }

protected:
    // A new list of class L with a clone of each item in the same order; no list gives an empty one.
    template <class L> static std::unique_ptr<L> CloneList(const L *aLista)
    {
        auto c = std::make_unique<L>();
        if (aLista != nullptr) {
            for (const T *item : *aLista) {
                c->Add(item->Clone().release());
            }
        }
        return c;
    }
};
