// The boleto issue with remittance of 10,000 titles (TEmissaoBoleto: the bank account, the
// selection with the payers, the titles with their checks, the mark on the accounts and the
// Bradesco CNAB 400 file) against a bare SELECT of the same rows written as 400-character lines
// to a file, with the same mark on the 10,000 accounts, the next remittance number and the
// remittance's row in one transaction, in the same run on the same connection. Before each run
// the accounts are unmarked again (not timed), so that both sides mark every one. Prints the ratio
// of the two.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/UEmissaoBoleto.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchTitulos = 10000;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TConexao> g_conexao;
QString g_database;
QString g_ids;
qint64 g_primeiro = 0; // the titles' keys run from g_primeiro to g_ultimo without a hole
qint64 g_ultimo = 0;

using BenchSupport::Exec;

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_boleto_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    TConexao &c = *g_conexao;
    bool ok = Exec(c, QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO') "
                                     "ON DUPLICATE KEY UPDATE uf = uf")) &&
              Exec(c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, parcelado) VALUES ('BO', 'BOLETO', 'N')")) &&
              Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L')")) &&
              Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, codCidade, bairro, logradouro, "
                                     "numero, cep) VALUES (1, 'MARIA DA SILVA', '529.982.247-25', '3550308', 'CENTRO', "
                                     "'RUA DAS FLORES', '10', '01001-000')")) &&
              Exec(c, QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, "
                                     "codigoCedente, carteira, aceite, razaoSocial, cnpj) VALUES (1, 'B', 'BRADESCO', "
                                     "'237', 0, '1234-5', '0012345-6', '4567890', '09', 'N', 'PET FELIZ LTDA', "
                                     "'11.222.333/0001-81')"));
    QStringList ids;
    for (int lote = 0; ok && lote < BenchTitulos / 1000; ++lote) {
        QStringList valores;
        for (int i = 1; i <= 1000; ++i) {
            const int id = lote * 1000 + i;
            ids << QString::number(id);
            valores << QStringLiteral("(%1, '-', 'C', 'A', 1, 1, 1, 'COMPETENCIA: 03/2026', '1.01', 1, "
                                      "'2026-03-01 10:00:00', '2026-04-16', 150.00, 'BO', NOW())")
                           .arg(id);
        }
        ok = Exec(c, QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, "
                                    "qtdeParcelas, historico, codContasCaixa, idCaixa, dtLancamento, dtVencimento, "
                                    "valor, codTipoPg, dtUltimaAlteracao) VALUES ") +
                         valores.join(QStringLiteral(", ")));
    }
    g_ids = ids.join(QLatin1Char(','));
    g_primeiro = ids.first().toLongLong();
    g_ultimo = ids.last().toLongLong();
    return ok && g_ultimo - g_primeiro + 1 == ids.size() && BenchSupport::Confirmar(c);
}

// The accounts as before any issue, committed: each run marks all of them.
bool Desmarcar()
{
    return Exec(*g_conexao, QStringLiteral("UPDATE contas SET idBancoBoleto = NULL")) &&
           BenchSupport::Confirmar(*g_conexao);
}

qint64 Marcadas()
{
    QSqlQuery q(g_conexao->Db());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idBancoBoleto = 1")) && q.next()
               ? q.value(0).toLongLong()
               : -1;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_dir.reset();
}

void BM_EmissaoComRemessa(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!Desmarcar()) {
            state.SkipWithError("unmark failed");
            break;
        }
        state.ResumeTiming();
        try {
            TEmissaoBoleto e(*g_conexao);
            e.BancoItem = QStringLiteral("[1] BRADESCO");
            e.IDs = g_ids;
            e.GerarRemessa = true;
            e.CaminhoBanco = g_dir->path();
            if (!e.Executar() || e.Titulos.size() != BenchTitulos) {
                state.SkipWithError("issue stopped");
                break;
            }
            state.PauseTiming();
            const qint64 marcadas = Marcadas();
            state.ResumeTiming();
            if (marcadas != BenchTitulos) {
                state.SkipWithError("the issue did not mark every account");
                break;
            }
        } catch (const Exception &x) {
            state.SkipWithError(x.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchTitulos);
}

// The same rows read with a bare SELECT and written as 400-character lines, then the same marks
// as the issue leaves (the accounts, the next remittance number, the remittance's row) committed.
void BM_SelectEArquivo(benchmark::State &state)
{
    QSqlDatabase db = g_conexao->Db();
    QSqlQuery marca(db), numero(db), remessa(db);
    const bool preparado =
        marca.prepare(QStringLiteral("UPDATE contas SET idBancoBoleto = 1 WHERE idConta BETWEEN ? AND ?")) &&
        numero.prepare(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('InfoGeral', "
                                      "'NumeroRemessa', '1') ON DUPLICATE KEY UPDATE valor = valor + 1")) &&
        remessa.prepare(QStringLiteral("INSERT INTO remessas_boleto (numero, idCaixa, codBanco, dia, sequenciaDia, "
                                       "arquivo, dtGeracao) SELECT ?, 1, '237', CURDATE(), "
                                       "COALESCE(MAX(sequenciaDia), 0) + 1, 'bare.rem', NOW() FROM remessas_boleto "
                                       "WHERE idCaixa = 1 AND dia = CURDATE()"));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Desmarcar()) {
            state.SkipWithError("unmark failed");
            break;
        }
        state.ResumeTiming();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT c.idConta, c.dtVencimento, c.valor, c.historico, p.razaoSocial, p.cpfCnpj, "
                                   "p.logradouro, p.numero, p.cep FROM contas c JOIN pessoas p ON p.idPessoa = "
                                   "c.idPessoa WHERE c.idCaixa = 1 ORDER BY c.idConta"))) {
            state.SkipWithError("select failed");
            break;
        }
        QFile f(QDir(g_dir->path()).filePath(QStringLiteral("bare.rem")));
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("file failed");
            break;
        }
        QByteArray dados;
        while (q.next()) {
            QString l;
            for (int i = 0; i < 9; ++i) {
                l += q.value(i).toString().leftJustified(40, QLatin1Char(' '), true);
            }
            dados += l.leftJustified(400, QLatin1Char(' '), true).toLatin1();
            dados += "\r\n";
        }
        f.write(dados);
        f.close();
        try {
            BenchSupport::Executar(marca, {g_primeiro, g_ultimo});
            BenchSupport::Executar(numero, {});
            BenchSupport::Executar(remessa, {++n});
            g_conexao->Commit();
        } catch (const Exception &e) {
            g_conexao->Rollback();
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        const qint64 marcadas = Marcadas();
        state.ResumeTiming();
        if (marcadas != BenchTitulos) {
            state.SkipWithError("the bare side did not mark every account");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchTitulos);
}

BENCHMARK(BM_SelectEArquivo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_EmissaoComRemessa)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double bare = reporter.TimeOf("BM_SelectEArquivo");
        const double emissao = reporter.TimeOf("BM_EmissaoComRemessa");
        const char *const linha = "boleto issue with remittance / bare SELECT written";
        if (bare > 0 && emissao > 0) {
            std::printf("boleto issue with remittance / bare SELECT written as 400-character lines, %d titles "
                        "(fastest runs): %.2fx (target <= 2x)\n",
                        BenchTitulos, emissao / bare);
            LinhaTabela(linha, emissao / bare, "<= 2x", emissao / bare <= 2.0);
            return 0;
        }
        std::printf("ratio not available\n");
        LinhaTabela(linha, 0, "<= 2x");
        return 1;
    });
}
