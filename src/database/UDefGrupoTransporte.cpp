#include "database/UDefGrupoTransporte.h"

void DefGrupoTransporte(TDB &db)
{
    DefManifesto(db);
    DefCidadeManifesto(db);
    DefNfeManifesto(db);
    DefUnidadesTransporte(db);
    DefLacres(db);
    DefPercuso(db);
    DefMotorista(db);
    DefVeiculos(db);
    DefValesPed(db);
    DefConhecimentoTransporte(db);
}
