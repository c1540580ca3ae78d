// The table definitions of services and service invoices: one function per table, and the group
// function that adds them to the model in their order.
#pragma once

class TDB;

void DefGrupoServicos(TDB &db);

void DefServicos(TDB &db);
void DefServicosItens(TDB &db);
void DefRps(TDB &db);
void DefCps(TDB &db);
