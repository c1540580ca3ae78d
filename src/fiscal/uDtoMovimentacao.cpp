#include "fiscal/uDtoMovimentacao.h"

#include "core/uCalculo.h"

Currency TItemMovimentacaoDto::GetTotal() const
{
    const Currency bruto = Tipo.toUpper() == QLatin1String("C") ? TCalculo::TruncamentoProduto(Qtde, ValUn, -2)
                                                                : TCalculo::ArredondamentoProduto(Qtde, ValUn, -2);
    return TCalculo::Arredondamento(bruto - ValDesconto + ValAcrescimo, -2);
}

void TListaItemMovimentacao::SetObject(qsizetype aIndex, TItemMovimentacaoDto *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

TItemMovimentacaoDto *TListaItemMovimentacao::Find(int aIdItem) const
{
    for (TItemMovimentacaoDto *item : *this) {
        if (item->IdItem == aIdItem) {
            return item;
        }
    }
    return nullptr;
}

void TListaNotasReferenciadas::SetObject(qsizetype aIndex, TNotasReferenciadas *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

void TMovimentacao::Clear()
{
    static_cast<TMovimentacaoCampos &>(*this) = TMovimentacaoCampos();
    LstNFRef.Clear();
    Itens.Clear();
}

std::unique_ptr<TMovimentacao> TMovimentacao::Clone() const
{
    auto copia = std::make_unique<TMovimentacao>();
    static_cast<TMovimentacaoCampos &>(*copia) = *this;
    for (const TItemMovimentacaoDto *item : Itens) {
        copia->Itens.Add(item->Clone().release());
    }
    for (const TNotasReferenciadas *nota : LstNFRef) {
        copia->LstNFRef.Add(nota->Clone().release());
    }
    return copia;
}
