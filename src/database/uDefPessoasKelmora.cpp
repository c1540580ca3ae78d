#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UDefGrupoPessoas.h"

void DefPessoasKelmora(TDB &db)
{
    TTabela *t = db.Tabela(QStringLiteral("pessoas"));
    if (!t) {
        throw Exception(QStringLiteral("DefPessoasKelmora:\rA tabela pessoas não foi definida."));
    }
    // clang-format off
    t->Campos << TCampo{"tpBanhador",    tpString, 1, 0, Nulo, Signed, "N"}
              << TCampo{"tpVeterinario", tpString, 1, 0, Nulo, Signed, "N"}
              << TCampo{"tpAnalista",    tpString, 1, 0, Nulo, Signed, "N"};
    // clang-format on
    t->Versao += 1;
}
