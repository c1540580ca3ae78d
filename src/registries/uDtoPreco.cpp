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
