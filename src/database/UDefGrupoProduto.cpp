#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefGrupoProduto(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "grupo_produtos",
        .Versao = 2,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idgrupoProduto", tpInteger, 0,  0, AutoInc, Unsigned, "",  PK},
            {"idCategoria",    tpInteger, 0,  0, Nulo,    Unsigned},
            {"tpRestaurante",  tpString,  1,  0, Nulo,    Signed,   "N", NoKey, "S: Sim; N: Não"},
            {"tpFracionado",   tpString,  1,  0, Nulo,    Signed,   "N", NoKey, "S: Sim; N: Não"},
            {"descricao",      tpString,  25, 0, Nulo},
            {"tipo",           tpString,  1,  0, Nulo,    Signed,   "",  NoKey, "P-Produto / S-Serviço / V-Veiculo"},
            {"SubTipo",        tpString,  2,  0, Nulo,    Signed,   "",  NoKey, "00 Mercadoria para Revenda; 01 Matéria-Prima; 02 Embalagem; 03 Produto em Processo; 04 Produto Acabado; 05 Subproduto; 06 Produto Intermediário; 07 Material de Uso e Consumo; 08 Ativo Imobilizado; 09 Serviços; 10 Outros insumos; 99 Outras"},
            {"comissaoVenda",  tpDecimal, 5,  2, Nulo,    Unsigned, "0"},
        },
        .ChavesEstrangeiras = {
            {"FK1_grupo_produtos_categorias", "categorias", {{"idCategoria", "idCategoria"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    t.AddExtra(TExtras{
        .Nome = "Grupo de produtos padrão",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaQtdeRegistros("grupo_produtos"),
        .CampoRetConsulta = "qtde",
        .Igualdade = "0",
        .SQLsExecucao =
            {
                {"INSERT INTO `:schema`.`grupo_produtos` (`idgrupoProduto`, `descricao`, `tipo`, `SubTipo`)",
                 "VALUES (1, 'GERAL', 'P', '00')"},
                {"UPDATE `:schema`.`grupo_produtos`",
                 "SET `idCategoria` = (SELECT `idCategoria` FROM `:schema`.`categorias` LIMIT 1)",
                 "WHERE `idCategoria` IS NULL"},
            },
    });
    db.AddTabela(std::move(t), 2);
}
