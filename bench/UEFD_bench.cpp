// The EFD file of a month of 10,000 documents (NFC-e and own NF-e exits, third-party NF-e entries
// with items, a few hundred products and participants) written by TEFD::Salvar with a silent
// progress, against a bare joined SELECT of the same documents and items whose rows are written
// as "|"-joined lines in Windows-1252 with CR LF. Prints the ratio and the file's lines per second.
#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UEFD.h"
#include "taxfiles/UProgressoEFD.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// The three counts are laid end to end as document ids, so they also set the boundaries: 1 to
// 6000, 6001 to 8500 and 8501 to 10000. Prepare compares the sequence number with these sums, and
// changing one count moves every later range.
constexpr int BenchNFCe = 6000;
constexpr int BenchNFeSaida = 2500;
constexpr int BenchNFeEntrada = 1500;
constexpr int BenchDocumentos = BenchNFCe + BenchNFeSaida + BenchNFeEntrada;
constexpr int BenchProdutos = 300;
constexpr int BenchPessoas = 200;

std::unique_ptr<TConexao> g_conexao;
QString g_database;
std::unique_ptr<QTemporaryDir> g_pasta;
// Set by BM_EFD after a successful Salvar and read by main for the lines-per-second figure; it
// stays 0 if no run succeeds.
qsizetype g_linhasEFD = 0;

// Dereferences g_conexao, so it may be called only after CriarBase has succeeded in Prepare.
bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

// The modulo-11 check digit of the 43 characters of `coluna`, as one SQL expression of constants.
QString DigitoSql(const QString &coluna)
{
    QString soma;
    // Weights run from the rightmost character leftwards, 2 up to 9 and then 2 again: position 43
    // gets 2, position 36 gets 9, position 35 gets 2 and position 1 gets 4.
    int peso = 2;
    for (int pos = 43; pos >= 1; --pos) {
        // The two strings go in through a single arg call and the numbers after them, so the
        // position lands in %3 and the weight in %4. The separator is empty for the first term
        // only.
        soma +=
            QStringLiteral("%1SUBSTRING(%2, %3, 1) * %4").arg(soma.isEmpty() ? "" : " + ", coluna).arg(pos).arg(peso);
        peso = peso == 9 ? 2 : peso + 1;
    }
    // One arg call fills both places with the same sum. Remainders 0 and 1 give 0, the others 11
    // minus the remainder (2 gives 9, 10 gives 1), so the result is always a single digit.
    return QStringLiteral("IF(MOD(%1, 11) < 2, 0, 11 - MOD(%1, 11))").arg(soma);
}

