// The session report of one register session holding 20,000 cash-book entries and 5,000
// receivables over 10 payment types: ImprimirCaixa as the controller builds it, against the same
// rows read bare through QSqlQuery (every value read), the sums per payment type in one pass over
// the session's rows (checked once against the report's form of them). Prints the ratio.
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "devices/UControleCaixa.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchLancamentos = 20000;
constexpr int BenchContas = 5000;

std::unique_ptr<TConexao> g_conexao;
QString g_database;
int g_sessao = 0;

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_caixa_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    try {
        for (const auto &[chave, valor] : {std::pair{&Cfg::InfoGeral_codContasCaixaSuprimento, "SUP"},
                                           {&Cfg::InfoGeral_codContasCaixaSangria, "SAN"},
                                           {&Cfg::InfoGeral_codContaCaixaEstorno, "EST"},
                                           {&Cfg::InfoGeral_codContasCaixaBatEntrada, "BE"},
                                           {&Cfg::InfoGeral_codContasCaixaBatSaida, "BS"}}) {
            SetCfgCode(*g_conexao, *chave, QString::fromLatin1(valor));
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    bool ok =
        Exec(QStringLiteral("DELETE FROM tipo_pg")) &&
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) SELECT LPAD(seq, 2, '0'), "
                            "CONCAT('FORMA ', seq), 1 FROM seq_1_to_10")) &&
        Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA'), (2, 'C', "
                            "'OUTRO')")) &&
        Exec(QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                            "(1, 'Operador', 'op')")) &&
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao) VALUES ('SUP', 'S'), "
                            "('SAN', 'S'), ('EST', 'E'), ('BE', 'B'), ('BS', 'B'), ('VEN', 'V'), ('DESP', 'D')")) &&
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                            "idOprFechamento, dtHrEntrada, dtHrSaida) VALUES (1, 1, 1, 1, '2026-03-10 08:00:00', "
                            "'2026-03-10 20:00:00')")) &&
        // Other registers' and other days' entries, as a real cash book holds them.
        Exec(QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, "
                            "historico, codContasCaixa, caixa, idCaixa, codTipoPg) SELECT seq, "
                            "IF(seq % 2 = 0, '2026-03-10 08:00:00' + INTERVAL (seq % 43000) SECOND, "
                            "'2026-02-01 08:00:00' + INTERVAL seq MINUTE), NOW(), "
                            "IF(seq % 5 = 0, 'D', 'C'), 1 + seq % 97, CONCAT('Lancamento ', seq), "
                            "ELT(1 + seq % 7, 'SUP', 'SAN', 'EST', 'BE', 'BS', 'VEN', 'DESP'), 1, "
                            "IF(seq % 2 = 0, 1, 2), LPAD(1 + seq % 10, 2, '0') FROM seq_1_to_%1")
                 .arg(2 * BenchLancamentos)) &&
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, dtMovimentacao, dtEmissao, "
                            "hrEmissao) SELECT seq, 'NFCe', 'F', '2026-03-10', IF(seq % 2 = 0, '2026-03-10', "
                            "'2026-02-01'), SEC_TO_TIME(28800 + seq % 43000) FROM seq_1_to_%1")
                 .arg(2 * BenchContas)) &&
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idOrigem, historico, codContasCaixa, "
                            "idCaixa, dtLancamento, valor, codTipoPg) SELECT 'MOV', 'C', IF(seq % 11 = 0, 'C', "
                            "'A'), seq, 'Venda', 'VEN', IF(seq % 2 = 0, 1, 2), '2026-03-10 09:00:00', 1 + seq % "
                            "50, LPAD(1 + seq % 10, 2, '0') FROM seq_1_to_%1")
                 .arg(2 * BenchContas));
    try {
        g_conexao->Commit();
        TControleCaixa::GetInstance(g_conexao.get());
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    g_sessao = 1;
    return ok;
}

void Cleanup()
{
    TControleCaixa::DeleteInstance();
    BenchSupport::DescartarBase(g_conexao, g_database);
}

