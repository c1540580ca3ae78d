// Reading a Bradesco CNAB 400 return file of 10,000 titles and matching it (TBaixaRetorno: the
// file's lines and fields checked, the bank account and company checked, every title's account
// read with its payer and given its state and the totals) against the keys taken from the file's
// lines and the bare SELECT of the same 10,000 accounts by them, in the same run on the same
// connection. Prints the ratio.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/URetornoBancarioBaixa.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchTitulos = 10000;
const QString BenchCnpj = QStringLiteral("12.345.678/0001-95");

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TConexao> g_conexao;
QString g_database;
QByteArray g_arquivo;

using BenchSupport::Exec;

// One line of the file: blanks with the fields put at their places (1-based, inclusive).
QByteArray BenchLinha(std::initializer_list<std::pair<int, QByteArray>> campos)
{
    QByteArray l(400, ' ');
    for (const auto &[inicio, valor] : campos) {
        l.replace(inicio - 1, valor.size(), valor);
    }
    return l + "\r\n";
}

QByteArray BenchNumero(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_retorno_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    TConexao &c = *g_conexao;
    bool ok = Exec(c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, parcelado) VALUES ('BO', 'BOLETO', 'N')")) &&
              Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L')")) &&
              Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj) VALUES (1, 'MARIA DA SILVA', "
                                     "'529.982.247-25')")) &&
              Exec(c, QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, "
                                     "codigoCedente) VALUES (1, 'B', 'BRADESCO', '237', 0, '01234-5', '0012345-6', "
                                     "'4567890')"));
    for (int lote = 0; ok && lote < BenchTitulos / 1000; ++lote) {
        QStringList valores;
        for (int i = 1; i <= 1000; ++i) {
            valores << QStringLiteral("(%1, '-', 'C', 'A', 1, 1, 1, 'Mensalidade', '1.01', 1, '2026-03-01 10:00:00', "
                                      "'2026-03-16', 150.00, 'BO', NOW())")
                           .arg(lote * 1000 + i);
        }
        ok = Exec(c, QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, "
                                    "qtdeParcelas, historico, codContasCaixa, idCaixa, dtLancamento, dtVencimento, "
                                    "valor, codTipoPg, dtUltimaAlteracao) VALUES ") +
                         valores.join(QStringLiteral(", ")));
    }
    g_arquivo = BenchLinha({{1, "02RETORNO01COBRANCA"}, {27, BenchNumero(4567890, 20)}, {77, "237BRADESCO"},
                            {95, "050326"}, {395, BenchNumero(1, 6)}});
    for (int i = 1; i <= BenchTitulos; ++i) {
        g_arquivo += BenchLinha({{1, "10212345678000195"},
                                 {18, "0000009012340012345"},
                                 {71, BenchNumero(i, 11) + "1"},
                                 {109, "06050326"},
                                 {147, "160326" + BenchNumero(15000, 13)},
                                 {176, BenchNumero(195, 13)},
                                 {254, BenchNumero(15000, 13)},
                                 {296, "060326"},
                                 {395, BenchNumero(i + 1, 6)}});
    }
    g_arquivo += BenchLinha({{1, "9201237"}, {395, BenchNumero(BenchTitulos + 2, 6)}});
    return ok && BenchSupport::Confirmar(c);
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_dir.reset();
}

void BM_LerEConferirRetorno(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            TBaixaRetorno r(nullptr, g_conexao.get());
            if (!r.Carregar(g_arquivo, BenchCnpj) || r.Linhas.size() != BenchTitulos ||
                r.Linhas.last().Status != TBaixaRetorno::StAberto) {
                state.SkipWithError(("return refused: " + r.Mensage).toStdString().c_str());
                break;
            }
        } catch (const Exception &x) {
            state.SkipWithError(x.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchTitulos);
}

// The same accounts with their payers, by their keys as the file's detail lines give them (the
// "nosso número" at 71, eleven digits), a thousand keys a statement prepared once.
void BM_SelectPorChave(benchmark::State &state)
{
    QStringList marcas;
    for (int k = 0; k < 1000; ++k) {
        marcas << QStringLiteral("?");
    }
    QSqlQuery q(g_conexao->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(QStringLiteral("SELECT c.idConta, c.status, c.idPessoa, c.codContasCaixa, c.parcela, "
                                  "c.qtdeParcelas, c.dtVencimento, c.valor, p.razaoSocial FROM contas c LEFT JOIN "
                                  "pessoas p ON p.idPessoa = c.idPessoa WHERE c.idConta IN (%1)")
                       .arg(marcas.join(QLatin1Char(','))))) {
        state.SkipWithError("prepare failed");
        return;
    }
    for (auto _ : state) {
        QList<qint64> chaves;
        chaves.reserve(BenchTitulos);
        for (qsizetype de = 0; de < g_arquivo.size();) {
            qsizetype ate = g_arquivo.indexOf('\n', de);
            if (ate < 0) {
                ate = g_arquivo.size();
            }
            if (g_arquivo.at(de) == '1' && ate - de >= 81) {
                chaves << g_arquivo.mid(de + 70, 11).toLongLong();
            }
            de = ate + 1;
        }
        if (chaves.size() != BenchTitulos) {
            state.SkipWithError("lines missing");
            break;
        }
        int linhas = 0;
        for (qsizetype ini = 0; ini < chaves.size(); ini += 1000) {
            for (int k = 0; k < 1000; ++k) {
                q.bindValue(k, chaves.at(ini + k));
            }
            if (!q.exec()) {
                state.SkipWithError("select failed");
                return;
            }
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(7).toString());
                ++linhas;
            }
        }
        if (linhas != BenchTitulos) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchTitulos);
}

BENCHMARK(BM_SelectPorChave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LerEConferirRetorno)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double bare = reporter.TimeOf("BM_SelectPorChave");
        const double retorno = reporter.TimeOf("BM_LerEConferirRetorno");
        if (bare > 0 && retorno > 0) {
            std::printf("bank return read and matched / bare SELECT of the same accounts by key, %d titles "
                        "(fastest runs): %.2fx (target <= 2x)\n",
                        BenchTitulos, retorno / bare);
            LinhaTabela("bank return read and matched / SELECT by key", retorno / bare, "<= 2x", retorno / bare <= 2.0);
            return 0;
        }
        std::printf("ratio not available\n");
        LinhaTabela("bank return read and matched / SELECT by key", 0, "<= 2x");
        return 1;
    });
}
