// The tables the price-table tests build from the system's definitions: products with their
// groups and stock rows, price tables and prices, and the settings table that getId reads.
#pragma once

#include "database/UDB.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"

inline void DefinirTabelasPrecosTeste(TDB &db)
{
    DefConfiguracoes(db);
    DefCategorias(db);
    DefGrupoProduto(db);
    DefMarcas(db);
    DefProdutos(db);
    DefEstoque(db);
    DefProdutosEstoque(db);
    DefTabelaPrecos(db);
    DefPrecos(db);
}
