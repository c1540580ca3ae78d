// The tables of stock and internal requests: stock locations, the stock quantity of each
// product (written only by triggers), serial numbers, and the requests with their items.
#pragma once

class TDB;

void DefEstoque(TDB &db);
void DefNumSeries(TDB &db);
void DefProdutosEstoque(TDB &db);
void DefSolicitacao(TDB &db);
void DefSolicitacaoItens(TDB &db);

// The group's tables in the order of work.
void DefGrupoEstoque(TDB &db);
