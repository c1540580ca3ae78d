#include "registries/uDtoOpcional.h"

std::unique_ptr<TOpcionalDto> TOpcionalDto::Clone() const
{
    return std::make_unique<TOpcionalDto>(*this);
}

void TListaOpcionaisDto::SetObject(qsizetype aIndex, TOpcionalDto *aValue)
{
    if (Items(aIndex) == aValue) { // the index error before anything changes
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

std::unique_ptr<TListaOpcionaisDto> TListaOpcionaisDto::Clone(const TListaOpcionaisDto *aLista)
{
    auto c = std::make_unique<TListaOpcionaisDto>();
    if (aLista != nullptr) {
        for (const TOpcionalDto *o : *aLista) {
            c->Add(o->Clone().release());
        }
    }
    return c;
}
