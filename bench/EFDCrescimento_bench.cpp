// The EFD file of one month (June 2025) of a shop with a whole year of documents, at two sizes of
// generated data: a tenth of a grown shop (20,000 documents a year, 30,000 products, 10,000
// persons) and the grown shop itself (ten times that). Each size gets its own database; the
// program (TEFD::Salvar with a silent progress) runs beside a bare joined SELECT of the month's
// documents and items written as lines, in the same run. Prints each size's ratio and the growth
// of both sides from 1x to 10x: the file must grow no faster than the month's documents.
// KELMORA_BENCH_FRACAO=N divides every size by N (a quick run while developing).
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

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// A tenth of a grown shop, per year.
constexpr int BenchNFCeAno = 16000;
constexpr int BenchNFeSaidaAno = 2500;
constexpr int BenchNFeEntradaAno = 1500;
constexpr int BenchProdutos = 30000;
constexpr int BenchPessoas = 10000;
constexpr std::array<int, 2> BenchFatores{1, 10};

struct TBase
{
    std::unique_ptr<TConexao> conexao;
    QString database;
    qint64 documentosMes = 0;
    qsizetype linhasEFD = 0;
};

std::array<TBase, 2> g_bases;
std::unique_ptr<QTemporaryDir> g_pasta;
int g_fracao = 1;

int Escala(int n, int fator)
{
    return std::max(1, n * fator / g_fracao);
}

// The modulo-11 check digit of the 43 characters of `coluna`, as one SQL expression of constants.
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

// A year of 2025 of NFC-e exits, own NF-e exits and third-party NF-e entries, spread over the
// days; two items per NFC-e, three per own NF-e, four per entry; a receivable per exit.
bool Gerar(TBase &b, int fator)
{
    TConexao &c = *b.conexao;
    const int nfce = Escala(BenchNFCeAno, fator);
    const int saidas = Escala(BenchNFeSaidaAno, fator);
    const int documentos = nfce + saidas + Escala(BenchNFeEntradaAno, fator);
    const int produtos = Escala(BenchProdutos, fator);
    const int pessoas = Escala(BenchPessoas, fator);
    const QString tipo = QStringLiteral("seq <= %1").arg(nfce);
    const QString entrada = QStringLiteral("seq > %1").arg(nfce + saidas);
    using BenchSupport::Exec;
    const bool ok =
        Exec(c, QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")) && Exec(c, QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(c, QStringLiteral("DELETE FROM grupo_produtos")) && Exec(c, QStringLiteral("DELETE FROM cfops")) &&
        Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                               "(1, 'RACOES', 'P', '00')")) &&
        Exec(c, QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'Venda', 0), "
                               "('5405', 'Venda ST', 0), ('1102', 'Compra', 0), ('2102', 'Compra', 0)")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES (900, 'Compra', 'E')")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, valVenda, "
                               "valAquisicao, tpManufatura, ncm, cstICMS, cstPIS, cstCOFINS, pICMS) "
                               "SELECT seq, 1, 'A', CONCAT('PRODUTO ', seq), IF(seq % 4 = 0, 'KG', 'UN'), 10, 5, "
                               "'T', '23091000', IF(seq % 5 = 0, '060', '000'), '01', '01', 18 FROM seq_1_to_%1")
                    .arg(produtos)) &&
        Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj) SELECT seq, "
                               "CONCAT('PESSOA ', seq), '12345678000195' FROM seq_1_to_%1")
                    .arg(pessoas)) &&
        Exec(c, QStringLiteral(
                    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, docProprio, dtMovimentacao, "
                    "hrMovimentacao, dtEmissao, idPessoa, cpfCnpj, nomePessoa, codPais, codCidade, logradouro, "
                    "numero, bairro, uf, serie, numNF, chaveNFe, totalBruto, totalLiquido, valDesconto, valFrete, "
                    "modFrete, valIPI, valPIS, valCOFINS, valICMSST, idNatOp) "
                    "SELECT seq, IF(seq % 97 = 0, 'C', 'E'), IF(%2, 'E', 'S'), IF(%1, 'NFCe', 'NFe'), "
                    "IF(%2, 'N', 'S'), '2025-01-01' + INTERVAL (seq % 365) DAY, '10:00:00', "
                    "'2025-01-01' + INTERVAL (seq % 365) DAY, IF(%1, NULL, 1 + seq % %3), "
                    "IF(%1, NULL, '12345678000195'), IF(%1, NULL, CONCAT('PESSOA ', 1 + seq % %3)), '1058', "
                    "'3550308', 'Rua A', '10', 'Centro', IF(seq % 7 = 0, 'RJ', 'SP'), '1', seq, "
                    "CONCAT('352506', '12345678000195', IF(%1, '65', '55'), '001', LPAD(seq, 9, '0'), '1', "
                    "LPAD(seq, 8, '0')), 120, 118, 2, IF(seq % 3 = 0, 5, 0), 1, 0, 0.66, 3.04, "
                    "IF(seq % 11 = 0, 4, 0), IF(%2, 900, NULL) FROM seq_1_to_%4")
                    .arg(tipo, entrada)
                    .arg(pessoas)
                    .arg(documentos)) &&
        Exec(c, QStringLiteral("UPDATE movimentacao SET chaveNFe = CONCAT(chaveNFe, %1)").arg(DigitoSql("chaveNFe"))) &&
        Exec(c, QStringLiteral(
                    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado, codCfop, "
                    "cstICMS, valUn, subTotal, bcICMS, pICMS, vICMS, bcICMSST, pICMSST, vICMSST, pFCPUFDest, "
                    "cstPIS, cstCOFINS, cstIPI, bcPIS, pPIS, vPIS, bcCOFINS, pCOFINS, vCOFINS) "
                    "SELECT m.idMovimentacao, n.seq, 1 + (m.idMovimentacao * 7 + n.seq * 13) % %1, 1 + n.seq, 1, "
                    "'N', IF(m.modoMov = 'E', IF(m.uf = 'SP', '1102', '2102'), IF(n.seq = 3, '5405', '5102')), "
                    "IF(n.seq = 3, '060', '000'), 10, 10 * (1 + n.seq), IF(n.seq = 3, 0, 10 * (1 + n.seq)), 18, "
                    "IF(n.seq = 3, 0, 1.8 * (1 + n.seq)), IF(n.seq = 3, 40, 0), IF(n.seq = 3, 18, 0), "
                    "IF(n.seq = 3, 2.2, 0), IF(m.idMovimentacao % 5 = 0, 2, 0), '01', '01', '50', "
                    "10 * (1 + n.seq), 1.65, 0.165 * (1 + n.seq), 10 * (1 + n.seq), 7.6, 0.76 * (1 + n.seq) "
                    "FROM movimentacao m JOIN seq_1_to_4 n ON n.seq <= IF(m.tpNota = 'NFCe', 2, "
                    "IF(m.modoMov = 'E', 4, 3))")
                    .arg(produtos)) &&
        Exec(c,
             QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, idPessoa, tipo, status, parcela, "
                            "qtdeParcelas, historico, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg) "
                            "SELECT 'MOV', idMovimentacao, idPessoa, 'C', IF(tpNota = 'NFCe', 'P', 'A'), 1, 1, "
                            "'Venda', 1, dtMovimentacao, dtMovimentacao + INTERVAL 30 DAY, 118, '01' "
                            "FROM movimentacao WHERE modoMov = 'S' AND (tpNota = 'NFCe' OR idMovimentacao % 2 = 0)")) &&
        Exec(c, QStringLiteral("SET @exec_trigger = NULL")) && Exec(c, QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")) &&
        Exec(c, QStringLiteral("ANALYZE TABLE produtos, pessoas, itens, movimentacao, contas"));
    QSqlQuery q(c.Db());
    if (ok &&
        q.exec(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE dtMovimentacao BETWEEN '2025-06-01' "
                              "AND '2025-06-30'")) &&
        q.next()) {
        b.documentosMes = q.value(0).toLongLong();
    }
    return BenchSupport::Confirmar(c) && ok;
}

