// The accounting-system export of a month (TFortes::Salvar with no pauses, every file on): 2,000
// NF-e of 10 items (half entries, half own exits), 5,000 CF-e coupons of 3 items with their
// payments and 500 service documents of 2 items (half taken, half given), against the same rows
// read by the writers' statements run once each over the whole period, every row written as a
// "|"-joined line in Windows-1252 with CR LF by one plain file write. Prints the ratio of the
// fastest runs.
#include "accountingexport/UFortes.h"
#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "shell/UVariaveisGlobais.h"

#include "BenchSupport.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchNFe = 2000;
constexpr int BenchItensNFe = 10;
constexpr int BenchCupons = 5000;
constexpr int BenchItensCupom = 3;
constexpr int BenchServicos = 500;
constexpr int BenchProdutos = 300;
constexpr int BenchPessoas = 200;

std::unique_ptr<TConexao> g_conexao;
QString g_database;
std::unique_ptr<QTemporaryDir> g_pasta;
qsizetype g_linhasFortes = 0;
qsizetype g_linhasDireto = 0;

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

// The modulo-11 check digit of the 43 characters of `coluna`, as one SQL expression.
QString DigitoSql(const QString &coluna)
{
    QString soma;
    int peso = 2;
    for (int pos = 43; pos >= 1; --pos) {
        soma +=
            QStringLiteral("%1SUBSTRING(%2, %3, 1) * %4").arg(soma.isEmpty() ? "" : " + ", coluna).arg(pos).arg(peso);
        peso = peso == 9 ? 2 : peso + 1;
    }
    return QStringLiteral("IF(MOD(%1, 11) < 2, 0, 11 - MOD(%1, 11))").arg(soma);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_fortes_%1").arg(QCoreApplication::applicationPid());
    g_pasta = std::make_unique<QTemporaryDir>();
    if (!g_pasta->isValid() || !BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // The errors file, if any, goes to the bench's own folder.
    qputenv("KELMORA_HOME", g_pasta->path().toUtf8());
    Empresa = TEmpresa();
    Empresa.RazaoSocial = QStringLiteral("Pet Feliz Comércio Ltda.");
    Empresa.CNPJ = QStringLiteral("12345678000195");
    Empresa.UF = QStringLiteral("SP");
    Empresa.CRT = 1;

    // Ids 1..2000 NF-e (odd entries, even own exits), then the coupons, all in November 2026.
    const int cupom1 = BenchNFe + 1;
    const int documentos = BenchNFe + BenchCupons;
    const bool ok =
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")) && Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral("DELETE FROM grupo_produtos")) && Exec(QStringLiteral("DELETE FROM cfops")) &&
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(1, 'RAÇÕES', 'P', '00'), (2, 'SERVIÇOS', 'S', '09')")) &&
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'Venda', 0), "
                            "('5405', 'Venda ST', 0), ('1102', 'Compra', 0), ('1202', 'Devolução de venda', 0), "
                            "('5929', 'Venda CF-e', 0)")) &&
        Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES (900, 'Compra', 'E'), "
                            "(901, 'Venda', 'S')")) &&
        Exec(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                            "('03', 'CARTÃO', 3)")) &&
        Exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São "
                            "Paulo')")) &&
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, valVenda, "
                            "valAquisicao, tpManufatura, ncm, origem, cstICMS, cstPIS, cstCOFINS, pICMS, origemEnt, "
                            "cstICMSEnt, cstPISEnt, cstCOFINSEnt, codBarras) "
                            "SELECT seq, IF(seq > %1 - 10, 2, 1), 'A', CONCAT('PRODUTO ', seq, ' RAÇÃO'), "
                            "IF(seq % 4 = 0, 'KG', 'UN'), 10, 5, 'T', '23091000', '0', IF(seq % 5 = 0, '500', "
                            "'102'), '49', '49', 18, '0', IF(seq % 5 = 0, '060', '000'), '98', '98', "
                            "LPAD(seq, 13, '7') FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, rgIe, codCidade, logradouro, "
                            "numero, bairro, cep, tel, email) SELECT seq, 'J', CONCAT('PESSOA ', seq, ' LTDA'), "
                            "'12345678000195', '110042490114', '3550308', 'Rua das Flores', '10', 'Centro', "
                            "'01001000', '1132345678', 'compras@exemplo.com' FROM seq_1_to_%1")
                 .arg(BenchPessoas)) &&
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, especie, docProprio, "
                 "dtMovimentacao, hrMovimentacao, dtEmissao, idPessoa, cpfCnpj, nomePessoa, codcidade, uf, serie, "
                 "numNF, chaveNFe, totalBruto, totalLiquido, valDesconto, valFrete, modFrete, valICMSST, idNatOp, "
                 "infCpl) "
                 "SELECT seq, IF(seq % 97 = 0, 'C', 'E'), IF(seq % 2 = 1, 'E', 'S'), 'NFe', 'NFe', "
                 "IF(seq % 2 = 1, 'N', 'S'), '2026-11-01' + INTERVAL (seq % 30) DAY, '10:00:00', "
                 "'2026-11-01' + INTERVAL (seq % 30) DAY, 1 + seq % %1, '12345678000195', CONCAT('PESSOA ', "
                 "1 + seq % %1), '3550308', IF(seq % 7 = 0, 'RJ', 'SP'), '1', seq, CONCAT('352611', "
                 "'12345678000195', '55', '001', LPAD(seq, 9, '0'), '1', LPAD(seq, 8, '0')), 550, 545, 5, "
                 "IF(seq % 3 = 0, 5, 0), 1, 0, IF(seq % 2 = 1, 900, 901), CONCAT('Pedido nº ', seq) "
                 "FROM seq_1_to_%2")
                 .arg(BenchPessoas)
                 .arg(BenchNFe)) &&
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, especie, docProprio, "
                 "dtMovimentacao, hrMovimentacao, dtEmissao, numFabricacao, serie, numNF, chaveNFe, totalBruto, "
                 "totalLiquido, troco) "
                 "SELECT seq, IF(seq % 101 = 0, 'C', 'E'), 'S', 'CFE', 'CFe', 'S', '2026-11-01' + INTERVAL (seq % 30) "
                 "DAY, '11:00:00', '2026-11-01' + INTERVAL (seq % 30) DAY, '900001234', '1', seq, CONCAT("
                 "'352611', '12345678000195', '59', '900001234', LPAD(seq, 6, '0'), LPAD(seq, 7, '0')), 60, 60, "
                 "IF(seq % 4 = 0, 5, 0) FROM seq_%1_to_%2")
                 .arg(cupom1)
                 .arg(documentos)) &&
        Exec(QStringLiteral("UPDATE movimentacao SET chaveNFe = CONCAT(chaveNFe, %1) WHERE tpNota = 'NFe'")
                 .arg(DigitoSql("chaveNFe"))) &&
        // Ten items per NF-e, three per coupon; the fifth product of every ten sold under ST.
        Exec(QStringLiteral(
                 "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado, codCfop, orig, "
                 "cstICMS, valUn, subTotal, valDesconto, bcICMS, pICMS, vICMS, bcICMSST, pICMSST, vICMSST, cstPIS, "
                 "cstCOFINS, bcPIS, pPIS, vPIS, bcCOFINS, pCOFINS, vCOFINS) "
                 "SELECT m.idMovimentacao, n.seq, 1 + (m.idMovimentacao * 7 + n.seq * 13) % (%1 - 10), 1 + n.seq % 3, "
                 "1, 'N', IF(m.tpNota = 'CFE', '5929', IF(m.modoMov = 'E', IF(n.seq = 9, '1202', '1102'), "
                 "IF(n.seq = 5, '5405', '5102'))), '0', IF(n.seq = 5, '500', '102'), 10, 10 * (1 + n.seq % 3), "
                 "IF(n.seq = 1, 0.5, 0), IF(m.modoMov = 'E', 10 * (1 + n.seq % 3), 0), 18, "
                 "IF(m.modoMov = 'E', 1.8 * (1 + n.seq % 3), 0), IF(n.seq = 5, 40, 0), IF(n.seq = 5, 18, 0), "
                 "IF(n.seq = 5, 2.2, 0), '49', '49', 10 * (1 + n.seq % 3), 0.65, 0.065 * (1 + n.seq % 3), "
                 "10 * (1 + n.seq % 3), 3, 0.3 * (1 + n.seq % 3) "
                 "FROM movimentacao m JOIN seq_1_to_%2 n ON n.seq <= IF(m.tpNota = 'CFE', %3, %2)")
                 .arg(BenchProdutos)
                 .arg(BenchItensNFe)
                 .arg(BenchItensCupom)) &&
        // A payment per exit NF-e on account, one or two per coupon (the change joins the first).
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, idPessoa, tipo, status, parcela, qtdeParcelas, "
                            "historico, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg, codigoBandeira) "
                            "SELECT 'MOV', m.idMovimentacao, m.idPessoa, 'C', 'A', 1, 1, 'Venda', 1, "
                            "m.dtMovimentacao, m.dtMovimentacao + INTERVAL 30 DAY, "
                            "IF(m.tpNota = 'CFE', IF(m.idMovimentacao % 3 = 0, 20, "
                            "(SELECT SUM(i.subTotal - i.valDesconto) FROM itens i WHERE i.idMovimentacao = "
                            "m.idMovimentacao) + m.troco), 545), IF(m.idMovimentacao % 3 = 0, '03', '01'), "
                            "IF(m.idMovimentacao % 3 = 0, '2', NULL) FROM movimentacao m "
                            "WHERE (m.tpNota = 'NFe' AND m.modoMov = 'S') OR m.tpNota = 'CFE'")) &&
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, idPessoa, tipo, status, parcela, qtdeParcelas, "
                            "historico, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg) "
                            "SELECT 'MOV', m.idMovimentacao, NULL, 'C', 'A', 1, 1, 'Venda', 1, m.dtMovimentacao, "
                            "m.dtMovimentacao, (SELECT SUM(i.subTotal - i.valDesconto) FROM itens i WHERE "
                            "i.idMovimentacao = m.idMovimentacao) - 20 + m.troco, '01' FROM movimentacao m "
                            "WHERE m.tpNota = 'CFE' AND m.idMovimentacao % 3 = 0")) &&
        // Odd services taken, even ones given; two items each.
        Exec(QStringLiteral(
                 "INSERT INTO servicos (idServico, idPessoa, modoServ, dtEmissao, dtPrestacao, especie, serie, "
                 "fContinuo, numero, cancelado, vTotal, codServio, vRecTribCofins, vRecTribPis, vRecTribCsl, "
                 "vRecTribIrpj, vCofinsRetFonte, vPisRetFonte, vCslRetFonte, vIrpjRetFonte, vInssRetFonte, "
                 "vIrrfRetFonte, obs, vSus) "
                 "SELECT seq, 1 + seq % %1, IF(seq % 2 = 1, 'E', 'S'), '2026-11-01' + INTERVAL (seq % 30) DAY, "
                 "'2026-11-01' + INTERVAL (seq % 30) DAY, 'NS', 'A', 'N', seq, IF(seq % 53 = 0, 'S', 'N'), 150, "
                 "'01', 150, 150, 0, 0, 4.5, 1, 0, 0, 0, 0, 'Banho e tosa', 0 FROM seq_1_to_%2")
                 .arg(BenchPessoas)
                 .arg(BenchServicos)) &&
        Exec(QStringLiteral("INSERT INTO servicos_itens (idServico, idItem, idProduto, valUn, qtde, vSubTotal, "
                            "atividade, aliquotaISS, cstPIS, bcPIS, pPIS, vPIS, cstCOFINS, bcCOFINS, pCOFINS, "
                            "vCOFINS) SELECT s.idServico, n.seq, %1 - n.seq, 75, 1, 75, '0101', 5, '01', 75, 0.65, "
                            "0.49, '01', 75, 3, 2.25 FROM servicos s JOIN seq_1_to_2 n")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) && Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")) &&
        Exec(QStringLiteral("ANALYZE TABLE produtos, itens, movimentacao, contas, servicos, servicos_itens"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_pasta.reset();
    qunsetenv("KELMORA_HOME");
}

void BM_Fortes(benchmark::State &state)
{
    const QString caminho = g_pasta->path() + QLatin1Char('/');
    for (auto _ : state) {
        try {
            TFortes fortes(*g_conexao);
            fortes.PausaInicio = 0;
            fortes.PausaPasso = 0;
            fortes.NomeSistemaOrigem = QStringLiteral("kelmora");
            fortes.Comentario = QStringLiteral("Movimento de novembro");
            fortes.CodigoFortes = QStringLiteral("55");
            fortes.Estabelecimento = QStringLiteral("0001");
            fortes.DataInicio = QDate(2026, 11, 1);
            fortes.DataFim = QDate(2026, 11, 30);
            fortes.GerarEntradas = fortes.GerarSaidasNF = true;
            fortes.GerarCTCs = fortes.GerarISSEntradas = fortes.GerarISSSaidas = true;
            if (fortes.Salvar(caminho) != caminho) {
                state.SkipWithError(
                    ("errors: " + fortes.ArqErros.mid(0, 3).join(QLatin1Char('\n')).toUtf8()).constData());
                break;
            }
            g_linhasFortes = 0;
            for (const QString &a : fortes.ArqGerados()) {
                QFile f(a);
                f.open(QIODevice::ReadOnly);
                g_linhasFortes += f.readAll().count('\n');
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The writers' statements, each run once over the whole period (the per-document ones joined to
// their documents): the registers, the NF-e and their items and groups in both directions, the
// coupons with their items and payments, the services with their items.
QStringList BenchSelects()
{
    const QString periodo = QStringLiteral("'2026-11-01' AND '2026-11-30'");
    const QString nfe = QStringLiteral("m.tpNota IN ('NF1', 'NFe') AND UPPER(m.especie) NOT IN ('NFCE') AND "
                                       "m.stMov <> 'M' AND m.dtMovimentacao BETWEEN ") +
                        periodo;
    const QString cfe =
        QStringLiteral("m.tpNota = 'CFE' AND m.stMov IN ('E', 'C', 'R') AND m.dtMovimentacao BETWEEN ") + periodo;
    QStringList s;
    s << QStringLiteral("SELECT DISTINCT idPessoa FROM movimentacao WHERE tpNota <> 'CF' AND dtMovimentacao "
                        "BETWEEN %1")
             .arg(periodo)
      << QStringLiteral("SELECT p.idPessoa, p.razaoSocial, c.uf, p.tipo, p.cpfCnpj, p.rgIe, p.logradouro, p.numero, "
                        "LEFT(p.complemento, 20), p.bairro, p.cep, p.codcidade, p.tel, p.email, p.im, p.suframa "
                        "FROM (SELECT idPessoa FROM movimentacao WHERE tpNota <> 'CF' AND dtMovimentacao BETWEEN %1 "
                        "UNION SELECT idPessoa FROM servicos WHERE dtEmissao BETWEEN %1) AS u JOIN pessoas AS p ON "
                        "(p.idPessoa = u.idPessoa) LEFT JOIN cidades c ON (c.codCidade = p.codCidade) ORDER BY "
                        "p.idPessoa")
             .arg(periodo)
      << QStringLiteral("SELECT idgrupoProduto, descricao, SubTipo FROM grupo_produtos ORDER BY idgrupoProduto")
      << QStringLiteral("SELECT un FROM produtos GROUP BY un ORDER BY un")
      << QStringLiteral("SELECT idNatOp, descricao FROM nat_op ORDER BY idNatOp")
      << QStringLiteral("SELECT p.idProduto, p.idgrupoProduto, p.nome, p.ncm, p.un, p.codBarras, p.pRedICMS, "
                        "p.cstCOFINSEnt, p.cstPISEnt, p.cstCOFINS, p.cstPIS, p.cest, p.status FROM produtos AS p "
                        "WHERE p.idProduto IN (SELECT mi.idProduto FROM itens AS mi JOIN movimentacao AS m ON "
                        "(m.idMovimentacao = mi.idMovimentacao) WHERE m.tpNota <> 'VB' AND m.dtMovimentacao "
                        "BETWEEN %1) OR p.idProduto IN (SELECT si.idProduto FROM servicos_itens AS si JOIN "
                        "servicos AS s ON (s.idServico = si.idServico) WHERE s.dtEmissao BETWEEN %1) ORDER BY "
                        "p.idProduto")
             .arg(periodo);
    for (const char *modo : {"E", "S"}) {
        const QString doModo = nfe + QStringLiteral(" AND m.modoMov = '%1'").arg(QLatin1String(modo));
        s << QStringLiteral(
                 "SELECT m.idMovimentacao, m.tpNota, m.stMov, m.especie, m.docProprio, m.serie, m.numNF, "
                 "m.dtEmissao, m.dtMovimentacao, m.idPessoa, m.totalBruto, m.valDesconto, m.valFrete, "
                 "m.valSeguro, m.valOutrasDespesas, m.valICMSST, m.totalLiquido, m.bcICMSST, m.modFrete, "
                 "m.chaveNFe, m.motivoCancelamento, m.idNatOp, m.hrMovimentacao, m.infAdFisco, m.infCpl, m.uf, "
                 "a.aidf, m.modoMov, (SELECT COUNT(*) FROM itens AS i WHERE i.idMovimentacao = "
                 "m.idMovimentacao), (SELECT COUNT(*) FROM contas AS c WHERE c.idOrigem = "
                 "m.idMovimentacao), (SELECT SUM(i.bcCOFINS) FROM itens AS i WHERE i.idMovimentacao = "
                 "m.idMovimentacao), (SELECT SUM(i.bcPIS) FROM itens AS i WHERE i.idMovimentacao = "
                 "m.idMovimentacao), (SELECT SUM(i.vIPI) FROM itens AS i WHERE i.idMovimentacao = "
                 "m.idMovimentacao) FROM movimentacao AS m LEFT JOIN aidfs AS a ON (a.idAidf = m.idAidf) "
                 "WHERE %1 ORDER BY m.modoMov, m.idMovimentacao")
                 .arg(doModo)
          << QStringLiteral("SELECT m.modoMov, p.un, p.idNatReceitaPIS, p.idNatReceitaCOFINS, p.natComtribuicaoEstPIS, "
                            "p.natCreditoEstPIS, p.natComtribuicaoEstCOFINS, p.natCreditoEstCOFINS, "
                            "IF(LOCATE('Devolução', c.descricao) > 0, 'S', 'N'), i.idItem, i.idProduto, i.codCfop, "
                            "i.qtde, i.subTotal, i.bcICMS, i.pICMS, i.bcICMSST, i.vICMSST, i.pICMSST, i.valFrete, "
                            "i.valSeguro, i.vIPI, ROUND(i.valDesconto, 2), i.valOutrasDespesas, p.origem, p.cstICMS, "
                            "p.cstCOFINS, p.cstPIS, (i.subTotal + i.valFrete + i.valSeguro + i.valOutrasDespesas - "
                            "ROUND(i.valDesconto, 2)) FROM itens AS i JOIN produtos AS p ON (p.idProduto = "
                            "i.idProduto) JOIN movimentacao AS m ON (m.idMovimentacao = i.idMovimentacao) LEFT JOIN "
                            "cfops AS c ON (c.codCfop = i.codCfop) WHERE %1 AND m.stMov = 'E' ORDER BY "
                            "i.idMovimentacao, p.idProduto")
                 .arg(doModo)
          << QStringLiteral("SELECT m.uf, i.codCfop, i.pICMS, p.origem, p.cstICMS, p.cstCOFINS, p.cstPIS, "
                            "COALESCE(SUM(i.vICMSST) + SUM(i.subTotal) + SUM(i.valFrete) + SUM(i.vIPI) + "
                            "SUM(i.valSeguro) + SUM(i.valOutrasDespesas) - SUM(i.valDesconto), 0), "
                            "COALESCE(SUM(i.vICMS), 0), IF(i.vICMS > 0, COALESCE(SUM(i.bcICMS), 0), 0) FROM itens "
                            "AS i JOIN produtos AS p ON (p.idProduto = i.idProduto) JOIN movimentacao AS m ON "
                            "(m.idMovimentacao = i.idMovimentacao) WHERE %1 AND m.stMov = 'E' GROUP BY "
                            "i.idMovimentacao, i.codCfop, p.cstCOFINS, p.cstPIS, i.pICMS ORDER BY i.idMovimentacao")
                 .arg(doModo);
    }
    s << QStringLiteral("SELECT m.idMovimentacao, m.dtMovimentacao, m.chaveNFe, m.numFabricacao, m.numNF, "
                        "IF(m.stMov = 'E', 0, 2), m.idPessoa, m.troco, 'N', m.infCpl, m.infAdFisco FROM "
                        "movimentacao AS m WHERE %1 ORDER BY m.dtMovimentacao, m.numNF")
             .arg(cfe)
      << QStringLiteral("SELECT i.idMovimentacao, i.idItem, i.idProduto, i.qtde, p.un, i.codCfop, i.subTotal, "
                        "i.valDesconto, i.ValOutrasDespesas, i.valAcrecimo, p.origem, p.cstICMS, p.cstCOFINS, "
                        "p.cstPIS, i.bcICMS, i.pICMS, i.bcCOFINS, i.pCOFINS, p.idNatReceitaCOFINS, i.bcPIS, i.pPIS, "
                        "p.idNatReceitaPIS FROM itens AS i JOIN produtos AS p ON (p.idProduto = i.idProduto) JOIN "
                        "movimentacao AS m ON (m.idMovimentacao = i.idMovimentacao) WHERE %1 AND m.stMov = 'E' "
                        "ORDER BY i.idMovimentacao, i.idItem")
             .arg(cfe)
      << QStringLiteral("SELECT c.idOrigem, t.tPag, c.valor, c.codigoBandeira FROM contas AS c LEFT JOIN tipo_pg "
                        "AS t ON (t.codTipoPg = c.codTipoPg) JOIN movimentacao AS m ON (m.idMovimentacao = "
                        "c.idOrigem) WHERE c.tipo = 'C' AND c.tpOrigem = 'MOV' AND %1 AND m.stMov = 'E' ORDER BY "
                        "c.idOrigem, c.idConta")
             .arg(cfe);
    for (const char *modo : {"E", "S"}) {
        s << QStringLiteral("SELECT idServico, idPessoa, codcidade, modoServ, dtEmissao, dtPrestacao, especie, serie, "
                            "chaveNFe, fContinuo, numero, cancelado, vTotal, codServio, vRecTribCofins, vRecTribPis, "
                            "vRecTribCsl, vRecTribIrpj, vCofinsRetFonte, vPisRetFonte, vCslRetFonte, vIrpjRetFonte, "
                            "vInssRetFonte, vIrrfRetFonte, AMIDF, obs, vSus FROM servicos WHERE modoServ = '%1' AND "
                            "dtEmissao BETWEEN %2 ORDER BY dtEmissao, idServico")
                 .arg(QLatin1String(modo), periodo)
          << QStringLiteral("SELECT s.idServico, si.idItem, si.idProduto, si.valUn, si.qtde, si.vSubTotal, "
                            "si.CodigoISS, si.atividade, si.AliquotaISS, si.cstPIS, si.bcPIS, si.pPIS, si.vPIS, "
                            "si.cstCOFINS, si.bcCOFINS, si.pCOFINS, si.vCOFINS, r.nome, r.idNatReceitaPIS, "
                            "r.idNatReceitaCOFINS, s.cancelado, c.uf, c.cidade FROM servicos_itens AS si JOIN "
                            "produtos AS r ON (r.idProduto = si.idProduto) JOIN servicos AS s ON (s.idServico = "
                            "si.idServico) JOIN pessoas AS p ON (p.idPessoa = s.idPessoa) LEFT JOIN cidades AS c ON "
                            "(c.codCidade = p.codCidade) WHERE s.modoServ = '%1' AND s.dtEmissao BETWEEN %2 ORDER BY "
                            "s.dtEmissao, si.idServico, si.idItem")
                 .arg(QLatin1String(modo), periodo);
    }
    return s;
}

void BM_Direto(benchmark::State &state)
{
    const QString arquivo = QDir(g_pasta->path()).filePath(QStringLiteral("direto.fs"));
    const QStringList selects = BenchSelects();
    for (auto _ : state) {
        QByteArray saida;
        qsizetype n = 0;
        bool falhou = false;
        QStringList campos;
        for (const QString &sql : selects) {
            QSqlQuery q(g_conexao->Db());
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q.exec(sql)) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                falhou = true;
                break;
            }
            const int colunas = q.record().count();
            while (q.next()) {
                campos.clear();
                for (int c = 0; c < colunas; ++c) {
                    campos << q.value(c).toString();
                }
                saida += CodificarPagina(campos.join(QLatin1Char('|')), TPaginaCodigo::pc1252);
                saida += "\r\n";
                ++n;
            }
        }
        if (falhou) {
            break;
        }
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(saida) != saida.size()) {
            state.SkipWithError("cannot write the file");
            break;
        }
        f.close();
        g_linhasDireto = n;
    }
}

BENCHMARK(BM_Fortes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double fortes = reporter.TimeOf("BM_Fortes");
        const double direto = reporter.TimeOf("BM_Direto");
        const char *const linha = "Accounting export of a month / bare SELECTs to a file";
        if (fortes <= 0 || direto <= 0) {
            LinhaTabela(linha, 0, "<= 3x");
            return 1;
        }
        const double razao = fortes / direto;
        LinhaTabela(linha, razao, "<= 3x", razao <= 3.0, fortes);
        std::printf("Export of %d NF-e of %d items, %d coupons and %d services (%lld lines) / the writers' "
                    "statements run bare over the period (%lld rows) written as lines (fastest runs): %.2fx\n",
                    BenchNFe, BenchItensNFe, BenchCupons, BenchServicos, static_cast<long long>(g_linhasFortes),
                    static_cast<long long>(g_linhasDireto), razao);
        if (razao > 3.0) {
            std::printf("above the target (3x)\n");
            return 1;
        }
        return 0;
    });
}
