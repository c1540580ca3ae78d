#include "database/UDefGrupoEstoque.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefSolicitacao(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "solicitacao",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idSolicitacao",      tpBigInt,  0,  0, AutoInc, Unsigned, "",  PK},
            {"status",             tpString,  1,  0, Nulo,    Signed,   "0", NoKey, "0: Montando / 1: Aguardando / 2: Negada / 3: Autorizada / 4: Cancelada"},
            {"dtEmissao",          tpDate,    0,  0, Nulo},
            {"hrEmissao",          tpTime,    0,  0, Nulo},
            {"dtResposta",         tpDate,    0,  0, Nulo},
            {"hrResposta",         tpTime,    0,  0, Nulo},
            {"idSolicitante",      tpInteger, 0,  0, Nulo,    Signed,   "",  NoKey, "Destinatario/Remetente"},
            {"nomeSolicitante",    tpString,  50, 0, Nulo},
            {"motivoSolicitacao",  tpString,  50, 0, Nulo},
            {"motivoCancelamento", tpString,  50, 0, Nulo},
            {"obs",                tpText,    0,  0, Nulo},
            {"idOperador",         tpInteger, 0,  0, Nulo},
        },
    };
    // clang-format on
    // No expected value: the statement runs when the key is not auto-increment.
    t.AddExtra(TExtras{
        .Nome = "Chave de solicitacao",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaColuna("solicitacao", "idSolicitacao", "EXTRA"),
        .CampoRetConsulta = "EXTRA",
        .SQLsExecucao = {{"ALTER TABLE `:schema`.`solicitacao`",
                          "  MODIFY COLUMN `idSolicitacao` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT"}},
    });
    db.AddTabela(std::move(t), 3);
}
