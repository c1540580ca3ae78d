// The deposit of a service ticket's item, apart from the ticket screen: the register check, then
// one paid receivable of the ticket posted through the account poster (its cash-book entry on the
// workstation's register). The ticket screen's save and any other caller post it the same way.
#pragma once

#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

class TConexao;
class TDM1;

namespace CalcaoRap {

// Posts aItem's deposit (VCalcao, paid with CodTipoPg) on ticket aRap for register IdCaixaAtual
// and operator IdOperadorLogado, without a commit; the result is the new account's key. An item
// that already has its account gives that key and posts nothing. A register the check refuses
// fails with an empty message (the check showed its warning); missing settings fail with the
// message the screen shows. aDM: the data module the poster writes through (nullptr: the
// program's).
TReturnInt64 Lancar(TConexao *aConector, const DtoVendas::TVendasDto &aRap, const DtoItensVendas::TItemVendaDto &aItem,
                    TDM1 *aDM = nullptr);

} // namespace CalcaoRap
