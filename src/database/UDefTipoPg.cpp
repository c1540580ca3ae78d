// The payment types, referred to by their unique two-character code.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefTipoPg(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "tipo_pg",
        .Versao = 2,
        .Campos = {
            {"idTipoPg",  tpInteger, 0,  0, AutoInc, Unsigned, "",  PK},
            {"codTipoPg", tpString,  2,  0, NaoNulo},
            {"descricao", tpString,  20, 0, NaoNulo},
            {"idPessoa",  tpInteger, 0,  0, Nulo,    Unsigned, "",  NoKey, "Quando a forma de pagamento possuir uma financeira o contas a receber será lançado no nome dessa financeira (operações com cartão de grédito)"},
            {"parcelado", tpString,  1,  0, Nulo,    Signed,   "N", NoKey, "indica se o valor pago será recebido parcelado ou em cota única com 30 dias"},
            {"taxa",      tpDecimal, 5,  2, Nulo,    Unsigned, "0", NoKey, "taxa é o valor descontado da empresa pela operadora ao financiar a venda"},
            {"tPag",      tpInteger, 0,  0, NaoNulo, Unsigned, "1", NoKey, "tPag: 01=Dinheiro; 02=Cheque; 03=Cartão de Crédito; 04=Cartão de Débito; 05=Crédito Loja; 10=Vale Alimentação; 11=Vale Refeição; 12=Vale Presente; 13=Vale Combustível; 99=Outros"},
        },
        .Indices = {
            {"IDX_CodTipoPg", ikUnique, {"codTipoPg"}},
        },
        .Extras = {
            TExtras{
                .Nome = "CHAVE PROPRIA DE tipo_pg",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT COLUMN_KEY",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'tipo_pg'",
                                "  AND COLUMN_NAME = 'codTipoPg'"},
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`contas`",
                     "  DROP FOREIGN KEY `FK_contas_tipoPg`"},
                    {"ALTER TABLE `:schema`.`livro_caixa`",
                     "  DROP FOREIGN KEY `FK_livro_caixa_4`"},
                    {"ALTER TABLE `:schema`.`plano_vendas`",
                     "  DROP FOREIGN KEY `FK_PlanoVendas_tipoPg_1`"},
                    {"ALTER TABLE `:schema`.`plano_vendas`",
                     "  DROP FOREIGN KEY `FK_PlanoVendas_tipoPg_2`"},
                    {"ALTER TABLE `:schema`.`tipo_pg`",
                     "  ADD COLUMN `idTipoPg` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT FIRST,",
                     "  DROP PRIMARY KEY,",
                     "  ADD PRIMARY KEY (`idTipoPg`)"},
                },
            },
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
