#include "database/UDefGrupoProcessos.h"

void DefGrupoProcessos(TDB &db)
{
    DefProcessos(db);
    DefProcessosBase(db);
    DefProcessosItens(db);
    DefProcessosHistorico(db);
    DefRotas(db);
    DefEntrega(db);
    DefEntregaItens(db);
    DefProspeccao(db);
    DefMalaDireta(db);
}