bool Prepare()
{
    g_fracao = std::max(1, BenchSupport::Env("KELMORA_BENCH_FRACAO", QStringLiteral("1")).toInt());
    g_pasta = std::make_unique<QTemporaryDir>();
    if (!g_pasta->isValid()) {
        return false;
    }
    Empresa = TEmpresa();
    Empresa.RazaoSocial = QStringLiteral("Pet Feliz Comércio Ltda.");
    Empresa.CNPJ = QStringLiteral("12345678000195");
    Empresa.UF = QStringLiteral("SP");
    Empresa.IE = QStringLiteral("110042490114");
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.Perfil = QStringLiteral("A");
    Empresa.TpAtividade = QStringLiteral("1");
    Empresa.DiaPagamentoICMS = 10;
    for (size_t k = 0; k < g_bases.size(); ++k) {
        TBase &b = g_bases[k];
        b.database = QStringLiteral("kb_efdc%1_%2").arg(BenchFatores[k]).arg(QCoreApplication::applicationPid());
        if (!BenchSupport::CriarBase(b.conexao, b.database) || !Gerar(b, BenchFatores[k])) {
            return false;
        }
    }
    return true;
}

void Cleanup()
{
    for (TBase &b : g_bases) {
        BenchSupport::DescartarBase(b.conexao, b.database);
    }
    g_pasta.reset();
}

