// The receivable and payable instalments, from launch to write-off, reversal or cancellation.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefContas(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "contas",
        .Versao = 9,
        .Campos = {
            {"idConta",               tpBigInt,      0,    0, AutoInc, Unsigned, "",  PK},
            {"tpOrigem",              tpString,      10,   0, NaoNulo, Signed,   "-", NoKey, "DNF: Doc Nao Fiscal; MOV: movimentacao; -: não informado"},
            {"tipo",                  tpString,      1,    0, Nulo,    Signed,   "",  NoKey, "C: credito; D: debito"},
            {"status",                tpString,      1,    0, Nulo,    Signed,   "",  NoKey, "A: Aberta; P: Paga; C: Cancelada"},
            {"idOrigem",              tpBigInt,      0,    0, Nulo,    Unsigned, "",  NoKey, "registra a id do codumento de origem"},
            {"idPessoa",              tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "Id da pessoa associada a conta"},
            {"parcela",               tpInteger,     0,    0, Nulo,    Unsigned, "0"},
            {"qtdeParcelas",          tpInteger,     0,    0, Nulo,    Unsigned, "0"},
            {"historico",             tpString,      1000, 0, Nulo,    Signed,   "0"},
            {"codContasCaixa",        tpString,      12,   0, Nulo,    Signed,   "0"},
            {"caixaLancamento",       tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "Id do operador responsavel pelo lançamento"},
            {"idCaixa",               tpInteger,     0,    0, NaoNulo, Unsigned, "",  NoKey, "financeiro"},
            {"dtLancamento",          tpDateTime,    0,    0, Nulo},
            {"dtVencimento",          tpDate,        0,    0, Nulo},
            {"dtPrevisao",            tpDate,        0,    0, Nulo},
            {"valor",                 tpDecimal,     8,    2, Nulo,    Unsigned, "0"},
            {"valDesconto",           tpDecimal,     8,    2, Nulo,    Unsigned, "0"},
            {"valMulta",              tpDecimal,     8,    2, Nulo,    Unsigned, "0", NoKey, "Percentual de multa"},
            {"valJuros",              tpDecimal,     8,    2, Nulo,    Unsigned, "0", NoKey, "Percentual de juros por dia de atraso"},
            {"valTaxa",               tpDecimal,     8,    2, Nulo,    Unsigned, "0", NoKey, "é o valor descontado da empresa pela operadora ao financiar a venda"},
            {"caixaBaixa",            tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "Id do operador responsavel pela baixa"},
            {"dtBaixa",               tpDateTime,    0,    0, Nulo,    Signed,   "",  NoKey, "Data em que a conta foi paga"},
            {"codTipoPg",             tpString,      2,    0, NaoNulo},
            {"valBaixa",              tpDecimal,     8,    2, Nulo,    Signed,   "0", NoKey, "Valor recebido"},
            {"motivoExtorno",         tpString,      50,   0, Nulo,    Signed,   "",  NoKey, "Motivo pelo qual a conta foi estornada"},
            {"caixaExtorno",          tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "Id do operador responsavel pelo extorno"},
            {"dtExtorno",             tpDateTime,    0,    0, Nulo},
            {"motivoCancelamento",    tpString,      50,   0, Nulo,    Signed,   "",  NoKey, "Motivo pelo qual a conta foi cancelada"},
            {"dtCancelamento",        tpDateTime,    0,    0, Nulo,    Signed,   "",  NoKey, "Data em que a conta foi cancelada"},
            {"idBancoBoleto",         tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "Banco do boleto"},
            {"idCentroCusto",         tpInteger,     0,    0, Nulo,    Unsigned},
            {"TipoIntegracao",        tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "1: TEF; 2: POS"},
            {"NumeroControle",        tpString,      6,    0, Nulo},
            {"CNPJRedeAdquirente",    tpString,      14,   0, Nulo},
            {"CodigoBandeira",        tpInteger,     0,    0, Nulo,    Unsigned, "",  NoKey, "01: Visa;  02: Mastercard; 03: American Express; 04: Sorocred; 05: Diners Club; 06: Elo; 07: Hipercard; 08: Aura; 09: Cabal; 99: Outros"},
            {"NumeroAutorizacaoRede", tpString,     128,   0, Nulo},
            {"IdFila",                tpString,      9,    0, Nulo},
            {"BinCartao",             tpString,      6,    0, Nulo},
            {"DonoCartao",            tpString,      45,   0, Nulo},
            {"DataExpiracao",         tpString,      5,    0, Nulo},
            {"InstituicaoFinanceira", tpString,      45,   0, Nulo},
            {"UltimosQuatroDigitos",  tpString,      4,    0, Nulo},
            {"obs",                   tpText,        0,    0, Nulo},
            {"dtUltimaAlteracao",     tpTimeStampUp, 0,    0, NaoNulo, Signed,   "",  NoKey, "Data da ultima alteração do registro."},
        },
        // A register's receivables by origin: the register-session report's sales.
        .Indices = {
            {"IDX_contas_caixa_origem", ikIndex, {"idCaixa", "tpOrigem", "idOrigem"}},
            // A document's receivables, whatever the register: the tax files ask per document.
            {"IDX_contas_origem", ikIndex, {"tpOrigem", "idOrigem"}},
        },
        .ChavesEstrangeiras = {
            {"FK_contas_tipoPg", "tipo_pg", {{"codTipoPg", "codTipoPg"}}, NoAction, Cascade},
            {"FK_contas_contasCaixa", "contas_caixa", {{"codContasCaixa", "codContasCaixa"}}, NoAction, Cascade},
        },
        .Extras = {
            TExtras{
                .Nome = "AUTO_INCREMENT DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT EXTRA",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'contas'",
                                "  AND COLUMN_NAME = 'idConta'"},
                .CampoRetConsulta = "EXTRA",
                .Igualdade = "",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  MODIFY COLUMN `idConta` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT"},
                },
            },
            TExtras{
                .Nome = "MULTA E JUROS DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT NUMERIC_PRECISION",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'contas'",
                                "  AND COLUMN_NAME = 'valMulta'"},
                .CampoRetConsulta = "NUMERIC_PRECISION",
                .Igualdade = "5",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  MODIFY COLUMN `valMulta` DECIMAL(8,2) UNSIGNED DEFAULT '0.00' COMMENT 'Percentual de multa',",
                     "  MODIFY COLUMN `valJuros` DECIMAL(8,2) UNSIGNED DEFAULT '0.00' COMMENT 'Percentual de juros por dia de atraso'"},
                },
            },
            TExtras{
                .Nome = "HISTORICO DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT CHARACTER_MAXIMUM_LENGTH",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'contas'",
                                "  AND COLUMN_NAME = 'historico'"},
                .CampoRetConsulta = "CHARACTER_MAXIMUM_LENGTH",
                .Igualdade = "100",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  MODIFY COLUMN `historico` VARCHAR(1000) DEFAULT NULL"},
                },
            },
            // A PIX transaction id (32 characters) and the NFC-e's cAut (up to 128,
            // leiauteNFe_v4.00.xsd) did not fit the card network's 20.
            TExtras{
                .Nome = "AUTORIZACAO REDE DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT CHARACTER_MAXIMUM_LENGTH",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'contas'",
                                "  AND COLUMN_NAME = 'NumeroAutorizacaoRede'"},
                .CampoRetConsulta = "CHARACTER_MAXIMUM_LENGTH",
                .Igualdade = "20",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  MODIFY COLUMN `NumeroAutorizacaoRede` VARCHAR(128) DEFAULT NULL"},
                },
            },
            TExtras{
                .Nome = "DATAS E HORAS DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT COLUMN_TYPE",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'contas'",
                                "  AND COLUMN_NAME = 'dtLancamento'"},
                .CampoRetConsulta = "COLUMN_TYPE",
                .Igualdade = "date",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  MODIFY COLUMN `dtLancamento` DATETIME DEFAULT NULL,",
                     "  MODIFY COLUMN `dtBaixa` DATETIME DEFAULT NULL COMMENT 'Data em que a conta foi paga',",
                     "  MODIFY COLUMN `dtExtorno` DATETIME DEFAULT NULL"},
                },
            },
            // Rows of older databases without a last-change time take the date of their last
            // event. The floor is the earliest time a TIMESTAMP holds in the session's time zone
            // (a plain '1970-01-01' is out of range east of and at UTC), never before 1970-01-01.
            // Only the statuses that a statement below settles are counted, so that the check
            // turns false once they have run.
            TExtras{
                .Nome = "ULTIMA ALTERACAO DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT IF(COUNT(*) > 0, 1, 0) AS Qtde",
                                "FROM `:schema`.`contas`",
                                "WHERE dtUltimaAlteracao = 0",
                                "  AND status IN ('P', 'A', 'C')"},
                .CampoRetConsulta = "Qtde",
                .Igualdade = "1",
                .SQLsExecucao = {
                    {"UPDATE `:schema`.`contas`",
                     "SET dtUltimaAlteracao = IF(`dtBaixa` > GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)), `dtBaixa`, GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)))",
                     "WHERE dtUltimaAlteracao = 0",
                     "  AND status = 'P'"},
                    {"UPDATE `:schema`.`contas`",
                     "SET dtUltimaAlteracao = IF(`dtLancamento` > GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)), `dtLancamento`, GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)))",
                     "WHERE dtUltimaAlteracao = 0",
                     "  AND status = 'A' AND dtExtorno IS NULL"},
                    {"UPDATE `:schema`.`contas`",
                     "SET dtUltimaAlteracao = IF(`dtExtorno` > GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)), `dtExtorno`, GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)))",
                     "WHERE dtUltimaAlteracao = 0",
                     "  AND status = 'A' AND dtExtorno IS NOT NULL"},
                    {"UPDATE `:schema`.`contas`",
                     "SET dtUltimaAlteracao = IF(`dtCancelamento` > GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)), `dtCancelamento`, GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)))",
                     "WHERE dtUltimaAlteracao = 0",
                     "  AND status = 'C' AND dtCancelamento IS NOT NULL"},
                    {"UPDATE `:schema`.`contas`",
                     "SET dtUltimaAlteracao = IF(`dtLancamento` > GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)), `dtLancamento`, GREATEST('1970-01-01 00:00:00', FROM_UNIXTIME(1)))",
                     "WHERE dtUltimaAlteracao = 0",
                     "  AND status = 'C' AND dtCancelamento IS NULL"},
                },
                .CorrecaoDados = true,
            },
            // A data fix is no change of the account: its last-change time stays. An account
            // without a due date cannot get a forecast from it; it is left out so that the check
            // turns false once the others are done.
            TExtras{
                .Nome = "PREVISAO DE contas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT IF(COUNT(*) > 0, 1, 0) AS Qtde",
                                "FROM `:schema`.`contas`",
                                "WHERE (dtPrevisao IS NULL OR dtPrevisao = 0)",
                                "  AND dtVencimento <> 0"},
                .CampoRetConsulta = "Qtde",
                .Igualdade = "1",
                .SQLsExecucao = {
                    {"UPDATE `:schema`.`contas`",
                     "SET dtPrevisao = dtVencimento,",
                     "    dtUltimaAlteracao = dtUltimaAlteracao",
                     "WHERE (dtPrevisao IS NULL OR dtPrevisao = 0)",
                     "  AND dtVencimento <> 0"},
                },
                .CorrecaoDados = true,
            },
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 5);
}
