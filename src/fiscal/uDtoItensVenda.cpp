#include "fiscal/uDtoItensVenda.h"

#include "core/NumberText.h"
#include "core/uCalculo.h"

namespace uDtoItensVenda {

namespace {

// total x percentage / 100 in one exact step, to four decimals.
Currency uDtoItensVenda_Comissao(Currency total, Currency percentual)
{
    return Currency::fromRaw(
        Currency::roundedQuotient(__int128(total.raw()) * percentual.raw(), 100 * Currency::Scale));
}

Currency uDtoItensVenda_Percentual(Currency valor, Currency subTotal)
{
    return subTotal.isZero() ? Currency() : TCalculo::ArredondamentoPercentual(valor, subTotal, -3);
}

} // namespace

TItemVendaDto::TItemVendaDto(bool novo)
{
    Q_UNUSED(novo);
}

Currency TItemVendaDto::GetValUn(bool Comissao3) const
{
    return Comissao3 ? ValUn + VComissao3 : ValUn;
}

Currency TItemVendaDto::GetSubTotal(bool pComissao3) const
{
    const Currency valUn = GetValUn(pComissao3);
    return Tipo.toUpper() == QLatin1String("C") ? TCalculo::TruncamentoProduto(valUn, Qtde, -2)
                                                : TCalculo::ArredondamentoProduto(valUn, Qtde, -2);
}

Currency TItemVendaDto::GetTotal(bool pComissao3) const
{
    return TCalculo::Arredondamento(GetSubTotal(pComissao3) + GetVAcrescimoTotal() - GetVDescontoTotal(), -2);
}

Currency TItemVendaDto::GetPAcrescimoTotal() const
{
    return uDtoItensVenda_Percentual(GetVAcrescimoTotal(), GetSubTotal(true));
}

Currency TItemVendaDto::GetPDescontoTotal() const
{
    return uDtoItensVenda_Percentual(GetVDescontoTotal(), GetSubTotal(true));
}

Currency TItemVendaDto::GetVComissaoVendedor() const
{
    return uDtoItensVenda_Comissao(GetTotal(false), PComissaoVendedor);
}

Currency TItemVendaDto::GetVComissaoGrupoProdutos() const
{
    return uDtoItensVenda_Comissao(GetTotal(false), PComissaoGrupoProdutos);
}

Currency TItemVendaDto::GetVComissaoTabelaPreco() const
{
    return uDtoItensVenda_Comissao(GetTotal(false), PComissaoTabelaPreco);
}

QString TItemVendaDto::GetM2() const
{
    const QString x = QStringLiteral(" X ");
    return CurrencyToText(QtdeM2) + x + CurrencyToText(AlturaM2) + x + CurrencyToText(LarguraM2);
}

TItemVendaDto *TListaItensVendaDto::Find(int idItem) const
{
    for (TItemVendaDto *item : *this) {
        if (item->IdItem == idItem) {
            return item;
        }
    }
    return nullptr;
}

} // namespace uDtoItensVenda