void BM_EFD(benchmark::State &state, int base)
{
    TBase &b = g_bases[base];
    const QString arquivo = QDir(g_pasta->path()).filePath(QStringLiteral("EFD_20250601_20250630.txt"));
    UProgressoEFD::TProgressoMudo mudo;
    for (auto _ : state) {
        try {
            UEFD::TEFD efd(b.conexao.get());
            efd.DataInicio = QDate(2025, 6, 1);
            efd.DataFim = QDate(2025, 6, 30);
            efd.GravarDadosLMC = false;
            efd.SetProgresso(&mudo);
            if (efd.Salvar(arquivo) != arquivo) {
                QFile f(efd.ArquivoErros());
                f.open(QIODevice::ReadOnly);
                state.SkipWithError(("errors file: " + f.read(300)).constData());
                break;
            }
            b.linhasEFD = efd.Linhas().size();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The month's documents and items in one joined statement, every row written as a line.
void BM_Direto(benchmark::State &state, int base)
{
    TBase &b = g_bases[base];
    const QString arquivo = QDir(g_pasta->path()).filePath(QStringLiteral("direto.txt"));
    const QString sql = QStringLiteral(
        "SELECT m.idMovimentacao, m.modoMov, m.stMov, m.docProprio, m.idPessoa, m.serie, m.numNF, m.chaveNFe, "
        "m.dtEmissao, m.dtMovimentacao, m.totalLiquido, m.valDesconto, m.totalBruto, m.valFrete, m.modFrete, "
        "m.valIPI, m.valPIS, m.valCOFINS, m.uf, i.idProduto, p.nome, p.un, i.qtde, i.subTotal, i.valDesconto, "
        "i.cstICMS, i.codCfop, i.bcICMS, i.pICMS, i.vICMS, i.bcICMSST, i.pICMSST, i.vICMSST, i.pFCPUFDest, "
        "i.cstIPI, i.vIPI, i.cstPIS, i.bcPIS, i.pPIS, i.vPIS, i.cstCOFINS, i.bcCOFINS, i.pCOFINS, i.vCOFINS "
        "FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao "
        "JOIN produtos p ON p.idProduto = i.idProduto "
        "WHERE m.tpNota IN ('NFe', 'NFCe') AND m.dtMovimentacao BETWEEN '2025-06-01' AND '2025-06-30' "
        "ORDER BY m.modoMov, m.dtMovimentacao, m.idMovimentacao");
    for (auto _ : state) {
        QSqlQuery q(b.conexao->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            break;
        }
        QByteArray saida;
        const int colunas = q.record().count();
        int n = 0;
        QStringList campos;
        while (q.next()) {
            campos.clear();
            for (int c = 0; c < colunas; ++c) {
                campos << q.value(c).toString();
            }
            saida += CodificarPagina(QLatin1Char('|') + campos.join(QLatin1Char('|')) + QLatin1Char('|'),
                                     TPaginaCodigo::pc1252);
            saida += "\r\n";
            ++n;
        }
        f.write(saida);
        f.close();
        if (n == 0) {
            state.SkipWithError("no rows");
            break;
        }
    }
}

BENCHMARK_CAPTURE(BM_EFD, x1, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Direto, x1, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_EFD, x10, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Direto, x10, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double efd1 = reporter.TimeOf("BM_EFD/x1");
        const double efd10 = reporter.TimeOf("BM_EFD/x10");
        const double direto1 = reporter.TimeOf("BM_Direto/x1");
        const double direto10 = reporter.TimeOf("BM_Direto/x10");
        const bool medido = efd1 > 0 && efd10 > 0 && direto1 > 0 && direto10 > 0;
        const double razao1 = medido ? efd1 / direto1 : 0;
        const double razao10 = medido ? efd10 / direto10 : 0;
        const double docs =
            g_bases[0].documentosMes > 0 ? double(g_bases[1].documentosMes) / double(g_bases[0].documentosMes) : 0;
        const double crescimento = medido ? efd10 / efd1 : 0;
        // Linear: the file grows no more than the month's documents (a tenth of slack for noise).
        const double limite = docs * 1.1;
        bool ok =
            LinhaTabela("EFD month of a 1x shop / bare joined SELECT to a file", razao1, "<= 2x", razao1 <= 2.0, efd1);
        ok = LinhaTabela("EFD month of a 10x shop / bare joined SELECT to a file", razao10, "<= 2x", razao10 <= 2.0,
                         efd10) &&
             ok;
        char alvo[48];
        std::snprintf(alvo, sizeof alvo, "<= %.1fx (documents x1.1)", limite);
        ok = LinhaTabela("EFD month growth from 1x to 10x", crescimento, alvo, crescimento <= limite) && ok;
        if (!medido) {
            return 1;
        }
        std::printf("EFD of June: %lld documents at 1x (%lld lines), %lld at 10x (%lld lines): %.1f ms and %.1f ms "
                    "(growth %.2fx); bare %.1f ms and %.1f ms (growth %.2fx); documents grew %.2fx\n",
                    static_cast<long long>(g_bases[0].documentosMes), static_cast<long long>(g_bases[0].linhasEFD),
                    static_cast<long long>(g_bases[1].documentosMes), static_cast<long long>(g_bases[1].linhasEFD),
                    efd1, efd10, crescimento, direto1, direto10, direto10 / direto1, docs);
        return ok ? 0 : 1;
    });
}
