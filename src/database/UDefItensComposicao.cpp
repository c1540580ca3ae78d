#include "database/UDefGrupoMovimentacao.h"

#include "database/UDB.h"
#include "database/UTriggersEstoque.h"

void DefItensComposicao(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "itens_composicao",
        .Versao = 5,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idItemComposicao",   tpBigInt,  0, 0, AutoInc, Unsigned, "",  PK},
            {"idMovimentacao",     tpBigInt,  0, 0, NaoNulo, Unsigned},
            {"idMovimentacaoItem", tpBigInt,  0, 0, NaoNulo, Unsigned},
            {"idEstoque",          tpInteger, 0, 0, Nulo,    Unsigned, "0"},
            {"idProduto",          tpBigInt,  0, 0, NaoNulo, Unsigned},
            {"qtde",               tpDecimal, 9, 3, Nulo,    Unsigned, "0"},
        },
        // The stock figure of a product at a location subtracts its consumed components.
        .Indices = {
            {"IDX_itens_composicao_produto", ikIndex, {"idProduto", "idEstoque"}},
        },
        .ChavesEstrangeiras = {
            {"FK_itens_composicao_itens", "itens", {{"idMovimentacaoItem", "idMovimentacaoItem"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    const TSQL sql = SQLTriggersItensComposicao();
    if (!db.Sincronizar) {
        for (const TExtras &e : ExtrasTriggersEstoque("itens_composicao", sql, true)) {
            t.AddExtra(e);
        }
    }
    db.AddTabela(std::move(t), 6, &sql);
}
