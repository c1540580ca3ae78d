// The table definitions of processes, routes, deliveries, prospecting and mailing: one function per table, and the
// group function that adds them to the model in their order.
#pragma once

class TDB;

void DefGrupoProcessos(TDB &db);

void DefProcessos(TDB &db);
void DefProcessosBase(TDB &db);
void DefProcessosItens(TDB &db);
void DefProcessosHistorico(TDB &db);
void DefRotas(TDB &db);
void DefEntrega(TDB &db);
void DefEntregaItens(TDB &db);
void DefProspeccao(TDB &db);
void DefMalaDireta(TDB &db);
