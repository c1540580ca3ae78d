// The tables of sales and sale orders with their items, sale plans, loyalty points,
// commissions, card terminals, purchase orders and the SAT sessions, one definition function each.
#pragma once

class TDB;

void DefVendas(TDB &db);
void DefItensVendas(TDB &db);
void DefItensVendasPet(TDB &db); // the clinical columns, keys and extras of itens_vendas; after DefItensVendas
void DefPlanoVendas(TDB &db);
void DefPontuacaoFidelidade(TDB &db);
void DefComissoes(TDB &db);
void DefMaquinetaPOS(TDB &db);
void DefCompras(TDB &db);
void DefItensCompras(TDB &db);
void DefSessoesCFe(TDB &db);

// All of the above, in this order.
void DefGrupoVendas(TDB &db);
