#include "fiscal/uDtoServico.h"

void TServico::Clear()
{
    static_cast<TServicoCampos &>(*this) = TServicoCampos();
    Itens.Clear();
}

std::unique_ptr<TServico> TServico::Clone() const
{
    auto r = std::make_unique<TServico>();
    static_cast<TServicoCampos &>(*r) = static_cast<const TServicoCampos &>(*this);
    for (const TServicoItemDto *i : Itens) {
        r->Itens.Add(i->Clone().release());
    }
    return r;
}
