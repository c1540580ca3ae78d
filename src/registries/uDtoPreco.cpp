#include "registries/uDtoPreco.h"

#include "core/uCalculo.h"

TPrecoDto::TPrecoDto()
{
    Clear();
}

Currency TPrecoDto::Valor() const
{
    return TCalculo::Arredondamento(fValor, -3);
}

void TPrecoDto::Clear()
{
    PComissao = Currency();
    Descricao.clear();
    ID = 0;
    Nome.clear();
    QtdeMinima = 0;
    fValor = Currency();
}

std::unique_ptr<TPrecoDto> TPrecoDto::Clone() const
{
    auto c = std::make_unique<TPrecoDto>();
    c->PComissao = PComissao;
    c->Descricao = Descricao;
    c->ID = ID;
    c->Nome = Nome;
    c->QtdeMinima = QtdeMinima;
    c->fValor = Valor();
    return c;
}

void TListaPrecosDto::SetObject(qsizetype aIndex, TPrecoDto *aValue)
{
    if (Items(aIndex) == aValue) { // the index error before anything changes
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

std::unique_ptr<TListaPrecosDto> TListaPrecosDto::Clone(const TListaPrecosDto *aLista)
{
    auto c = std::make_unique<TListaPrecosDto>();
    if (aLista != nullptr) {
        for (const TPrecoDto *p : *aLista) {
            c->Add(p->Clone().release());
        }
    }
    return c;
}
