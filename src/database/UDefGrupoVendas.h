// The tables of sales and sale orders with their items, sale plans, loyalty points,
// commissions, card terminals and purchase orders, one definition function each.
#pragma once

class TDB;
struct TTabela;

void DefVendas(TDB &db);
// The base definition with the pet-shop extension applied.
void DefItensVendas(TDB &db);
// The clinical columns, keys and extras of itens_vendas; applied to the definition before it
// joins the model, because the journal triggers are built from the table as it is added.
void DefItensVendasPet(TTabela &itensVendas);
void DefPlanoVendas(TDB &db);
void DefPontuacaoFidelidade(TDB &db);
void DefComissoes(TDB &db);
void DefMaquinetaPOS(TDB &db);
void DefCompras(TDB &db);
void DefItensCompras(TDB &db);

// All of the above, in this order.
void DefGrupoVendas(TDB &db);
