#include "fiscal/uDtoServicoItens.h"

void TListaServicoItem::SetObject(qsizetype aIndex, TServicoItemDto *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

TServicoItemDto *TListaServicoItem::Find(int aIdItem) const
{
    for (TServicoItemDto *i : *this) {
        if (i->IdItem == aIdItem) {
            return i;
        }
    }
    return nullptr;
}
