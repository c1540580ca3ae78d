// The inventory records: the lines of every item of the inventory list, in list order.
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "accountingexport/uDtoIIV.h"
#include "core/uObjList.h"

class TIIV : public UBaseFortes::TBaseEFD
{
public:
    // Keeps a reference; the caller owns the list and keeps it alive.
    void SetListaIIV(const TObjLst<TIivDto> *lista) { fLst = lista; }
    void Gerar();

private:
    const TObjLst<TIivDto> *fLst = nullptr;
};
