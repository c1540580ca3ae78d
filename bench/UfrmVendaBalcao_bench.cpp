// Items entered by barcode into the open counter-sale window over 300,000 generated products
// (one price table, stock rows, extra barcodes, a register with a long history of sessions): each
// entry as the code field's Enter runs it (register check, product lookup with price and stock,
// stock rule, sale item, grid row, totals), against the bare indexed statements of the
// same rows on the same connection: the product by its barcode with its price tier and stock, and
// the register's latest opening. Prints the ratio and the time per item.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "database/UDM1.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UControleCaixa.h"
#include "fiscal/uDtoVenda.h"
#include "sales/LancamentoItem.h"
#include "sales/UBalanca.h"
#include "sales/uVenda.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include "BenchSupport.h"
#include "VendaBalcaoBench.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int BenchProdutos = 300000;
constexpr int BenchItens = 50;     // items of one sale, each a different product
constexpr int BenchSessoes = 5000; // closed sessions of the register before the open one
constexpr int BenchCaixa = 1;
constexpr int BenchOperador = 1;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;

// The codes entered: every fifth one an extra barcode of its product.
struct Codigo
{
    QString codigo;
    qint64 idProduto;
    bool extra;
};
std::vector<Codigo> g_codigos;

using BenchSupport::Configurar;
using BenchSupport::Exec;

// A valid EAN-13 in SQL: the twelve digits of the expression `base` and their check digit.
QString Ean13(const QString &base)
{
    QStringList termos;
    for (int i = 1; i <= 12; ++i) {
        termos << QStringLiteral("SUBSTRING(%1, %2, 1) * %3").arg(base).arg(i).arg(i % 2 == 0 ? 3 : 1);
    }
    return QStringLiteral("CONCAT(%1, MOD(10 - MOD(%2, 10), 10))").arg(base, termos.join(QStringLiteral(" + ")));
}

// The check digit of twelve digits, as the program's GTIN check computes it.
QString ComDigito(const QString &doze)
{
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        soma += doze.at(i).digitValue() * (i % 2 == 1 ? 3 : 1);
    }
    return doze + QString::number((10 - soma % 10) % 10);
}

QString BaseCodigo(const char *prefixo, qint64 seq)
{
    return QLatin1String(prefixo) + QStringLiteral("%1").arg(seq, 9, 10, QLatin1Char('0'));
}

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    SetConfigFileName(g_dir->filePath(QStringLiteral("ZUVO.cfg")));
    g_database = QStringLiteral("kb_vendabalcao_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
    // The insert trigger of the products adds their stock rows; every other product has a price
    // in the table, every tenth (ending in 3) an extra barcode.
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                               "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'P', '00')")) &&
        Exec(c, QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'PURINA'), (2, 'PEDIGREE'), "
                               "(3, 'WHISKAS')")) &&
        Exec(c,
             QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, referencia, un, "
                            "codBarras, valVenda, valAquisicao, custo, tpManufatura, cstICMS, pICMS) "
                            "SELECT seq, 1 + seq % 4, 1 + seq % 3, 'A', CONCAT(ELT(1 + seq % 5, 'RACAO', 'COLEIRA', "
                            "'SHAMPOO', 'AREIA', 'PETISCO'), ' ', seq), CONCAT('REF-', seq), 'UN', %1, "
                            "10 + seq % 300, 5 + seq % 150, 6 + seq % 160, 'T', '102', 18 FROM seq_1_to_%2")
                 .arg(Ean13(QStringLiteral("CONCAT('789', LPAD(seq, 9, '0'))")))
                 .arg(BenchProdutos)) &&
        Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = 1000")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos_barras (idProduto, codBarras) SELECT seq, %1 FROM seq_1_to_%2 "
                               "WHERE seq % 10 = 3")
                    .arg(Ean13(QStringLiteral("CONCAT('780', LPAD(seq, 9, '0'))")))
                    .arg(BenchProdutos)) &&
        Exec(c, QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, nome, status) VALUES (1, 'VAREJO', 'A')")) &&
        Exec(c, QStringLiteral("INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) "
                               "SELECT 1, seq, 9 + seq % 280, 1 FROM seq_1_to_%1 WHERE seq % 2 = 1")
                    .arg(BenchProdutos)) &&
        Exec(c, QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO'), "
                               "(2, 'C', 'CAIXA 2')")) &&
        Exec(c, QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                               "(1, 'MARIA', 'maria'), (2, 'JOAO', 'joao')")) &&
        Exec(c, QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                               "idOprFechamento, dtHrEntrada, dtHrSaida) SELECT seq, 1 + seq % 2, 1 + seq % 2, "
                               "1 + seq % 2, '2025-01-01' + INTERVAL seq HOUR, '2025-01-01' + INTERVAL seq HOUR + "
                               "INTERVAL 30 MINUTE FROM seq_1_to_%1")
                    .arg(BenchSessoes)) &&
        Exec(c,
             QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (%1, 1, 1, NOW())")
                 .arg(BenchSessoes + 1)) &&
        Exec(c, QStringLiteral("ANALYZE TABLE produtos, produtos_barras, precos, produtos_estoque, "
                               "entrada_operadores"));
    if (!ok) {
        return false;
    }
    if (!VendaBalcaoBench::Configurar(c, true, QStringLiteral("1"))) {
        return false;
    }

    // Fifty products spread over the catalogue, all ending in 3 (they have an extra barcode).
    for (int k = 0; k < BenchItens; ++k) {
        const qint64 id = 3 + qint64(k) * (BenchProdutos / BenchItens);
        const bool extra = k % 5 == 0;
        g_codigos.push_back({ComDigito(BaseCodigo(extra ? "780" : "789", id)), id, extra});
    }
    return true;
}

