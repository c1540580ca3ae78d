#include "database/UDefGrupoClinica.h"

void DefGrupoClinica(TDB &db)
{
    DefPets(db);
    DefPetsProprietarios(db);
    DefAgendaServ(db);
    DefPlanosVacinacao(db);
    DefPlanosVacinacaoItens(db);
    DefExamesItens(db);
    DefSinaisVitais(db);
    DefLeitos(db);
    DefAcompanhamento(db);
    DefReceituarioPet(db);
    DefAmostras(db);
}
