#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefCategorias(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "categorias",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idCategoria", tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
            {"descricao",   tpString,  25, 0, Nulo},
        },
    };
    // clang-format on
    // Categories came after the product groups: an older database gets one category per
    // group, with the group's key; a new one gets the default category.
    t.AddExtra(TExtras{
        .Nome = "Categorias dos grupos de produtos",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaQtdeRegistros("categorias"),
        .CampoRetConsulta = "qtde",
        .Igualdade = "0",
        .SQLsExecucao =
            {
                {"INSERT INTO `:schema`.`categorias` (`idCategoria`, `descricao`)",
                 "SELECT `idgrupoProduto`, `descricao` FROM `:schema`.`grupo_produtos`"},
                {"UPDATE `:schema`.`grupo_produtos` SET `idCategoria` = `idgrupoProduto` WHERE `idCategoria` IS NULL"},
            },
    });
    t.AddExtra(TExtras{
        .Nome = "Categoria padrão",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaQtdeRegistros("categorias"),
        .CampoRetConsulta = "qtde",
        .Igualdade = "0",
        .SQLsExecucao = {{"INSERT INTO `:schema`.`categorias` (`idCategoria`, `descricao`) VALUES (1, 'GERAL')"}},
    });
    db.AddTabela(std::move(t), 1);
}
