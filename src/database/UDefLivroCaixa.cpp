// The cash book.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefLivroCaixa(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "livro_caixa",
        .Versao = 4,
        .Campos = {
            {"idLivroCaixa",   tpInteger,  0,   0, AutoInc, Unsigned, "",  PK},
            {"dtLancamento",   tpDateTime, 0,   0, Nulo,    Signed,   "",  NoKey, "Data e hora em que o valor deve ser contabilizado"},
            {"dtCadastro",     tpDateTime, 0,   0, Nulo,    Signed,   "",  NoKey, "Data de Lançamento do Registro"},
            {"tipo",           tpString,   1,   0, Nulo,    Signed,   "",  NoKey, "C: credito; D: debito"},
            {"valor",          tpDecimal,  8,   2, Nulo,    Unsigned, "0"},
            {"historico",      tpString,   100, 0, Nulo},
            {"codContasCaixa", tpString,   12,  0, Nulo},
            {"caixa",          tpInteger,  0,   0, Nulo,    Unsigned, "",  NoKey, "operador que gerou o lançamento"},
            {"idCaixa",        tpInteger,  0,   0, NaoNulo, Unsigned, "",  NoKey, "financeiro"},
            {"docGerador",     tpString,   20,  0, Nulo},
            {"codTipoPg",      tpString,   2,   0, Nulo},
            {"leitura",        tpDecimal,  12,  3, Nulo,    Unsigned, "0", NoKey, "Leitura água/Energia/KM"},
        },
        // A register's entries of a period: the register-session balance and report. Every
        // register's entries of a period: the cash book's list. The cash book's sums of one kind
        // before or within a period, read from the index alone.
        .Indices = {
            {"IDX_livro_caixa_caixa_lancamento", ikIndex, {"idCaixa", "dtLancamento"}},
            {"IDX_livro_caixa_lancamento", ikIndex, {"dtLancamento"}},
            {"IDX_livro_caixa_tipo_lancamento", ikIndex, {"tipo", "dtLancamento", "idCaixa", "codTipoPg", "valor"}},
        },
        .ChavesEstrangeiras = {
            {"FK_livro_caixa_1", "contas_caixa", {{"codContasCaixa", "codContasCaixa"}}, NoAction, Cascade},
            {"FK_livro_caixa_4", "tipo_pg", {{"codTipoPg", "codTipoPg"}}, NoAction, Cascade},
        },
        .Extras = {
            TExtras{
                .Nome = "DATAS E HORAS DE livro_caixa",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT COLUMN_TYPE",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'livro_caixa'",
                                "  AND COLUMN_NAME = 'dtLancamento'"},
                .CampoRetConsulta = "COLUMN_TYPE",
                .Igualdade = "date",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`livro_caixa`",
                     "  MODIFY COLUMN `dtLancamento` DATETIME DEFAULT NULL COMMENT 'Data e hora em que o valor deve ser contabilizado',",
                     "  MODIFY COLUMN `dtCadastro` DATETIME DEFAULT NULL COMMENT 'Data de Lançamento do Registro'"},
                },
            },
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 6);
}
