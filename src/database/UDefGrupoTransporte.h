// The table definitions of transport and cargo manifests: one function per table, and the group
// function that adds them to the model in their order.
#pragma once

class TDB;

void DefGrupoTransporte(TDB &db);

void DefManifesto(TDB &db);
void DefCidadeManifesto(TDB &db);
void DefNfeManifesto(TDB &db);
void DefUnidadesTransporte(TDB &db);
void DefLacres(TDB &db);
void DefPercuso(TDB &db);
void DefMotorista(TDB &db);
void DefVeiculos(TDB &db);
void DefValesPed(TDB &db);
void DefConhecimentoTransporte(TDB &db);
