// `servicos_itens`: an item of a service document with its taxes, and the receipt and invoice it went out in.
#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UDefGrupoServicos.h"

void DefServicosItens(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "servicos_itens",
        .Versao = 4,
        .Campos = {
            // name                type       size dec null     sign      default key    comment
            {"idServicoItem",      tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idServico",          tpInteger, 0,   0,  NaoNulo, Unsigned},
            {"idItem",             tpInteger, 0,   0,  NaoNulo, Unsigned},
            {"cancelado",          tpString,  1,   0,  Nulo,    Signed,   "N"},
            {"motivoCancelamento", tpString,  50,  0,  Nulo},
            {"idProduto",          tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"valUn",              tpDecimal, 9,   3,  Nulo,    Unsigned, "0"},
            {"qtde",               tpDecimal, 10,  3,  Nulo,    Unsigned, "0"},
            {"vSubTotal",          tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"codigoISS",          tpString,  6,   0,  Nulo},
            {"atividade",          tpString,  9,   0,  Nulo},
            {"bcISS",              tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"aliquotaISS",        tpDecimal, 5,   2,  Nulo,    Unsigned, "0"},
            {"vISS",               tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"cstPIS",             tpString,  2,   0,  Nulo},
            {"bcPIS",              tpDecimal, 9,   2,  Nulo,    Unsigned, "0",    NoKey, "base de calculo do PIS"},
            {"pPIS",               tpDecimal, 5,   2,  Nulo,    Unsigned, "0",    NoKey, "Aliquota do PIS"},
            {"vPIS",               tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"cstCOFINS",          tpString,  2,   0,  Nulo},
            {"bcCOFINS",           tpDecimal, 9,   2,  Nulo,    Unsigned, "0",    NoKey, "base de calculo do COFINS"},
            {"pCOFINS",            tpDecimal, 5,   2,  Nulo,    Unsigned, "0",    NoKey, "Aliquota do COFINS"},
            {"vCOFINS",            tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"obs",                tpText,    0,   0,  Nulo},
            {"vIRRF",              tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"vINSS",              tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"vCSLL",              tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"numRps",             tpInteger, 0,   0,  Nulo,    Unsigned},
            {"codVerRps",          tpString,  8,   0,  Nulo},
            {"numNfse",            tpInteger, 0,   0,  Nulo,    Unsigned},
            {"codVerNfse",         tpString,  8,   0,  Nulo},
            {"deducoes",           tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"descCondicional",    tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"descIncondicional",  tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"retencoesFederais",  tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"outrasRetencoes",    tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            {"vTotal",             tpDecimal, 9,   2,  Nulo,    Unsigned, "0"},
            // An item numbered after its document's receipts went out: its receipt still waits
            // for a batch of its own ("S" until then).
            {"rpsPendente",        tpString,  1,   0,  Nulo,    Signed,   "",     NoKey, "S: RPS numerado apos o envio do documento, aguardando lote"},
        },
        .ChavesEstrangeiras = {
            {"FK_servicosItens_servicos", "servicos", {{"idServico", "idServico"}}, Cascade, Cascade},
            {"FK_servicosItens_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
        .Extras = {
            // Items once keyed by document and item number get their own key; such a database keeps it
            // BIGINT. The migration creates the foreign key again.
            TExtras{
                .Nome = "Chave de servicos_itens",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = DefConsultaColuna("servicos_itens", "idServico", "COLUMN_KEY"),
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    DefSqlDropFK("servicos_itens", "FK_servicosItens_servicos"),
                    DefSqlNovaChave("servicos_itens", "idServicoItem"),
                },
            },
        },
    }, 4);
    // clang-format on
}
