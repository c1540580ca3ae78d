#include "database/UDefGrupoEmpresa.h"

void DefGrupoEmpresa(TDB &db)
{
    DefEmpresa(db);
    DefAidfs(db);
    DefCfops(db);
    DefNatOp(db);
    DefNatReceita(db);
    DefNcm(db);
    DefCest(db);
    DefCnaes(db);
    DefImpostos(db);
    DefSimp(db);
    DefPaises(db);
    DefCidades(db);
}
