#include "fiscal/uDtoVenda.h"

#include "core/uCalculo.h"

#include <functional>

using uDtoItensVenda::TItemVendaDto;

namespace {

Currency uDtoVenda_Soma(const uDtoItensVenda::TListaItensVendaDto &itens,
                        const std::function<Currency(const TItemVendaDto &)> &valor)
{
    Currency soma;
    for (const TItemVendaDto *item : itens) {
        if (item->EmVigor()) {
            soma += valor(*item);
        }
    }
    return soma;
}

} // namespace

void TListaPgtoAntecipado::SetObject(qsizetype aIndex, TPgtoAntecipado *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aValue);
}

void TVendaDto::Clear()
{
    if (Cliente) {
        Cliente->Clear();
    }
    if (Vendedor) {
        Vendedor->Clear();
    }
    if (PlanoVenda) {
        PlanoVenda->Clear();
    }
    static_cast<TVendaDtoCampos &>(*this) = TVendaDtoCampos();
    Itens.Clear();
    DeleteItems.clear();
    LstPgtoParcial.Clear();
}

Currency TVendaDto::GetSubTotal(bool pComissao3) const
{
    return uDtoVenda_Soma(Itens, [pComissao3](const TItemVendaDto &i) { return i.GetSubTotal(pComissao3); });
}

Currency TVendaDto::GetTotal(bool pComissao3, bool pJuro, bool pFrete) const
{
    Currency total = uDtoVenda_Soma(Itens, [pComissao3](const TItemVendaDto &i) { return i.GetTotal(pComissao3); });
    total -= GetTotalPagoAntecipado();
    if (pJuro) {
        total += VJuros;
    }
    if (pFrete) {
        total += Frete;
    }
    return total;
}

Currency TVendaDto::GetTotalPagoAntecipado() const
{
    Currency soma;
    for (const TPgtoAntecipado *pgto : LstPgtoParcial) {
        soma += pgto->Valor;
    }
    return soma;
}

Currency TVendaDto::GetVAcrescimoTotal() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetVAcrescimoTotal(); });
}

Currency TVendaDto::GetVDescontoTotal() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetVDescontoTotal(); });
}

Currency TVendaDto::GetPAcrescimoTotal() const
{
    const Currency subTotal = GetSubTotal(true);
    return subTotal.isZero() ? Currency() : TCalculo::ArredondamentoPercentual(GetVAcrescimoTotal(), subTotal, -3);
}

Currency TVendaDto::GetPDescontoTotal() const
{
    const Currency subTotal = GetSubTotal(true);
    return subTotal.isZero() ? Currency() : TCalculo::ArredondamentoPercentual(GetVDescontoTotal(), subTotal, -3);
}

Currency TVendaDto::GetCustoVenda() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetCustoTotal(); });
}

Currency TVendaDto::GetTotalPesoBruto() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetTotalPesoBruto(); });
}

Currency TVendaDto::GetTotalPesoLiquido() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetTotalPesoLiquido(); });
}

Currency TVendaDto::GetComissao3() const
{
    return uDtoVenda_Soma(Itens, [](const TItemVendaDto &i) { return i.GetComissao3(); });
}

int TVendaDto::GetQtdeItens() const
{
    int n = 0;
    for (const TItemVendaDto *item : Itens) {
        if (item->EmVigor()) {
            ++n;
        }
    }
    return n;
}
