// `planos_vacinacao_itens`: the doses of a vaccination plan.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefPlanosVacinacaoItens(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "planos_vacinacao_itens",
        .Versao = 1,
        .Campos = {
            // name         type       size dec null     sign      default key comment
            {"idPlanoItem", tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idPlano",     tpInteger, 0,   0,  NaoNulo, Unsigned},
            {"idProduto",   tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"dosagem",     tpDecimal, 6,   2,  Nulo,    Unsigned},
            {"intervalo",   tpInteger, 0,   0,  Nulo,    Unsigned},
        },
        .ChavesEstrangeiras = {
            {"fk_planosVacinacaoItens_planosVacinacao", "planos_vacinacao", {{"idPlano", "idPlano"}}, Cascade, Cascade},
            {"fk_planosVacinacaoItens_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
    }, 4);
    // clang-format on
}
