// Launching instalments through the accounts engine (TLancamento.LancarParcelas of 12 open
// instalments with the seller's commission and the card fee payable, 200 times) against the same
// rows written by hand: prepared multi-row INSERTs with bound values and each launch's keys in one
// call of the key function, in one transaction on the same connection. Prints the ratio of the two.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int BenchLancamentos = 200;
constexpr int BenchParcelas = 12;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;

using BenchSupport::Configurar;
using BenchSupport::Exec;

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_financeiro_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'CLIENTE'), (2, 'FINANCEIRA'), "
                               "(3, 'VENDEDOR')")) &&
        Exec(c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                               "('CC', 'CARTAO CREDITO', 2, 'S', 2.50)")) &&
        Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES "
                               "('1.01', 'VENDAS', 'L'), ('2.01', 'TAXAS DE CARTAO', 'L')"));
    if (ok) {
        c.Commit();
    }
    return ok;
}

void Cleanup()
{
    BenchSupport::DescartarModuloDados(g_dm, g_database);
    g_dir.reset();
}

const QDateTime BenchBase(QDate(2024, 1, 31), QTime(9, 0));

// Whether the transaction holds a run's rows: every instalment with its fee payable, and a
// commission for each instalment.
bool LinhasDeUmaRodada()
{
    QSqlQuery q(g_dm->ZConnection->Db());
    return q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM contas), (SELECT COUNT(*) FROM comissoes)")) &&
           q.next() && q.value(0).toLongLong() == 2 * BenchLancamentos * BenchParcelas &&
           q.value(1).toLongLong() == BenchLancamentos * BenchParcelas;
}

void BM_LancarParcelas(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            for (int n = 0; n < BenchLancamentos; ++n) {
                TLancamento l(g_dm.get());
                l.SetHistorico(QStringLiteral("Venda %1").arg(n));
                l.SetValor(Currency::fromSql(QStringLiteral("83.33")));
                l.SetDtLancamento(BenchBase);
                l.SetQtdeParcelas(BenchParcelas);
                l.SetIdOrigem(n + 1);
                l.SetIdPessoa(1);
                l.SetCodContasCaixa(QStringLiteral("1.01"));
                l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
                l.SetCodTipoPg(QStringLiteral("CC"));
                l.SetTipo(tcCredito);
                l.SetOrigem(toVenda);
                l.SetIdOperador(9);
                l.SetIdVendedor(3);
                l.SetIdCaixa(5);
                l.SetValorComissao(Currency::fromSql(QStringLiteral("4.17")));
                l.LancarParcelas(BenchBase, 30, true);
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        const bool linhas = LinhasDeUmaRodada();
        g_dm->ZConnection->Rollback();
        state.ResumeTiming();
        if (!linhas) {
            state.SkipWithError("the run did not write its rows");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchLancamentos * BenchParcelas);
}

// The same rows: each instalment, its commission and its fee payable, with the same columns and
// the least work: a launch's keys in one call of the key function, its instalments and fees in
// one insert, its commissions in another.
void BM_InsertsAMao(benchmark::State &state)
{
    using BenchSupport::Executar;
    QSqlDatabase db = g_dm->ZConnection->Db();
    QSqlQuery id(db);
    QSqlQuery conta(db);
    QSqlQuery comissao(db);
    const bool preparado =
        conta.prepare(
            QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, caixaLancamento, idCaixa, idOrigem, "
                           "idPessoa, parcela, qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, "
                           "dtPrevisao, valTaxa, valor, codTipoPg, dtUltimaAlteracao, valDesconto, valMulta, valJuros, "
                           "valBaixa) VALUES ") +
            QStringList(2 * BenchParcelas, QStringLiteral("(?, ?, 'C', 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                          "?, ?, ?, ?, 0, 0, 0, 0)"))
                .join(QLatin1Char(','))) &&
        comissao.prepare(
            QStringLiteral("INSERT INTO comissoes (idComissao, idConta, idVendedor, dtBase, historico, "
                           "vValor, tipo, status) VALUES ") +
            QStringList(BenchParcelas, QStringLiteral("(?, ?, ?, ?, ?, ?, 'C', 'A')")).join(QLatin1Char(',')));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    auto linha = [](QVariantList &v, qint64 idConta, const char *origem, qint64 idOrigem, int pessoa, int parcela,
                    int qtde, const QString &historico, const char *contaCaixa, const QDate &vencimento,
                    const QString &valor, const QDateTime &agora) {
        v << idConta << QString::fromLatin1(origem) << 9 << 5 << idOrigem << pessoa << parcela << qtde << historico
          << QString::fromLatin1(contaCaixa) << BenchBase << vencimento << vencimento << QStringLiteral("0") << valor
          << QStringLiteral("CC") << agora;
    };
    for (auto _ : state) {
        try {
            for (int n = 0; n < BenchLancamentos; ++n) {
                const QString historico = QStringLiteral("Venda %1").arg(n);
                const std::map<QString, QList<qint64>> chaves = BenchSupport::ChavesLote(
                    id, {{QStringLiteral("contas"), 2 * BenchParcelas}, {QStringLiteral("comissoes"), BenchParcelas}});
                const QList<qint64> &contas = chaves.at(QStringLiteral("contas"));
                const QList<qint64> &comissoes = chaves.at(QStringLiteral("comissoes"));
                const QDateTime agora = QDateTime::currentDateTime();
                QVariantList valores, valoresComissao;
                QDate vencimento = BenchBase.date();
                for (int p = 1; p <= BenchParcelas; ++p) {
                    vencimento = vencimento.addMonths(1);
                    const qint64 idConta = contas.at(2 * (p - 1));
                    linha(valores, idConta, "VEN", n + 1, 2, p, BenchParcelas, historico, "1.01", vencimento,
                          QStringLiteral("83.33"), agora);
                    linha(valores, contas.at(2 * (p - 1) + 1), "CON", idConta, 2, 1, 1,
                          QStringLiteral("Taxa Cartão: %1 ID:%2").arg(historico).arg(idConta), "2.01", vencimento,
                          QStringLiteral("2.08"), agora);
                    valoresComissao << comissoes.at(p - 1) << idConta << 3 << vencimento << historico
                                    << QStringLiteral("4.17");
                }
                Executar(conta, valores);
                Executar(comissao, valoresComissao);
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        const bool linhas = LinhasDeUmaRodada();
        g_dm->ZConnection->Rollback();
        state.ResumeTiming();
        if (!linhas) {
            state.SkipWithError("the run did not write its rows");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchLancamentos * BenchParcelas);
}

// Each is run several times and the ratio taken of the fastest runs, so that other work on
// the machine weighs as little as possible.
BENCHMARK(BM_InsertsAMao)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LancarParcelas)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double aMao = reporter.TimeOf("BM_InsertsAMao");
        const double lancar = reporter.TimeOf("BM_LancarParcelas");
        int rc = 0;
        if (aMao > 0 && lancar > 0) {
            std::printf("LancarParcelas / hand-written bound INSERTs, %d launches of %d instalments with commission "
                        "and card fee (fastest runs): %.2fx (target <= 2x)\n",
                        BenchLancamentos, BenchParcelas, lancar / aMao);
            LinhaTabela("LancarParcelas / bound INSERTs", lancar / aMao, "<= 2x", lancar / aMao <= 2.0);
        } else {
            std::printf("ratio not available\n");
            LinhaTabela("LancarParcelas / bound INSERTs", 0, "<= 2x");
            rc = 1;
        }
        return rc;
    });
}
