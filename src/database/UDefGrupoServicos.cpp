#include "database/UDefGrupoServicos.h"

void DefGrupoServicos(TDB &db)
{
    DefServicos(db);
    DefServicosItens(db);
    DefRps(db);
    DefCps(db);
}
