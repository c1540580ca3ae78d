#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefArquivos(TDB &db)
{
    TTabela t{
        .Nome = "arquivos",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idArquivo",           tpBigInt,  0,  0, AutoInc, Unsigned, "", PK},
                {"idProcessoHistorico", tpBigInt,  0,  0, Nulo,    Unsigned},
                {"nome",                tpString,  50, 0, Nulo},
                {"conteudo",            tpLogBlob, 0,  0, Nulo},
                // clang-format on
            },
        .ChavesEstrangeiras =
            {
                {"fk_arquivo_processosHistorico",
                 "processos_historico",
                 {{"idProcessoHistorico", "idProcessoHistorico"}},
                 Cascade,
                 Cascade},
            },
    };
    db.AddTabela(std::move(t), 0);
}
