// The CF-e data of a counter sale: fills the SAT sale record from the sale held in memory (the
// consumer, the remarks, one item per product item with its prices balanced against the sale
// item's total and its tax codes, and the payment groups by kind with the change handed back).
// It only reads the database, inside the sale's open transaction.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

class TConexao;
class TSATDto;
class TVendaDto;
namespace uDtoFormaPgto {
class TListaFormaPgto;
}
namespace uDtoItensVenda {
class TItemVendaDto;
}

class TVendaSAT
{
public:
    // EParamError "Informe um conector" without a connection; keeps it (not owned).
    explicit TVendaSAT(TConexao *conector);
    // As above, then fills dtoSAT from the sale. Without an open CF-e numbering authorisation it
    // raises EPropertyError before dtoSAT is touched. The items stop at the first one that cannot
    // be built; the payment groups are built all the same and then EParamError carries that
    // item's message. EParamError "Informe a venda" without a sale.
    TVendaSAT(TConexao *conector, TSATDto *dtoSAT, const TVendaDto *dtoVenda,
              const uDtoFormaPgto::TListaFormaPgto *ListaPagamento, Currency ValorTroco);
    TVendaSAT(const TVendaSAT &) = delete;
    TVendaSAT &operator=(const TVendaSAT &) = delete;

    // One CF-e item numbered idItem from one sale item, appended to dtoSAT.Itens; Value its
    // index, -1 (HasError, with the reason) when the product lacks a tax code or a CFOP, or its
    // ICMS code is not one the company's regime (Empresa.CRT) sends in a CF-e.
    TReturnInteger AddItem(TSATDto *dtoSAT, const uDtoItensVenda::TItemVendaDto *item, int idItem);

private:
    TConexao *fConector;
};
