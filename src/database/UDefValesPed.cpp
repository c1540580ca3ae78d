// `vales_ped`: a toll voucher of a cargo manifest.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefValesPed(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "vales_ped",
        .Versao = 2,
        .Campos = {
            // name         type       size dec null     sign      default key    comment
            {"idValesPed",  tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto", tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"CNPJForn",    tpString,  18,  0,  Nulo,    Signed,   "",     NoKey, "CNPJ da Empresa Fornecedora do Vale-Pedágio"},
            {"CNPJPg",      tpString,  18,  0,  Nulo,    Signed,   "",     NoKey, "Responsável pelo pagamento do Vale-Pedágio"},
            {"nCompra",     tpBigInt,  0,   0,  Nulo,    Signed,   "",     NoKey, "Número de ordem do comprovante de compra do Vale-Pedágio"},
            // Version 2: the device's value, required by the MDF-e layout 3.00a (`vValePed`).
            {"vValePed",    tpDecimal, 13,  2,  Nulo,    Unsigned, "0",    NoKey, "Valor do Vale-Pedágio"},
        },
        .ChavesEstrangeiras = {
            {"FK_vales_ped_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
        },
    }, 4);
    // clang-format on
}
