#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefFornecedorProdutos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "fornecedor_produtos",
        .Versao = 4,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idFornecedorProduto", tpBigInt,  0,  0, AutoInc, Unsigned, "",  PK},
            {"idPessoa",            tpInteger, 0,  0, NaoNulo, Unsigned},
            {"idProduto",           tpBigInt,  0,  0, NaoNulo, Unsigned},
            {"codFornecedor",       tpString,  60, 0, NaoNulo},
            {"fatorConversao",      tpDecimal, 9,  3, Nulo,    Signed,   "1"},
        },
        .ChavesEstrangeiras = {
            {"FK1_fornecedorProdutos_pessoas", "pessoas", {{"idPessoa", "idPessoa"}}, NoAction, Cascade},
            {"FK1_fornecedorProdutos_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    t.AddExtra(TExtras{
        .Nome = "Tamanho de codFornecedor",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaColuna("fornecedor_produtos", "codFornecedor", "CHARACTER_MAXIMUM_LENGTH"),
        .CampoRetConsulta = "CHARACTER_MAXIMUM_LENGTH",
        .Igualdade = "20",
        .SQLsExecucao =
            {{"ALTER TABLE `:schema`.`fornecedor_produtos`",
              "  MODIFY COLUMN `codFornecedor` VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci "
              "NOT NULL"}},
    });
    // A table keyed by the pair of supplier and product gets a key of its own; the migration
    // creates the foreign keys again afterwards.
    t.AddExtra(TExtras{
        .Nome = "Chave de fornecedor_produtos",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = DefConsultaColuna("fornecedor_produtos", "idPessoa", "COLUMN_KEY"),
        .CampoRetConsulta = "COLUMN_KEY",
        .Igualdade = "PRI",
        .SQLsExecucao =
            {
                DefSqlDropFK("fornecedor_produtos", "FK1_fornecedorProdutos_pessoas"),
                DefSqlDropFK("fornecedor_produtos", "FK1_fornecedorProdutos_produtos"),
                DefSqlNovaChave("fornecedor_produtos", "idFornecedorProduto"),
            },
    });
    db.AddTabela(std::move(t), 4);
}