// Creates the folder and the database, sets the global company and fills the tables by statements
// that compute each row from its sequence number, so every run has the same data. Returns false if
// any step fails.
bool Prepare()
{
    // The process id keeps the databases of runs going on at the same time apart.
    g_database = QStringLiteral("kb_efd_%1").arg(QCoreApplication::applicationPid());
    g_pasta = std::make_unique<QTemporaryDir>();
    // The folder is tested first, so no database is created when there is nowhere to write the
    // files.
    if (!g_pasta->isValid() || !BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // Starts from a default TEmpresa so that the global holds nothing but the values assigned
    // below.
    Empresa = TEmpresa();
    Empresa.RazaoSocial = QStringLiteral("Pet Feliz Comércio Ltda.");
    Empresa.CNPJ = QStringLiteral("12345678000195");
    Empresa.UF = QStringLiteral("SP");
    Empresa.IE = QStringLiteral("110042490114");
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.Perfil = QStringLiteral("A");
    Empresa.TpAtividade = QStringLiteral("1");
    Empresa.DiaPagamentoICMS = 10;

    // Ids 1..6000 NFC-e exits, then own NF-e exits, then third-party NF-e entries, spread over
    // January 2026; every document has items, the entries the most.
    const QString tipo = QStringLiteral("seq <= %1").arg(BenchNFCe);
    // Both conditions are SQL text pasted into the IF calls of the insert. Document 6001 fails
    // both, so it becomes an own NF-e exit: modoMov S, tpNota NFe, docProprio S.
    const QString entrada = QStringLiteral("seq > %1").arg(BenchNFCe + BenchNFeSaida);
    // The chain stops at the first failing statement. The SET lines act on the session, so
    // everything must go through this one connection. The key is first built with 43 characters (6
    // + 14 + 2 + 3 + 9 + 1 + 8), which the UPDATE completes with its check digit, once only. Items
    // come after the documents because they select from them: document 6001 gets products 21, 34
    // and 47 with quantities 2, 3 and 4, the third under CFOP 5405 with zero bcICMS. In all that
    // makes 12000 + 7500 + 6000 = 25500 items.
    const bool ok =
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")) && Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral("DELETE FROM grupo_produtos")) && Exec(QStringLiteral("DELETE FROM cfops")) &&
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(1, 'RACOES', 'P', '00')")) &&
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'Venda', 0), "
                            "('5405', 'Venda ST', 0), ('1102', 'Compra', 0), ('2102', 'Compra', 0)")) &&
        Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES (900, 'Compra', 'E')")) &&
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, valVenda, "
                            "valAquisicao, tpManufatura, ncm, cstICMS, cstPIS, cstCOFINS, pICMS) "
                            "SELECT seq, 1, 'A', CONCAT('PRODUTO ', seq), IF(seq % 4 = 0, 'KG', 'UN'), 10, 5, 'T', "
                            "'23091000', IF(seq % 5 = 0, '060', '000'), '01', '01', 18 FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj) SELECT seq, CONCAT('PESSOA ', seq), "
                            "'12345678000195' FROM seq_1_to_%1")
                 .arg(BenchPessoas)) &&
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, docProprio, dtMovimentacao, "
                 "hrMovimentacao, dtEmissao, idPessoa, cpfCnpj, nomePessoa, codPais, codCidade, logradouro, numero, "
                 "bairro, uf, serie, numNF, chaveNFe, totalBruto, totalLiquido, valDesconto, valFrete, modFrete, "
                 "valIPI, valPIS, valCOFINS, valICMSST, idNatOp) "
                 "SELECT seq, IF(seq % 97 = 0, 'C', 'E'), IF(%2, 'E', 'S'), IF(%1, 'NFCe', 'NFe'), IF(%2, 'N', 'S'), "
                 "'2026-01-01' + INTERVAL (seq % 31) DAY, '10:00:00', '2026-01-01' + INTERVAL (seq % 31) DAY, "
                 "IF(%1, NULL, 1 + seq % %3), IF(%1, NULL, '12345678000195'), IF(%1, NULL, CONCAT('PESSOA ', "
                 "1 + seq % %3)), '1058', '3550308', 'Rua A', '10', 'Centro', IF(seq % 7 = 0, 'RJ', 'SP'), '1', seq, "
                 "CONCAT('352601', '12345678000195', IF(%1, '65', '55'), '001', LPAD(seq, 9, '0'), '1', "
                 "LPAD(seq, 8, '0')), 120, 118, 2, IF(seq % 3 = 0, 5, 0), 1, 0, 0.66, 3.04, IF(seq % 11 = 0, 4, 0), "
                 "IF(%2, 900, NULL) FROM seq_1_to_%4")
                 .arg(tipo, entrada)
                 .arg(BenchPessoas)
                 .arg(BenchDocumentos)) &&
        Exec(QStringLiteral("UPDATE movimentacao SET chaveNFe = CONCAT(chaveNFe, %1)").arg(DigitoSql("chaveNFe"))) &&
        // Two items per NFC-e, three per own NF-e, four per entry.
        Exec(QStringLiteral(
                 "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado, codCfop, cstICMS, "
                 "valUn, subTotal, bcICMS, pICMS, vICMS, bcICMSST, pICMSST, vICMSST, pFCPUFDest, cstPIS, cstCOFINS, "
                 "cstIPI, bcPIS, pPIS, vPIS, bcCOFINS, pCOFINS, vCOFINS) "
                 "SELECT m.idMovimentacao, n.seq, 1 + (m.idMovimentacao * 7 + n.seq * 13) % %1, 1 + n.seq, 1, 'N', "
                 "IF(m.modoMov = 'E', IF(m.uf = 'SP', '1102', '2102'), IF(n.seq = 3, '5405', '5102')), "
                 "IF(n.seq = 3, '060', '000'), 10, 10 * (1 + n.seq), IF(n.seq = 3, 0, 10 * (1 + n.seq)), 18, "
                 "IF(n.seq = 3, 0, 1.8 * (1 + n.seq)), IF(n.seq = 3, 40, 0), IF(n.seq = 3, 18, 0), "
                 "IF(n.seq = 3, 2.2, 0), IF(m.idMovimentacao % 5 = 0, 2, 0), '01', '01', '50', 10 * (1 + n.seq), "
                 "1.65, 0.165 * (1 + n.seq), 10 * (1 + n.seq), 7.6, 0.76 * (1 + n.seq) "
                 "FROM movimentacao m JOIN seq_1_to_4 n ON n.seq <= IF(m.tpNota = 'NFCe', 2, "
                 "IF(m.modoMov = 'E', 4, 3))")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, idPessoa, tipo, status, parcela, qtdeParcelas, "
                            "historico, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg) "
                            "SELECT 'MOV', idMovimentacao, idPessoa, 'C', 'A', 1, 1, 'Venda', 1, dtMovimentacao, "
                            "dtMovimentacao + INTERVAL 30 DAY, 118, '01' FROM movimentacao "
                            "WHERE tpNota = 'NFe' AND modoMov = 'S' AND idMovimentacao % 2 = 0")) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) && Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")) &&
        Exec(QStringLiteral("ANALYZE TABLE produtos, itens, movimentacao, contas"));
    // Confirmar is the left operand, so it runs even when a statement above failed; ok then only
    // decides the result.
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

