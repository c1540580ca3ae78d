// The tables of fiscal movements: the movement record, its items and the components they
// consume, and the documents a movement refers to; their definitions carry the stock
// triggers (UTriggersEstoque), as own triggers or, in synchronised mode, as journal-trigger lines.
#pragma once

class TDB;

void DefItens(TDB &db);
void DefItensComposicao(TDB &db);
void DefMovimentacao(TDB &db);
void DefNotasReferenciadas(TDB &db);
// The notes sent without a definite answer yet (their keys and bytes).
void DefNFeEnvios(TDB &db);

// The group's tables in the order of work.
void DefGrupoMovimentacao(TDB &db);