void BM_Relatorio(benchmark::State &state)
{
    TControleCaixa *cc = TControleCaixa::GetInstance();
    qsizetype linhas = 0;
    for (auto _ : state) {
        try {
            linhas = cc->ImprimirCaixa(g_sessao, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiA4).size();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["linhas"] = double(linhas);
}

// The report's queries, bare: the same statements with their values bound, every value read.
void BM_Direto(benchmark::State &state)
{
    const QString vendas = QStringLiteral(
        "FROM contas c JOIN movimentacao m ON(m.idMovimentacao = c.idOrigem) WHERE c.tpOrigem = 'MOV' AND c.`status` "
        "<> 'C' AND m.stMov <> 'C' AND c.idCaixa = 1 AND ADDTIME(m.dtEmissao, m.hrEmissao) BETWEEN "
        "'2026-03-10 08:00:00' AND '2026-03-10 20:00:00' AND LOCATE('RST:', COALESCE(c.historico, '')) = 0");
    const QString livro = QStringLiteral(
        "FROM livro_caixa l WHERE l.idCaixa = 1 AND l.codTipoPg = t.codTipoPg AND l.dtLancamento BETWEEN "
        "'2026-03-10 08:00:00' AND '2026-03-10 20:00:00' ");
    const QString soma = QStringLiteral("COALESCE(SUM(CASE WHEN l.tipo = 'C' THEN l.valor ELSE -l.valor END), 0) ");
    const QString receb = QStringLiteral("AND l.codContasCaixa NOT IN ('SUP', 'BE') AND (l.tipo = 'C' OR (l.tipo = "
                                         "'D' AND l.codContasCaixa = 'EST')) ");
    const QString assinado = QStringLiteral("CASE WHEN l.tipo = 'C' THEN l.valor ELSE -l.valor END");
    const QString recebido = QStringLiteral("l.codContasCaixa NOT IN ('SUP', 'BE') AND (l.tipo = 'C' OR (l.tipo = "
                                            "'D' AND l.codContasCaixa = 'EST'))");
    // The sums per payment type as the report's statement gives them, a scan per type and sum:
    // read once, not timed, to check the one-pass statement below against.
    const QString porTipo =
        QStringLiteral("SELECT t.codTipoPg, t.descricao, (SELECT COALESCE(SUM(c.valor), 0) ") + vendas +
        QStringLiteral(" AND c.codTipoPg = t.codTipoPg), (SELECT ") + soma + livro + receb +
        QStringLiteral("AND LOCATE('[PgCred]', COALESCE(l.historico, '')) = 0), (SELECT ") + soma + livro + receb +
        QStringLiteral("AND LOCATE('[PgCred]', COALESCE(l.historico, '')) > 0), (SELECT ") + soma + livro +
        QStringLiteral("AND l.codContasCaixa IN ('BE', 'BS')), (SELECT l.historico ") + livro +
        QStringLiteral("AND l.codContasCaixa IN ('BE', 'BS') ORDER BY l.idLivroCaixa LIMIT 1) FROM tipo_pg t GROUP "
                       "BY t.codTipoPg ORDER BY t.codTipoPg");
    const QStringList sqls = {
        QStringLiteral("SELECT eo.*, CONCAT(cx.idCaixa, ' - ', cx.descricao), CONCAT(ao1.idOperador, ' - ', "
                       "ao1.login), CONCAT(ao2.idOperador, ' - ', ao2.login) FROM entrada_operadores eo JOIN caixas cx "
                       "ON(cx.idCaixa = eo.idCaixa) JOIN acesso_operadores ao1 ON(ao1.idOperador = eo.idOprAbertura) "
                       "LEFT JOIN acesso_operadores ao2 ON(ao2.idOperador = eo.idOprFechamento) WHERE "
                       "eo.idEntradaOperador = 1"),
        // The payment types' sums in one pass over the session's receivables and one over its
        // cash-book entries, not a scan of them per type and sum.
        QStringLiteral("SELECT t.codTipoPg, t.descricao, COALESCE(v.vendas, 0), COALESCE(l.recebimentos, 0), "
                       "COALESCE(l.credito, 0), COALESCE(l.diferenca, 0), lm.historico FROM tipo_pg t LEFT JOIN "
                       "(SELECT c.codTipoPg, SUM(c.valor) AS vendas ") +
            vendas +
            QStringLiteral(" GROUP BY c.codTipoPg) v ON(v.codTipoPg = t.codTipoPg) LEFT JOIN (SELECT l.codTipoPg, "
                           "SUM(IF(") +
            recebido + QStringLiteral(" AND LOCATE('[PgCred]', COALESCE(l.historico, '')) = 0, ") + assinado +
            QStringLiteral(", 0)) AS recebimentos, SUM(IF(") + recebido +
            QStringLiteral(" AND LOCATE('[PgCred]', COALESCE(l.historico, '')) > 0, ") + assinado +
            QStringLiteral(", 0)) AS credito, SUM(IF(l.codContasCaixa IN ('BE', 'BS'), ") + assinado +
            QStringLiteral(", 0)) AS diferenca, MIN(IF(l.codContasCaixa IN ('BE', 'BS'), l.idLivroCaixa, NULL)) AS "
                           "primeiro FROM livro_caixa l WHERE l.idCaixa = 1 AND l.dtLancamento BETWEEN "
                           "'2026-03-10 08:00:00' AND '2026-03-10 20:00:00' GROUP BY l.codTipoPg) l ON(l.codTipoPg = "
                           "t.codTipoPg) LEFT JOIN livro_caixa lm ON(lm.idLivroCaixa = l.primeiro) ORDER BY "
                           "t.codTipoPg"),
        QStringLiteral("SELECT l.codContasCaixa, ao.nomeExibicao, l.dtLancamento, l.historico, l.tipo, l.codTipoPg, "
                       "t.descricao, l.valor FROM livro_caixa l LEFT JOIN acesso_operadores ao ON(ao.idOperador = "
                       "l.caixa) LEFT JOIN tipo_pg t ON(t.codTipoPg = l.codTipoPg) WHERE l.idCaixa = 1 AND "
                       "l.dtLancamento BETWEEN '2026-03-10 08:00:00' AND '2026-03-10 20:00:00' AND "
                       "LOCATE('Pagamento C/Saldo', COALESCE(l.historico, '')) = 0 ORDER BY l.idLivroCaixa"),
        QStringLiteral("SELECT COALESCE(SUM(c.valor), 0) FROM contas c JOIN movimentacao m ON(m.idMovimentacao = "
                       "c.idOrigem) WHERE c.tpOrigem = 'MOV' AND c.`status` = 'C' AND c.idCaixa = 1 AND "
                       "c.dtLancamento BETWEEN '2026-03-10 08:00:00' AND '2026-03-10 20:00:00'"),
        QStringLiteral("SELECT v.idVendedor, p.razaoSocial, COALESCE(SUM(c.valor), 0) ") +
            QString(vendas).replace(QStringLiteral("c.idOrigem)"),
                                    QStringLiteral("c.idOrigem) JOIN vendas v ON(v.idVenda = m.idVenda) JOIN pessoas "
                                                   "p ON(p.idPessoa = v.idVendedor)")) +
            QStringLiteral(" GROUP BY v.idVendedor"),
    };
    {
        QSqlQuery a(g_conexao->Db()), b(g_conexao->Db());
        a.setNumericalPrecisionPolicy(QSql::HighPrecision);
        b.setNumericalPrecisionPolicy(QSql::HighPrecision);
        bool iguais = a.exec(porTipo) && b.exec(sqls[1]);
        int linhas = 0;
        while (iguais && a.next()) {
            iguais = b.next();
            for (int c = 0; iguais && c < 7; ++c) {
                iguais = c >= 2 && c <= 5 ? a.value(c).toDouble() == b.value(c).toDouble()
                                          : a.value(c).toString() == b.value(c).toString();
            }
            ++linhas;
        }
        if (!iguais || b.next() || linhas != 10) {
            state.SkipWithError("the one-pass sums are not the report's");
            return;
        }
    }
    for (auto _ : state) {
        qsizetype linhas = 0;
        for (const QString &sql : sqls) {
            QSqlQuery q(g_conexao->Db());
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q.exec(sql)) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                return;
            }
            // The record is built anew on each call: asked once per statement, not for each value.
            // Each value is read as the driver gives it, with no text made of it.
            const int colunas = q.record().count();
            while (q.next()) {
                for (int c = 0; c < colunas; ++c) {
                    benchmark::DoNotOptimize(q.value(c));
                }
                ++linhas;
            }
        }
        benchmark::DoNotOptimize(linhas);
    }
}

BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Relatorio)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double direto = reporter.TimeOf("BM_Direto");
        const double relatorio = reporter.TimeOf("BM_Relatorio");
        int rc = 0;
        const char *const linha = "ImprimirCaixa / its queries bare";
        LinhaTabela(linha, direto > 0 && relatorio > 0 ? relatorio / direto : 0, "<= 2x",
                    direto > 0 && relatorio / direto <= 2.0);
        if (direto > 0 && relatorio > 0) {
            std::printf("ImprimirCaixa of a session with %d cash-book entries and %d receivables over 10 payment "
                        "types / its queries bare (fastest runs): %.2fx (%.1f ms)\n",
                        BenchLancamentos, BenchContas, relatorio / direto, relatorio);
            if (relatorio / direto > 2.0) {
                std::printf("above the target (2x)\n");
                rc = 1;
            }
        } else {
            rc = 1;
        }
        return rc;
    });
}
