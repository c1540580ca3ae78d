// The financial accounts: cash registers and bank accounts with their boleto data.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefCaixas(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "caixas",
        .Versao = 2,
        .Campos = {
            {"idCaixa",       tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
            {"tipo",          tpString,  1,  0, Nulo,    Signed,   "", NoKey, "C: Caixa; B: banco"},
            {"descricao",     tpString,  45, 0, Nulo},
            {"codBanco",      tpString,  20, 0, Nulo},
            {"layout",        tpInteger, 0,  0, Nulo,    Unsigned, "", NoKey, "Layout do boleto ex SICOB/SIGCB"},
            {"agencia",       tpString,  20, 0, Nulo},
            {"conta",         tpString,  20, 0, Nulo},
            {"codigoCedente", tpString,  20, 0, Nulo},
            {"convenio",      tpString,  20, 0, Nulo},
            {"carteira",      tpString,  3,  0, Nulo},
            {"modalidade",    tpString,  3,  0, Nulo},
            {"aceite",        tpString,  1,  0, Nulo},
            {"vCusto",        tpDecimal, 5,  2, Nulo},
            {"obsDoBoleto",   tpText,    0,  0, Nulo},
            // The account holder's name and address: the company's, as wide as its own columns.
            {"razaoSocial",   tpString,  60, 0, Nulo},
            {"cnpj",          tpString,  18, 0, Nulo},
            {"codCidade",     tpString,  7,  0, Nulo},
            {"uf",            tpString,  2,  0, Nulo},
            {"cidade",        tpString,  30, 0, Nulo},
            {"bairro",        tpString,  60, 0, Nulo},
            {"logradouro",    tpString,  60, 0, Nulo},
            {"numero",        tpString,  60, 0, Nulo},
        },
        .Extras = {
            TExtras{
                .Nome = "CARTEIRA DE caixas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT CHARACTER_MAXIMUM_LENGTH",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'caixas'",
                                "  AND COLUMN_NAME = 'carteira'"},
                .CampoRetConsulta = "CHARACTER_MAXIMUM_LENGTH",
                .Igualdade = "2",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`caixas`",
                     "  MODIFY COLUMN `carteira` VARCHAR(3) DEFAULT NULL"},
                },
            },
        },
    };
    // clang-format on
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("razaoSocial"), 45));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("bairro"), 30));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("logradouro"), 40));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("numero"), 5));
    db.AddTabela(std::move(t), 1);
}
