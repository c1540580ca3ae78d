// The bank return files written off, one row each: the bank account and the file as its header
// names it (bank, agency, account, beneficiary code or agreement, the file's number and date),
// the digest of its records as its unique key, and the cash-book debit that booked the bank's
// charges of the file. A file's charges are booked by the unit of work that writes its row, so
// once, whoever reads the file again and whatever was settled before.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefRetornosBancarios(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "retornos_bancarios",
        .Versao = 1,
        .Campos = {
            {"idRetornoBancario", tpBigInt,   0,   0, AutoInc, Unsigned, "", PK},
            {"digest",            tpString,   64,  0, NaoNulo, Signed,   "", NoKey, "SHA-256 dos registros do arquivo"},
            {"idCaixa",           tpInteger,  0,   0, NaoNulo, Unsigned, "0", NoKey, "conta bancaria"},
            {"codBanco",          tpString,   3,   0, Nulo},
            {"agencia",           tpString,   10,  0, Nulo},
            {"conta",             tpString,   20,  0, Nulo},
            {"codigoCedente",     tpString,   20,  0, Nulo},
            {"convenio",          tpString,   20,  0, Nulo},
            {"numeroArquivo",     tpString,   10,  0, Nulo,    Signed,   "", NoKey, "numero do arquivo no cabecalho"},
            {"dtArquivo",         tpDate,     0,   0, Nulo,    Signed,   "", NoKey, "data do arquivo no cabecalho"},
            {"arquivo",           tpString,   255, 0, Nulo},
            {"idLivroCaixa",      tpInteger,  0,   0, Nulo,    Unsigned, "", NoKey, "debito das taxas no livro caixa"},
            {"valorTaxa",         tpDecimal,  10,  2, Nulo,    Unsigned, "0"},
            {"dtLeitura",         tpDateTime, 0,   0, Nulo},
            {"idOperador",        tpInteger,  0,   0, Nulo,    Unsigned},
        },
        .Indices = {
            {"IDX_retornos_bancarios_digest", ikUnique, {"digest"}},
            {"IDX_retornos_bancarios_arquivo", ikIndex, {"idCaixa", "dtArquivo", "numeroArquivo"}},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
