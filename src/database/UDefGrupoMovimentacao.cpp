#include "database/UDefGrupoMovimentacao.h"

void DefGrupoMovimentacao(TDB &db)
{
    DefItens(db);
    DefItensComposicao(db);
    DefMovimentacao(db);
    DefNotasReferenciadas(db);
    DefNFeEnvios(db);
}
