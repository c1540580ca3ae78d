#include "database/UDefGrupoEstoque.h"

#include "database/UDB.h"
#include "database/UTriggersEstoque.h"

void DefProdutosEstoque(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos_estoque",
        .Versao = 2,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idProduto", tpBigInt,      0,  0, NaoNulo, Unsigned, "",  PK},
            {"estoque",   tpDecimal,     10, 3, Nulo,    Signed,   "0"},
            {"alterado",  tpTimeStampUp, 0,  0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_produtos_estoque_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    // Stock moves only through triggers; in synchronised mode the journal carries it as
    // differences (its update lines), never as rows of this table.
    const TSQL sql = SQLTriggersProdutosEstoque();
    db.AddTabela(std::move(t), 7, &sql, TSincronizacao());
}
