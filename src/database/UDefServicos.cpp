// `servicos`: a service document, from which the service invoice (NFS-e) is produced.
#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UDefGrupoServicos.h"

void DefServicos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "servicos",
        .Versao = 2,
        .Campos = {
            // name                type       size dec null     sign      default key    comment
            {"idServico",          tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVenda",            tpBigInt,  0,   0,  Nulo},
            {"idPessoa",           tpInteger, 0,   0,  Nulo},
            // The taker's address as its person record holds it.
            {"bairro",             tpString,  60,  0,  Nulo},
            {"logradouro",         tpString,  60,  0,  Nulo},
            {"numero",             tpString,  60,  0,  Nulo},
            {"codcidade",          tpString,  7,   0,  Nulo},
            {"modoServ",           tpString,  1,   0,  Nulo,    Signed,   "S",    NoKey, "E: Entrada / S: Saida"},
            {"dtEmissao",          tpDate,    0,   0,  Nulo},
            {"dtPrestacao",        tpDate,    0,   0,  Nulo},
            {"especie",            tpString,  2,   0,  Nulo},
            {"serie",              tpString,  6,   0,  Nulo},
            {"chaveNFe",           tpString,  44,  0,  Nulo},
            {"fContinuo",          tpString,  1,   0,  Nulo,    Signed,   "N"},
            {"statusRps",          tpString,  1,   0,  Nulo,    Signed,   "A",    NoKey, "A: Aguardando; E: Enviado; R: Recebido"},
            {"cancelado",          tpString,  1,   0,  Nulo,    Signed,   "N"},
            {"motivoCancelamento", tpString,  50,  0,  Nulo},
            {"vTotal",             tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"codServio",          tpString,  2,   0,  Nulo,    Signed,   "",     NoKey, "Utilizado para estabelecimentos do município de Maceió estado de Alagoas"},
            {"vRecTribCofins",     tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vRecTribPis",        tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vRecTribCsl",        tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vRecTribIrpj",       tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vCofinsRetFonte",    tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vPisRetFonte",       tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vCslRetFonte",       tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vIrpjRetFonte",      tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vInssRetFonte",      tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"vIrrfRetFonte",      tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"AMIDF",              tpString,  10,  0,  Nulo},
            {"obs",                tpText,    0,   0,  Nulo},
            {"vSus",               tpDecimal, 10,  2,  Nulo,    Unsigned, "0"},
            {"issRetido",          tpString,  9,   0,  Nulo,    Signed,   "N"},
        },
    };
    // clang-format on
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("bairro"), 30));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("logradouro"), 40));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("numero"), 5));
    db.AddTabela(std::move(t), 3);
}
