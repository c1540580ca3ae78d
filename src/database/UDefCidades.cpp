#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefCidades(TDB &db)
{
    TTabela t{
        .Nome = "cidades",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"codCidade", tpString, 7,  0, NaoNulo, Signed, "", PK},
                {"uf",        tpString, 2,  0, Nulo},
                {"cidade",    tpString, 30, 0, Nulo},
                // clang-format on
            },
        .Extras =
            {
                // The city that stands for any place abroad.
                TExtras{
                    .Nome = "CIDADE EXTERIOR",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COUNT(*) AS qtde", "FROM `:schema`.`cidades`",
                                    "WHERE codCidade = '9999999'"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "0",
                    .SQLsExecucao = {{"INSERT INTO `:schema`.`cidades` (codCidade, uf, cidade)",
                                      "VALUES ('9999999', 'EX', 'EXTERIOR')"}},
                },
            },
    };
    db.AddTabela(std::move(t), 1);
}
