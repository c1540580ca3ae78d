#include "database/UDefGrupoPessoas.h"

void DefGrupoPessoas(TDB &db)
{
    DefPessoas(db);
    DefPessoasKelmora(db);
    DefClassificacao(db);
    DefSetores(db);
    DefSetoresPorOperador(db);
}
