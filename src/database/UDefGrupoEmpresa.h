// The company's record, the numbering ranges of fiscal documents and the fiscal catalogues
// that products, persons and movements point to.
#pragma once

class TDB;

void DefEmpresa(TDB &db);
void DefAidfs(TDB &db);
void DefCfops(TDB &db);
void DefNatOp(TDB &db);
void DefNatReceita(TDB &db);
void DefNcm(TDB &db);
void DefCest(TDB &db);
void DefCnaes(TDB &db);
void DefImpostos(TDB &db);
void DefSimp(TDB &db);
void DefPaises(TDB &db);
void DefCidades(TDB &db);

void DefGrupoEmpresa(TDB &db);
