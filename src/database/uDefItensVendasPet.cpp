// The pet-shop extension of itens_vendas: consultations, hospitalisations, dose applications
// and exams are items of a sale of a clinical kind. Adds columns, keys and extras, not a version.
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UDefGrupoVendas.h"

void DefItensVendasPet(TDB &db)
{
    TTabela *t = db.Tabela(QStringLiteral("itens_vendas"));
    if (!t) {
        throw Exception(QStringLiteral("DefItensVendasPet:\rA tabela itens_vendas não foi definida."));
    }
    // clang-format off
    t->Campos << QList<TCampo>{
        {"idPet",                  tpInteger,  0,  0, Nulo,    Unsigned},
        {"status",                 tpSmallInt, 0,  0, Nulo,    Unsigned, "0", NoKey, "Sem, Pendente, Concluida, Cancelada"},
        {"dataHora",               tpDateTime, 0,  0, Nulo},
        {"idSinalVital",           tpInteger,  0,  0, Nulo,    Unsigned, "",  NoKey, "sv da consulta"},
        {"idSinalVitalRet",        tpInteger,  0,  0, Nulo,    Unsigned, "",  NoKey, "sv do retorno"},
        {"queixa",                 tpText,     0,  0, Nulo},
        {"dieta",                  tpText,     0,  0, Nulo},
        {"anamnese",               tpText,     0,  0, Nulo},
        {"exameFisico",            tpText,     0,  0, Nulo},
        {"diagnostico",            tpText,     0,  0, Nulo},
        {"dhRetorno",              tpDateTime, 0,  0, Nulo},
        {"anamneseRet",            tpText,     0,  0, Nulo},
        {"idLeito",                tpInteger,  0,  0, Nulo,    Unsigned},
        {"idConta",                tpBigInt,   0,  0, Nulo,    Unsigned, "",  NoKey, "id da conta usada para registrar o calção da internação"},
        {"estado",                 tpSmallInt, 0,  0, Nulo,    Unsigned, "0", NoKey, "Sem, Normal, Requer Atenção, Grave, Gravíssimo"},
        {"dhFim",                  tpDateTime, 0,  0, Nulo,    Signed,   "",  NoKey, "data e hora do checkout"},
        {"idReceituarioPet",       tpInteger,  0,  0, Nulo,    Unsigned},
        {"dosagem",                tpDecimal,  7,  2, Nulo,    Unsigned, "0", NoKey, "ml aplicados, com os decimais da prescrição"},
        {"idAmostra",              tpInteger,  0,  0, Nulo,    Unsigned},
        {"idAnalisador",           tpInteger,  0,  0, Nulo,    Unsigned},
        {"pComissaoAnalisador",    tpDecimal,  6,  3, Nulo,    Unsigned, "0", NoKey, "percentual pago ao patologista"},
    };
    const QList<TChaveEstrangeira> chaves{
        {"fk_itensVendas_pets", "pets", {{"idPet", "idPet"}}, NoAction, Cascade},
        {"fk_itensVendas_receituarioPet", "receituario_pet", {{"idReceituarioPet", "idReceituarioPet"}}, Cascade, Cascade},
        {"fk_itensVendas_sinaisVitais_1", "sinais_vitais", {{"idSinalVital", "idSinalVital"}}, NoAction, Cascade},
        {"fk_consultas_sinaisVitais_2", "sinais_vitais", {{"idSinalVitalRet", "idSinalVital"}}, NoAction, Cascade},
        {"fk_itensVendas_leitos", "leitos", {{"idLeito", "idLeito"}}, NoAction, Cascade},
        {"fk_itensVendas_amostras", "amostras", {{"idAmostra", "idAmostra"}}, Cascade, Cascade},
    };
    const QList<TExtras> extras{
        // An application's dose was whole millilitres, cutting the prescription's 2,50 ml to 2.
        TExtras{
            .Nome = "DECIMAIS DA DOSAGEM DE itens_vendas",
            .OrdemExecucao = oeAntesDasTabelas,
            .SQLConsulta = {"SELECT DATA_TYPE",
                            "FROM information_schema.COLUMNS",
                            "WHERE TABLE_SCHEMA = ':schema'",
                            "  AND TABLE_NAME = 'itens_vendas'",
                            "  AND COLUMN_NAME = 'dosagem'"},
            .CampoRetConsulta = "DATA_TYPE",
            .Igualdade = "int",
            .SQLsExecucao = {
                {"ALTER TABLE `:schema`.`itens_vendas`",
                 "  MODIFY COLUMN `dosagem` DECIMAL(7,2) UNSIGNED DEFAULT '0.00' COMMENT 'ml aplicados, com os decimais da prescrição'"},
            },
        },
        TExtras{
            .Nome = "ALTERANDO pDesconto DE itens_vendas",
            .OrdemExecucao = oeAntesDasTabelas,
            .SQLConsulta = {"SELECT NUMERIC_PRECISION",
                            "FROM information_schema.COLUMNS",
                            "WHERE TABLE_SCHEMA = ':schema'",
                            "  AND TABLE_NAME = 'itens_vendas'",
                            "  AND COLUMN_NAME = 'pDesconto'"},
            .CampoRetConsulta = "NUMERIC_PRECISION",
            .Igualdade = "5",
            .SQLsExecucao = {
                {"ALTER TABLE `:schema`.`itens_vendas`",
                 "  MODIFY COLUMN `pDesconto` DECIMAL(6,3) DEFAULT '0.000'"},
            },
        },
        TExtras{
            .Nome = "ALTERANDO pDesconto DE vendas",
            .OrdemExecucao = oeAntesDasTabelas,
            .SQLConsulta = {"SELECT NUMERIC_PRECISION",
                            "FROM information_schema.COLUMNS",
                            "WHERE TABLE_SCHEMA = ':schema'",
                            "  AND TABLE_NAME = 'vendas'",
                            "  AND COLUMN_NAME = 'pDesconto'"},
            .CampoRetConsulta = "NUMERIC_PRECISION",
            .Igualdade = "5",
            .SQLsExecucao = {
                {"ALTER TABLE `:schema`.`vendas`",
                 "  MODIFY COLUMN `pDesconto` DECIMAL(6,3) DEFAULT '0.000'"},
            },
        },
    };
    // clang-format on
    for (TChaveEstrangeira fk : chaves) {
        fk.TabelaDetalhe = t->Nome;
        t->ChavesEstrangeiras << fk;
    }
    t->Extras << extras;
}
