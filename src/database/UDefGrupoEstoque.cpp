#include "database/UDefGrupoEstoque.h"

void DefGrupoEstoque(TDB &db)
{
    DefEstoque(db);
    DefNumSeries(db);
    DefProdutosEstoque(db);
    DefSolicitacao(db);
    DefSolicitacaoItens(db);
}