void Cleanup()
{
    VendaBalcaoBench::Liberar(g_dm, g_database);
    g_dir.reset();
}

// The sale's items as product keys in entry order.
std::vector<qint64> Produtos(const TVenda &venda)
{
    std::vector<qint64> ids;
    if (const TVendaDto *d = venda.GetDados()) {
        for (qsizetype i = 0; i < d->Itens.Count(); ++i) {
            ids.push_back(d->Itens.Items(i)->IdProduto);
        }
    }
    return ids;
}

// The products of the codes, in entry order.
std::vector<qint64> Esperados()
{
    std::vector<qint64> ids;
    for (const Codigo &c : g_codigos) {
        ids.push_back(c.idProduto);
    }
    return ids;
}

// The window open on a new counter sale; each iteration enters the fifty codes into the code
// field and presses Enter (the view takes each row as it comes); the window paints and the sale
// is emptied between runs, outside the time.
void BM_Janela(benchmark::State &state)
{
    TfrmVendaBalcao janela;
    janela.SetVenda(new TVenda(g_dm->ZConnection, TModoVenda::VendaBalcao));
    janela.resize(1008, 661);
    janela.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (const Codigo &c : g_codigos) {
            janela.edtLancamento->setText(c.codigo);
            try {
                janela.edtLancamentoEnter();
            } catch (const Exception &e) {
                state.SkipWithError(e.what());
                return;
            }
        }
        state.PauseTiming();
        const std::vector<qint64> ids = Produtos(*janela.Venda());
        const int linhas = janela.ItensVenda()->rowCount();
        janela.NovaVenda();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (ids != Esperados() || linhas != BenchItens) {
            state.SkipWithError("the sale's items differ from the codes entered");
            break;
        }
    }
    g_dm->ZConnection->Rollback();
    state.SetItemsProcessed(state.iterations() * BenchItens);
}

// The same rows bare, each statement prepared and run on the connection as a hand-written entry
// would: per code the register's latest opening and the product with its price tier and stock by
// the indexed barcode (of the product or of its extra barcodes), every column read.
void BM_Direto(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    const QString colunas = QStringLiteral(
        "SELECT p.idProduto, g.tipo, g.tpFracionado, p.nome, p.un, p.cstICMS, p.pICMS, g.comissaoVenda, p.custo, "
        "p.valAquisicao, p.pesoBruto, p.pesoLiquido, p.tpManufatura, COALESCE(pr.valVenda, p.valVenda) AS preco, "
        "pe.estoque FROM ");
    const QString juncoes = QStringLiteral(
        " JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto LEFT JOIN precos pr ON pr.idProduto = "
        "p.idProduto AND pr.idTabelaPreco = ? LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto ");
    const QString porProduto =
        colunas + QStringLiteral("produtos p") + juncoes + QStringLiteral("WHERE p.codBarras = ?");
    const QString porExtra = colunas +
                             QStringLiteral("produtos_barras pb JOIN produtos p ON p.idProduto = pb.idProduto") +
                             juncoes + QStringLiteral("WHERE pb.codBarras = ?");
    const QString porSessao = QStringLiteral(
        "SELECT eo.idEntradaOperador, eo.idOprAbertura, eo.dtHrEntrada, eo.dtHrSaida FROM entrada_operadores eo "
        "WHERE eo.idCaixa = ? ORDER BY eo.idEntradaOperador DESC LIMIT 1");
    for (auto _ : state) {
        std::vector<qint64> ids;
        for (const Codigo &c : g_codigos) {
            QSqlQuery sessao(db);
            sessao.setForwardOnly(true);
            sessao.prepare(porSessao);
            sessao.addBindValue(BenchCaixa);
            if (!sessao.exec() || !sessao.next() || sessao.value(1).toInt() != BenchOperador ||
                !sessao.value(3).isNull()) {
                state.SkipWithError("the register is not open for the operator");
                return;
            }
            benchmark::DoNotOptimize(sessao.value(2));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.prepare(c.extra ? porExtra : porProduto);
            q.addBindValue(1);
            q.addBindValue(c.codigo);
            if (!q.exec() || !q.next()) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                return;
            }
            const QSqlRecord r = q.record();
            qsizetype chars = 0;
            for (int i = 0; i < r.count(); ++i) {
                chars += q.value(i).toString().size();
            }
            benchmark::DoNotOptimize(chars);
            ids.push_back(q.value(0).toLongLong());
        }
        if (ids != Esperados()) {
            state.SkipWithError("the bare statements found other products");
            return;
        }
    }
    g_dm->ZConnection->Rollback();
    state.SetItemsProcessed(state.iterations() * BenchItens);
}

BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_Janela)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double direto = reporter.TimeOf("BM_Direto");
        const double janela = reporter.TimeOf("BM_Janela");
        const char *const linha = "counter sale item by barcode / bare indexed statements";
        if (direto <= 0 || janela <= 0) {
            std::printf("ratio not available\n");
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        LinhaTabela(linha, janela / direto, "<= 2x", janela / direto <= 2.0);
        std::printf("TfrmVendaBalcao item by barcode / bare indexed statements over %d products (fastest runs): "
                    "%.2fx; %.3f ms per item, bare %.3f ms\n",
                    BenchProdutos, janela / direto, janela / BenchItens, direto / BenchItens);
        if (janela / direto > 2.0) {
            std::printf("above the target (2x)\n");
            return 1;
        }
        return 0;
    });
}
