#include "database/UDefGrupoProdutos.h"

#include "core/Exception.h"
#include "database/UDB.h"

void DefProdutosPet(TDB &db)
{
    TTabela *produtos = db.Tabela(QStringLiteral("produtos"));
    if (!produtos) {
        throw Exception(QStringLiteral("DefProdutosPet:\rA tabela produtos não foi definida."));
    }
    // clang-format off
    const TCampo campos[] = {
        // name, type, size, decimals, null, sign, default, key, comment
        {"tipoProd",     tpInteger,  0, 0, Nulo, Unsigned, "0", NoKey, "Sem, Transporte, Higiene, Consulta, Internação, Exame"},
        {"idAnalisador", tpInteger,  0, 0, Nulo, Unsigned},
        {"tipoExame",    tpSmallInt, 0, 0, Nulo, Unsigned, "0", NoKey, "Sem, Quantitativo, Qualitativo"},
        {"laudar",       tpString,   1, 0, Nulo, Signed,   "N"},
        {"rapido",       tpString,   1, 0, Nulo, Signed,   "N"},
        {"valor",        tpDecimal,  7, 2, Nulo, Unsigned, "0"},
        {"textoPadrao",  tpText,     0, 0, Nulo},
    };
    // clang-format on
    for (const TCampo &c : campos) {
        produtos->Campos << c;
    }
    produtos->Versao += 1;
}
