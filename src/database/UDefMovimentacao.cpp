#include "database/UDefGrupoMovimentacao.h"

#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UTriggersEstoque.h"

namespace {

TExtras UDefMovimentacao_Tamanho(const QString &coluna, const QString &antes, const QString &depois)
{
    return TExtras{
        .Nome = QStringLiteral("Tamanho de ") + coluna,
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta =
            DefConsultaColuna(QStringLiteral("movimentacao"), coluna, QStringLiteral("CHARACTER_MAXIMUM_LENGTH")),
        .CampoRetConsulta = QStringLiteral("CHARACTER_MAXIMUM_LENGTH"),
        .Igualdade = antes,
        .SQLsExecucao = {{QStringLiteral("ALTER TABLE `:schema`.`movimentacao`"),
                          QStringLiteral(
                              "MODIFY COLUMN `%1` VARCHAR(%2) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci "
                              "DEFAULT NULL")
                              .arg(coluna, depois)}},
    };
}

} // namespace

void DefMovimentacao(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "movimentacao",
        .Versao = 17,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idMovimentacao",     tpBigInt,   0,    0, AutoInc, Unsigned, "",     PK},
            {"idVenda",            tpBigInt,   0,    0, Nulo},
            {"idSolicitacao",      tpBigInt,   0,    0, Nulo},
            {"uuId",               tpString,   36,   0, Nulo,    Signed,   "",     NoKey, "Armazena a id unica da movimentacao fiscal. Usado para registrar os itens da composição (indice tecnico de produção)"},
            {"numFabricacao",      tpString,   20,   0, Nulo},
            {"stMov",              tpString,   1,    0, Nulo,    Signed,   "M",    NoKey, "M: Montando / A: Aprovada / P: Pronta / E: Emitida / C: Cancelada / R: Rasurada"},
            {"tpNota",             tpString,   4,    0, Nulo,    Signed,   "",     NoKey, "NF1 / NFe / NVC / CF / CNF"},
            {"modoMov",            tpString,   1,    0, Nulo,    Signed,   "-",    NoKey, "E: Entrada / S: Saida / -: Sem movimentaçao"},
            {"englobamento",       tpString,   1,    0, Nulo,    Signed,   "N",    NoKey, "S: Sim; N: Não"},
            {"dtMovimentacao",     tpDate,     0,    0, NaoNulo},
            {"hrMovimentacao",     tpTime,     0,    0, Nulo},
            {"tpEmissao",          tpString,   1,    0, Nulo,    Signed,   "1",    NoKey, "Indica o tipo de emissao da movimentacao 1: Normal; 6: SVC-AN; 7: SVC-RS; 9: Off-line da NFC-e"},
            {"dtEmissao",          tpDate,     0,    0, NaoNulo},
            {"hrEmissao",          tpTime,     0,    0, Nulo},
            {"numNF",              tpInteger,  0,    0, Nulo,    Signed,   "",     NoKey, "Numero da NF"},
            {"iest",               tpString,   20,   0, Nulo,    Signed,   "",     NoKey, "IE do Substituto Tributário"},
            {"idPessoa",           tpInteger,  0,    0, Nulo,    Signed,   "",     NoKey, "Destinatario/Remetente"},
            {"cpfCnpj",            tpString,   18,   0, Nulo},
            {"rgIe",               tpString,   20,   0, Nulo},
            // The party's name and address as its person record (or the note read) gives them.
            {"nomePessoa",         tpString,   60,   0, Nulo},
            {"codcidade",          tpString,   7,    0, Nulo},
            {"codPais",            tpString,   4,    0, Nulo,    Signed,   "1058"},
            {"uf",                 tpString,   2,    0, Nulo},
            {"cidade",             tpString,   30,   0, Nulo},
            {"bairro",             tpString,   60,   0, Nulo},
            {"logradouro",         tpString,   60,   0, Nulo},
            {"numero",             tpString,   60,   0, Nulo},
            {"complemento",        tpString,   100,  0, Nulo},
            {"cep",                tpString,   10,   0, Nulo},
            {"telefone",           tpString,   15,   0, Nulo},
            {"emial",              tpString,   100,  0, Nulo},
            {"totalBruto",         tpDecimal,  10,   2, Nulo,    Signed,   "0",    NoKey, "somatório dos subTotais dos itens"},
            {"valAcrecimo",        tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valDesconto",        tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valOutrasDespesas",  tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valFrete",           tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valSeguro",          tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"bcICMS",             tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valICMS",            tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"somaICMSST",         tpString,   1,    0, Nulo,    Signed,   "S"},
            {"bcICMSST",           tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valICMSST",          tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valPIS",             tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valCOFINS",          tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valIPI",             tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valII",              tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valFCP",             tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valFCPST",           tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"valFCPSTRet",        tpDecimal,  10,   2, Nulo,    Signed,   "0"},
            {"totalLiquido",       tpDecimal,  10,   2, Nulo,    Signed,   "0",    NoKey, "totalBruto + valAcrecimo - valDesconto"},
            {"troco",              tpDecimal,  9,    3, Nulo,    Signed,   "0"},
            {"idNatOp",            tpInteger,  0,    0, Nulo},
            {"idAidf",             tpInteger,  0,    0, Nulo},
            {"especie",            tpString,   5,    0, Nulo},
            {"serie",              tpString,   5,    0, Nulo},
            {"aidf",               tpString,   25,   0, Nulo},
            {"docProprio",         tpString,   1,    0, Nulo,    Signed,   "S",    NoKey, "Documento proprio: S-Sim / N-Nao"},
            {"chaveNFe",           tpString,   47,   0, Nulo},
            {"motivoCancelamento", tpString,   50,   0, Nulo},
            {"IdTransportador",    tpInteger,  0,    0, Nulo},
            {"modFrete",           tpSmallInt, 0,    0, Nulo,    Signed,   "0",    NoKey, "Por conta do: 0-emitente; 1-destinatario"},
            {"qtdeVolumes",        tpInteger,  0,    0, Nulo},
            {"especieVolumes",     tpString,   60,   0, Nulo},
            {"marcaVolumes",       tpString,   60,   0, Nulo},
            {"numeracaoVolumes",   tpString,   60,   0, Nulo},
            {"pesoL",              tpDecimal,  9,    3, Nulo},
            {"pesoB",              tpDecimal,  9,    3, Nulo},
            {"infAdFisco",         tpString,   2000, 0, Nulo},
            {"infCpl",             tpString,   5000, 0, Nulo},
            {"enderecoTransp",     tpString,   60,   0, Nulo},
            {"cidadeTransp",       tpString,   30,   0, Nulo},
            {"UfTransp",           tpString,   5,    0, Nulo},
            {"finNFe",             tpSmallInt, 0,    0, Nulo,    Signed,   "1",    NoKey, "1: Normal 2: Complementar 3: Ajuste 4: Devolução"},
            {"placaVeicTransp",    tpString,   8,    0, Nulo},
            {"ufVeicTrans",        tpString,   45,   0, Nulo},
            {"RNTC",               tpString,   20,   0, Nulo},
            {"idOperador",         tpInteger,  0,    0, Nulo},
            {"numCCe",             tpInteger,  0,    0, Nulo,    Signed,   "0"},
            {"textoCCe",           tpString,   1000, 0, Nulo},
            {"nDI",                tpString,   12,   0, Nulo},
            {"dDI",                tpDate,     0,    0, Nulo},
            {"xLocDesemb",         tpString,   60,   0, Nulo},
            {"UFDesemb",           tpString,   2,    0, Nulo},
            {"dDesemb",            tpDate,     0,    0, Nulo},
            {"tpViaTransp",        tpString,   2,    0, Nulo},
            {"vAFRMM",             tpDecimal,  9,    2, Nulo},
            {"tpIntermedio",       tpString,   1,    0, Nulo},
            {"UFSaidaPais",        tpString,   2,    0, Nulo},
            {"xLocExporta",        tpString,   60,   0, Nulo},
            {"xLocDespacho",       tpString,   60,   0, Nulo},
        },
        .Indices = {
            {"IDX_Movimentacao1", ikIndex, {"dtMovimentacao"}},
            {"IDX_Movimentacao2", ikIndex, {"numFabricacao", "dtMovimentacao"}},
            {"IDX_Movimentacao3", ikIndex, {"tpNota", "stMov", "numFabricacao", "dtMovimentacao"}},
            // A sale's movements: every close takes back the earlier ones of its sale.
            {"IDX_Movimentacao_venda", ikIndex, {"idVenda"}},
        },
    };
    // clang-format on
    // No expected value: the statement runs when the key is not auto-increment.
    t.AddExtra(TExtras{
        .Nome = "Chave de movimentacao",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaColuna("movimentacao", "idMovimentacao", "EXTRA"),
        .CampoRetConsulta = "EXTRA",
        .SQLsExecucao = {{"ALTER TABLE `:schema`.`movimentacao`",
                          "  MODIFY COLUMN `idMovimentacao` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT"}},
    });
    const TSQL sql = SQLTriggersMovimentacao();
    if (!db.Sincronizar) {
        for (const TExtras &e : ExtrasTriggersEstoque("movimentacao", sql, true)) {
            t.AddExtra(e);
        }
    }
    t.AddExtra(UDefMovimentacao_Tamanho("aidf", "10", "25"));
    t.AddExtra(UDefMovimentacao_Tamanho("complemento", "15", "100"));
    // The person's phone as typed, "(11) 98888-7777".
    t.AddExtra(UDefMovimentacao_Tamanho("telefone", "13", "15"));
    t.AddExtra(UDefMovimentacao_Tamanho("tpNota", "3", "4"));
    // A person's name and address whole, as wide as the person's columns: "1500 BLOCO B" had
    // no room in 6 characters, a 60-character name in 50.
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("nomePessoa"), 50));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("bairro"), 50));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("logradouro"), 50));
    t.AddExtra(DefAlargarTexto(t, QStringLiteral("numero"), 6));
    // A CF-e's key is stored with its "CFe" prefix (47 characters), as the sale keeps it.
    t.AddExtra(UDefMovimentacao_Tamanho("chaveNFe", "44", "47"));
    db.AddTabela(std::move(t), 4, &sql);
}