// Releasing g_pasta deletes the folder together with the files both benchmarks wrote in it.
void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_pasta.reset();
}

// Each iteration builds a new TEFD, so its construction and setup are timed along with Salvar.
void BM_EFD(benchmark::State &state)
{
    const QString arquivo = QDir(g_pasta->path()).filePath(QStringLiteral("EFD_20260101_20260131.txt"));
    // Declared outside the loop so that it outlives every efd that is given its address.
    UProgressoEFD::TProgressoMudo mudo;
    for (auto _ : state) {
        try {
            UEFD::TEFD efd(g_conexao.get());
            efd.DataInicio = QDate(2026, 1, 1);
            efd.DataFim = QDate(2026, 1, 31);
            // The month has no fuel tables (they are no part of the schema).
            efd.GravarDadosLMC = false;
            efd.SetProgresso(&mudo);
            // Success is recognised by Salvar returning the very path it was given. With any other
            // result, up to 300 bytes of the errors file become the benchmark's error message.
            if (efd.Salvar(arquivo) != arquivo) {
                QFile f(efd.ArquivoErros());
                f.open(QIODevice::ReadOnly);
                state.SkipWithError(("errors file: " + f.read(300)).constData());
                break;
            }
            g_linhasEFD = efd.Linhas().size();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The same documents and items in one joined statement, every row written as a line.
void BM_Direto(benchmark::State &state)
{
    const QString arquivo = QDir(g_pasta->path()).filePath(QStringLiteral("direto.txt"));
    // There is no filter on stMov, so the documents with status C (every 97th) are read too. The
    // dates filled by Prepare run from 1 to 31 January, all inside the range, and each document
    // comes back once per item.
    const QString sql = QStringLiteral(
        "SELECT m.idMovimentacao, m.modoMov, m.stMov, m.docProprio, m.idPessoa, m.serie, m.numNF, m.chaveNFe, "
        "m.dtEmissao, m.dtMovimentacao, m.totalLiquido, m.valDesconto, m.totalBruto, m.valFrete, m.modFrete, "
        "m.valIPI, m.valPIS, m.valCOFINS, m.uf, i.idProduto, p.nome, p.un, i.qtde, i.subTotal, i.valDesconto, "
        "i.cstICMS, i.codCfop, i.bcICMS, i.pICMS, i.vICMS, i.bcICMSST, i.pICMSST, i.vICMSST, i.pFCPUFDest, "
        "i.cstIPI, i.vIPI, i.cstPIS, i.bcPIS, i.pPIS, i.vPIS, i.cstCOFINS, i.bcCOFINS, i.pCOFINS, i.vCOFINS "
        "FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao "
        "JOIN produtos p ON p.idProduto = i.idProduto "
        "WHERE m.tpNota IN ('NFe', 'NFCe') AND m.dtMovimentacao BETWEEN '2026-01-01' AND '2026-01-31' "
        "ORDER BY m.modoMov, m.dtMovimentacao, m.idMovimentacao");
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        // Has to be set before exec; the rows are read once from first to last, so the driver need
        // not keep them for moving back.
        q.setForwardOnly(true);
        // Decimals arrive as text, so toString below writes the digits the database sent instead
        // of a value converted through double.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        QFile f(arquivo);
        // WriteOnly truncates, so each repetition rewrites the file from the start.
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            break;
        }
        // The whole file is gathered in memory and written with one call after the last row.
        QByteArray saida;
        const int colunas = q.record().count();
        int n = 0;
        QStringList campos;
        while (q.next()) {
            campos.clear();
            for (int c = 0; c < colunas; ++c) {
                // A NULL becomes an empty string, so the column keeps its place as two adjacent
                // bars; idPessoa of an NFC-e is such a case.
                campos << q.value(c).toString();
            }
            // The outer bars make fields a and b come out as |a|b|, with a bar at both ends.
            saida += CodificarPagina(QLatin1Char('|') + campos.join(QLatin1Char('|')) + QLatin1Char('|'),
                                     TPaginaCodigo::pc1252);
            saida += "\r\n";
            ++n;
        }
        f.write(saida);
        f.close();
        // An empty result would be timed as a very fast run and distort the ratio, so it is
        // reported as an error.
        if (n == 0) {
            state.SkipWithError("no rows");
            break;
        }
    }
}

// One iteration per repetition means each of the five timings covers exactly one complete file.
BENCHMARK(BM_EFD)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    // The exit code follows the result: 1 when a time is missing or the ratio is above 2,
    // otherwise 0.
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double efd = reporter.TimeOf("BM_EFD");
        const double direto = reporter.TimeOf("BM_Direto");
        const char *const linha = "EFD month file / bare joined SELECT to a file";
        // A time that is not positive counts as not measured; leaving here also keeps the
        // divisions below from dividing by zero.
        if (efd <= 0 || direto <= 0) {
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        const double razao = efd / direto;
        // The limit appears here as text and as a number and again in the test below, so the
        // places must change together. A ratio of exactly 2.0 passes in both.
        LinhaTabela(linha, razao, "<= 2x", razao <= 2.0, efd);
        // The time is taken as milliseconds, hence the division by 1000: 50000 lines in 500 ms
        // would print 100000 lines per second.
        std::printf("EFD file of %d documents (%lld lines, %.0f lines per second) / bare joined SELECT of the same "
                    "documents and items written as lines (fastest runs): %.2fx\n",
                    BenchDocumentos, static_cast<long long>(g_linhasEFD), g_linhasEFD / (efd / 1000.0), razao);
        if (razao > 2.0) {
            std::printf("above the target (2x)\n");
            return 1;
        }
        return 0;
    });
}
