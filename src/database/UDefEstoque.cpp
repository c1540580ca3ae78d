#include "database/UDefGrupoEstoque.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefEstoque(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "estoque",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idEstoque", tpInteger, 0,  0, AutoInc, Unsigned, "",  PK},
            {"status",    tpString,  1,  0, Nulo,    Signed,   "A"},
            {"descricao", tpString,  30, 0, Nulo},
        },
    };
    // clang-format on
    t.AddExtra(TExtras{
        .Nome = "Estoque padrão",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaQtdeRegistros("estoque"),
        .CampoRetConsulta = "qtde",
        .Igualdade = "0",
        .SQLsExecucao =
            {{"INSERT INTO `:schema`.`estoque` (`idEstoque`, `status`, `descricao`) VALUES ('1', 'A', 'GERAL')"}},
    });
    db.AddTabela(std::move(t), 1);
}
