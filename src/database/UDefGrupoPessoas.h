// The register of persons with its pet-shop kinds, the customer classifications, the sectors
// of the shop and the operators of each sector.
#pragma once

class TDB;

void DefPessoas(TDB &db);
void DefPessoasKelmora(TDB &db); // the pet-shop kinds of pessoas; after DefPessoas
void DefClassificacao(TDB &db);
void DefSetores(TDB &db);
void DefSetoresPorOperador(TDB &db);

void DefGrupoPessoas(TDB &db);
