// The sale and sale-order table.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefVendas(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "vendas",
        .Versao = 8,
        .Campos = {
            {"idVenda",        tpBigInt,  0,   0, AutoInc, Unsigned, "",    PK},
            {"idCliente",      tpInteger, 0,   0, Nulo,    Unsigned},
            {"tipo",           tpString,  3,   0, Nulo,    Signed,   "NOR", NoKey, "NOR=Normal ABS=Abastecimento ESP=Venda em Espera PET=Serviçoes Pet Shop"},
            // The customer's name and the technician's as their person records hold them.
            {"razaoSocial",    tpString,  60,  0, Nulo},
            {"cpfCnpj",        tpString,  18,  0, Nulo},
            {"idVendedor",     tpInteger, 0,   0, Nulo,    Unsigned},
            {"idPlanoVenda",   tpInteger, 0,   0, Nulo,    Unsigned},
            {"status",         tpString,  1,   0, Nulo,    Signed,   "A",   NoKey, "A: Aberta, R: Reservado, C: Cancelada, F: Finalizada"},
            {"dtVenda",        tpDate,    0,   0, Nulo},
            {"hrVenda",        tpTime,    0,   0, Nulo},
            {"comissao",       tpDecimal, 8,   2, Nulo,    Unsigned, "0"},
            {"custoVenda",     tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"subtotal",       tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"pDesconto",      tpDecimal, 6,   3, Nulo,    Unsigned, "0"},
            {"pAcrescimo",     tpDecimal, 6,   3, Nulo,    Unsigned, "0"},
            {"vDesconto",      tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"vAcrescimo",     tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"tipoFrete",      tpInteger, 0,   0, Nulo,    Signed,   "1",   NoKey, "0:FOB, 1:CIF"},
            {"frete",          tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"entrada",        tpString,  1,   0, Nulo,    Signed,   "N"},
            {"vEntrada",       tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"pJuros",         tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"vJuros",         tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"qtdeParcelas",   tpInteger, 0,   0, Nulo,    Unsigned},
            {"vParcela",       tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"vTotal",         tpDecimal, 10,  3, Nulo,    Unsigned, "0"},
            {"pesoLiquido",    tpDecimal, 9,   4, Nulo},
            {"pesoBruto",      tpDecimal, 9,   4, Nulo},
            {"intervalo",      tpString,  100, 0, Nulo},
            {"obs",            tpText,    0,   0, Nulo},
            {"idOrdemServico", tpBigInt,  0,   0, Nulo,    Unsigned},
            {"placaVeiculo",   tpString,  8,   0, Nulo},
            {"chassiVeiculo",  tpString,  17,  0, Nulo},
            {"idPessoaRT",     tpInteger, 0,   0, Nulo,    Unsigned},
            {"nomeRT",         tpString,  60,  0, Nulo},
            {"pRT",            tpDecimal, 5,   2, Nulo,    Unsigned},
            {"vRT",            tpDecimal, 9,   3, Nulo,    Unsigned},
            // The CF-e the SAT issued for the sale, committed before the sale is finished with it.
            {"chaveCFe",       tpString,  47,  0, Nulo},
            {"numCFe",         tpInteger, 0,   0, Nulo,    Unsigned},
            {"serieCFe",       tpBigInt,  0,   0, Nulo,    Unsigned},
            // The SAT session the sale was last sent under, committed before the call: asked first
            // before the sale is sent again.
            {"sessaoCFe",      tpInteger, 0,   0, Nulo,    Unsigned},
            // The SAT or MF-e that session went to: only that device can tell what became of it,
            // and no other register closes the sale while it has not told.
            {"equipamentoCFe", tpString,  60,  0, Nulo},
            // Counts the writes of the sale's row: a close refuses a sale written since it was loaded.
            {"versao",         tpInteger, 0,   0, Nulo,    Unsigned, "0"},
        },
        .Indices = {
            // The period filters of the lists and reports read a range of days.
            {"IDX_vendas_dtVenda", ikIndex, {"dtVenda"}},
            // One sale per coupon: the close looks the key up before it takes a coupon.
            {"IDX_vendas_chaveCFe", ikIndex, {"chaveCFe"}},
        },
        .ChavesEstrangeiras = {
            {"FK_vendas_pessoas_1", "pessoas", {{"idCliente", "idPessoa"}}, NoAction, Cascade},
            {"FK_vendas_pessoas_2", "pessoas", {{"idVendedor", "idPessoa"}}, NoAction, Cascade},
            {"FK_vendas_planoVendas", "plano_vendas", {{"idPlanoVenda", "idPlanoVenda"}}, NoAction, Cascade},
        },
        .Extras = {
            TExtras{
                .Nome = "ALTERANDO pAcrescimo DE vendas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT NUMERIC_PRECISION",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'vendas'",
                                "  AND COLUMN_NAME = 'pAcrescimo'"},
                .CampoRetConsulta = "NUMERIC_PRECISION",
                .Igualdade = "5",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`vendas`",
                     "  MODIFY COLUMN `pAcrescimo` DECIMAL(6,3) UNSIGNED DEFAULT '0.000'"},
                },
            },
        },
    };
    // clang-format on
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("razaoSocial"), 45));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("nomeRT"), 45));
    db.AddTabela(std::move(t), 3);
}
