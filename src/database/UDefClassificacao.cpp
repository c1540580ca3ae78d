#include "database/UDefGrupoPessoas.h"

#include "database/UDB.h"

void DefClassificacao(TDB &db)
{
    TTabela t{
        .Nome = "classificacao",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idClassificacao", tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
                {"descricao",       tpString,  30, 0, Nulo},
                {"corLetra",        tpInteger, 0,  0, Nulo},
                {"corRealce",       tpInteger, 0,  0, Nulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
