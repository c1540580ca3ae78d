// The table definitions of pets and clinic: one function per table, and the group
// function that adds them to the model in their order.
#pragma once

class TDB;

void DefGrupoClinica(TDB &db);

void DefPets(TDB &db);
void DefPetsProprietarios(TDB &db);
void DefAgendaServ(TDB &db);
void DefPlanosVacinacao(TDB &db);
void DefPlanosVacinacaoItens(TDB &db);
void DefExamesItens(TDB &db);
void DefSinaisVitais(TDB &db);
void DefLeitos(TDB &db);
void DefAcompanhamento(TDB &db);
void DefReceituarioPet(TDB &db);
void DefAmostras(TDB &db);
