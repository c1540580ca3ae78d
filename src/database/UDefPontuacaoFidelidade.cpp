// The loyalty points earned (tipo 1) and spent (tipo 2) by customers.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefPontuacaoFidelidade(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "pontuacao_fidelidade",
        .Versao = 1,
        .Campos = {
            {"idPontuacao",    tpBigInt,  0, 0, AutoInc, Unsigned, "", PK},
            {"idCliente",      tpInteger, 0, 0, NaoNulo, Unsigned},
            {"dtLancamento",   tpDate,    0, 0, Nulo},
            {"tipo",           tpInteger, 0, 0, NaoNulo, Unsigned},
            {"pontos",         tpInteger, 0, 0, NaoNulo, Unsigned, "1"},
            {"idVenda",        tpBigInt,  0, 0, Nulo,    Unsigned},
            {"idMovimentacao", tpBigInt,  0, 0, Nulo,    Unsigned},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 5);
}
