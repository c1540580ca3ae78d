// Launching instalments through the accounts engine (TLancamento.LancarParcelas of 12 open
// instalments with the seller's commission and the card fee payable, 200 times) against the same
// rows written by hand: prepared INSERTs with bound values and keys from getId, in one
// transaction on the same connection. Prints the ratio of the two.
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
        g_dm->ZConnection->Rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BenchLancamentos * BenchParcelas);
}

// The same rows: each instalment, its commission and its fee payable, with the same columns.
void BM_InsertsAMao(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    QSqlQuery id(db);
    QSqlQuery conta(db);
    QSqlQuery comissao(db);
    const bool preparado =
        id.prepare(QStringLiteral("SELECT getId(?)")) &&
        conta.prepare(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, tipo, status, caixaLancamento, idCaixa, idOrigem, idPessoa, "
            "parcela, qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, valTaxa, "
            "valor, codTipoPg, dtUltimaAlteracao, valDesconto, valMulta, valJuros, valBaixa) "
            "VALUES (?, ?, 'C', 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)")) &&
        comissao.prepare(QStringLiteral("INSERT INTO comissoes (idComissao, idConta, idVendedor, dtBase, historico, "
                                        "vValor, tipo, status) VALUES (?, ?, ?, ?, ?, ?, 'C', 'A')"));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    auto novoId = [&id](const QString &tabela) {
        id.addBindValue(tabela);
        if (!id.exec() || !id.next()) {
            throw Exception(id.lastError().text());
        }
        return id.value(0).toLongLong();
    };
    auto inserir = [&conta](qint64 idConta, const char *origem, qint64 idOrigem, int pessoa, int parcela, int qtde,
                            const QString &historico, const char *contaCaixa, const QDate &vencimento,
                            const QString &valor, const QDateTime &agora) {
        conta.addBindValue(idConta);
        conta.addBindValue(QString::fromLatin1(origem));
        conta.addBindValue(9);
        conta.addBindValue(5);
        conta.addBindValue(idOrigem);
        conta.addBindValue(pessoa);
        conta.addBindValue(parcela);
        conta.addBindValue(qtde);
        conta.addBindValue(historico);
        conta.addBindValue(QString::fromLatin1(contaCaixa));
        conta.addBindValue(BenchBase);
        conta.addBindValue(vencimento);
        conta.addBindValue(vencimento);
        conta.addBindValue(QStringLiteral("0"));
        conta.addBindValue(valor);
        conta.addBindValue(QStringLiteral("CC"));
        conta.addBindValue(agora);
        if (!conta.exec()) {
            throw Exception(conta.lastError().text());
        }
    };
    for (auto _ : state) {
        try {
            for (int n = 0; n < BenchLancamentos; ++n) {
                const QString historico = QStringLiteral("Venda %1").arg(n);
                QDate vencimento = BenchBase.date();
                for (int p = 1; p <= BenchParcelas; ++p) {
                    vencimento = vencimento.addMonths(1);
                    const QDateTime agora = QDateTime::currentDateTime();
                    const qint64 idConta = novoId(QStringLiteral("contas"));
                    inserir(idConta, "VEN", n + 1, 2, p, BenchParcelas, historico, "1.01", vencimento,
                            QStringLiteral("83.33"), agora);
                    comissao.addBindValue(novoId(QStringLiteral("comissoes")));
                    comissao.addBindValue(idConta);
                    comissao.addBindValue(3);
                    comissao.addBindValue(vencimento);
                    comissao.addBindValue(historico);
                    comissao.addBindValue(QStringLiteral("4.17"));
                    if (!comissao.exec()) {
                        throw Exception(comissao.lastError().text());
                    }
                    inserir(novoId(QStringLiteral("contas")), "CON", idConta, 2, 1, 1,
                            QStringLiteral("Taxa Cartão: %1 ID:%2").arg(historico).arg(idConta), "2.01", vencimento,
                            QStringLiteral("2.08"), agora);
                }
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        g_dm->ZConnection->Rollback();
        state.ResumeTiming();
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
