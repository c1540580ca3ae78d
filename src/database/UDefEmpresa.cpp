#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefEmpresa(TDB &db)
{
    TTabela t{
        .Nome = "empresa",
        .Versao = 3,
        .Campos =
            {
                // clang-format off
                // The issuer's name and address as an NF-e carries them (layout 4.00: emit/xNome,
                // xFant and every enderEmit text up to 60 characters).
                {"razaoSocial",         tpString,   60,  0, NaoNulo, Signed, "",  PK},
                {"nomeFantasia",        tpString,   60,  0, NaoNulo},
                {"cnpj",                tpString,   18,  0, NaoNulo},
                {"cpf",                 tpString,   14,  0, Nulo},
                {"ie",                  tpString,   20,  0, Nulo},
                {"im",                  tpString,   15,  0, Nulo},
                {"cnae",                tpString,   7,   0, Nulo},
                {"suframa",             tpString,   9,   0, Nulo},
                {"perfil",              tpString,   1,   0, Nulo,    Signed, "A", NoKey, "A-Perfil A; B-Perfil B; C-Perfil C"},
                {"tpAtividade",         tpString,   1,   0, Nulo,    Signed, "1", NoKey, "0-Industrial ou equiparado a industrial; 1-Outros"},
                {"diaPagamentoICMS",    tpInteger,  0,   0, Nulo,    Signed, "20"},
                {"codigoReceita",       tpString,   5,   0, Nulo},
                {"crt",                 tpSmallInt, 0,   0, Nulo,    Signed, "",  NoKey, "1-SN; 2-SN excesso; 3-Regime Normal"},
                {"lucro",               tpString,   1,   0, Nulo,    Signed, "",  NoKey, "R-Real, P-Presumido"},
                {"codCidade",           tpString,   7,   0, Nulo},
                {"uf",                  tpString,   2,   0, Nulo},
                {"cidade",              tpString,   30,  0, Nulo},
                {"bairro",              tpString,   60,  0, Nulo},
                {"logradouro",          tpString,   60,  0, Nulo},
                {"numero",              tpString,   60,  0, Nulo},
                {"complemento",         tpString,   60,  0, Nulo},
                {"cep",                 tpString,   10,  0, Nulo},
                {"tel",                 tpString,   13,  0, Nulo},
                {"email",               tpString,   100, 0, Nulo},
                {"homePage",            tpString,   100, 0, Nulo},
                {"ambiente",            tpSmallInt, 0,   0, Nulo,    Signed, "",  NoKey, "1-Produção; 2-Homologação"},
                {"aguardando",          tpString,   150, 0, Nulo},
                {"arquivadas",          tpString,   150, 0, Nulo},
                {"enviar",              tpString,   150, 0, Nulo},
                {"enviadas",            tpString,   150, 0, Nulo},
                {"retorno",             tpString,   150, 0, Nulo},
                {"recusadas",           tpString,   150, 0, Nulo},
                {"contadorNome",        tpString,   45,  0, Nulo},
                {"contadorCpf",         tpString,   14,  0, Nulo},
                {"contadorCrc",         tpString,   11,  0, Nulo},
                {"contadorCnpj",        tpString,   18,  0, Nulo},
                {"contadorCodCidade",   tpString,   7,   0, Nulo},
                {"contadoruf",          tpString,   2,   0, Nulo},
                {"contadorcidade",      tpString,   30,  0, Nulo},
                {"contadorBairro",      tpString,   30,  0, Nulo},
                {"contadorLogradouro",  tpString,   30,  0, Nulo},
                {"contadorNumero",      tpString,   5,   0, Nulo},
                {"contadorComplemento", tpString,   15,  0, Nulo},
                {"contadorCep",         tpString,   10,  0, Nulo},
                {"contadorTel",         tpString,   13,  0, Nulo},
                {"contadorFax",         tpString,   13,  0, Nulo},
                {"contadorEMail",       tpString,   100, 0, Nulo},
                {"diasAtrazo",          tpInteger,  0,   0, Nulo,    Signed, "0"},
                {"multa",               tpDecimal,  5,   2, Nulo,    Signed, "0"},
                {"jurosDia",            tpDecimal,  5,   2, Nulo,    Signed, "0"},
                {"tributacaoIss",       tpSmallInt, 0,   0, Nulo,    Signed, "",  NoKey, "registra o tipo de tributação do ISS de acordo com a cidade"},
                {"pastaISS",            tpString,   150, 0, Nulo},
                {"cnaeSecundarios",     tpString,   150, 0, Nulo},
                {"pNfse",               tpString,   30,  0, Nulo},
                {"idToken",             tpString,   6,   0, Nulo},
                {"csc",                 tpString,   36,  0, Nulo},
                // clang-format on
            },
    };
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("razaoSocial"), 45));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("nomeFantasia"), 45));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("bairro"), 30));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("logradouro"), 40));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("numero"), 5));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("complemento"), 15));
    db.AddTabela(std::move(t), 2);
}
