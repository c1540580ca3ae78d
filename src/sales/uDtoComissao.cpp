/*
 * Replaces and finds rows in the owning commission list.
 */
#include "sales/uDtoComissao.h"

void TListaComissaoDto::SetObject(qsizetype Index, TComissaoDto *Item)
{
    // Without this, Delete would free the very row Insert then stores.
    if (Items(Index) == Item) {
        return;
    }
    Delete(Index);
    Insert(Index, Item);
}

TComissaoDto *TListaComissaoDto::Find(int idVendedor) const
{
    for (TComissaoDto *c : *this) {
        if (c->IdVendedor == idVendedor) {
            return c;
        }
    }
    return nullptr;
}
