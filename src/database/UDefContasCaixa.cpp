// The chart of cash accounts.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefContasCaixa(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "contas_caixa",
        .Versao = 1,
        .Campos = {
            {"codContasCaixa",  tpString,  12, 0, NaoNulo, Signed, "",  PK},
            {"descricao",       tpString,  45, 0, Nulo},
            {"tipo",            tpString,  1,  0, Nulo,    Signed, "",  NoKey, "S:soma; L:lançamento; B: conta banco"},
            {"tipoLancamento",  tpString,  1,  0, Nulo,    Signed, "",  NoKey, "C: credito; D: debito"},
            {"drg",             tpString,  1,  0, Nulo,    Signed, "N", NoKey, "DRG"},
            {"drgBase",         tpInteger, 0,  0, Nulo,    Signed, "0", NoKey, "1: Contas; 2:Livro caixa; 3:Vendas"},
            {"tpTransferencia", tpInteger, 0,  0, Nulo,    Signed, "0", NoKey, "0: Não; 1:Sim"},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
