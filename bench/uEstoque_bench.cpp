// The sale-exit lookup over 300,000 products and 2,000,000 movement items at two stock
// locations: the first run of the statement for a typed name that thousands of products match
// (two rows, enough to tell one match from many; the per-location stock figure computed per
// row), against a bare SELECT that finds the same two products by the typed name as the lookup must,
// each with its location balance from one indexed aggregate. Prints the ratio and the time of the
// lookup's first page.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int BenchProdutos = 300000;
constexpr int BenchMovimentos = 200000;
constexpr int BenchItens = 2000000;
constexpr int BenchPagina = 2; // one match or more than one
const QString BenchTexto = QStringLiteral("RACAO GATO");

std::unique_ptr<TConexao> g_conexao;
QString g_database;
QList<qint64> g_pagina; // the lookup's first page
QStringList g_saldos;   // and its figures

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

TSqlProduto Consulta()
{
    TSqlProdutoFiltro f;
    f.IdEstoque = 1;
    f.IdTabelaPreco = 0;
    f.Codigo = BenchTexto;
    f.MultiplosEstoques = true;
    return MontarSqlSaida(f);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_estoque_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // Products with names from short word lists (one in forty a cat food); movements at two
    // locations, most of them effective, with items spread over the products. The generated
    // rows skip the stock triggers: the figures are computed from the items themselves.
    const bool ok =
        Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral("INSERT INTO estoque (idEstoque, status, descricao) VALUES (2, 'A', 'LOJA')")) &&
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'P', '00')")) &&
        Exec(QStringLiteral(
                 "INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, codBarras, valVenda, "
                 "tpManufatura) SELECT seq, 1 + seq % 4, IF(seq % 17 = 0, 'I', 'A'), "
                 "CONCAT(ELT(1 + seq % 8, 'RACAO', 'COLEIRA', 'SHAMPOO', 'AREIA', 'PETISCO', 'BRINQUEDO', "
                 "'VERMIFUGO', 'ANTIPULGAS'), ' ', ELT(1 + (seq DIV 8) % 5, 'GATO', 'CAO', 'PASSARO', 'PEIXE', "
                 "'ROEDOR'), ' ', 1 + seq % 20, 'KG'), 'UN', CONCAT('789', LPAD(seq, 10, '0')), 10 + seq % 300, 'T' "
                 "FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                            "dtEmissao) SELECT seq, IF(seq % 10 = 0, 'C', 'E'), IF(seq % 3 = 0, 'S', 'E'), 'NFe', "
                            "'2026-01-01', '2026-01-01' FROM seq_1_to_%1")
                 .arg(BenchMovimentos)) &&
        Exec(QStringLiteral(
                 "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado) "
                 "SELECT 1 + seq % %1, 1 + seq DIV %1, 1 + (seq * 7919) % %2, 1 + seq % 5, 1 + (seq DIV 7) % 2, "
                 "IF(seq % 50 = 0, 'S', 'N') FROM seq_0_to_%3")
                 .arg(BenchMovimentos)
                 .arg(BenchProdutos)
                 .arg(BenchItens - 1)) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) && Exec(QStringLiteral("ANALYZE TABLE produtos, itens"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

// The dialog a lookup with many rows opens: closed at once, so that what is timed is the lookup
// up to its first page.
class BenchDialogos : public TEstoqueDialogos
{
public:
    qint32 EscolherEstoque(QObject *, TConexao &) override { return -1; }
    qint32 EscolherTabelaPreco(QObject *, TConexao &, qint32) override { return -1; }
    bool EscolherProduto(QObject *, TConexao &, const TSqlProduto &, const QStringList &, bool,
                         const std::function<void(const TDataSet &)> &) override
    {
        ++abertos;
        return false;
    }
    int abertos = 0;
};

// The first page of the statement, read once to compare the bare query's answer with it.
bool LerPagina()
{
    const TSqlProduto sql = Consulta();
    TDataSet q(g_conexao.get());
    q.SetSQL(sql.SQL + QStringList{QStringLiteral("LIMIT %1").arg(BenchPagina)});
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    try {
        q.Open();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        g_pagina << q.FieldByName(QStringLiteral("Id. Produto"))->AsInt64();
        g_saldos << q.FieldByName(QStringLiteral("Estoque"))->AsCurrency().toSql();
    }
    return g_pagina.size() == BenchPagina;
}

// The server's plan of the first page, printed before the runs: how each table of the statement
// and of its per-row figures is read.
bool MostrarPlano()
{
    const TSqlProduto sql = Consulta();
    TDataSet q(g_conexao.get());
    q.SetSQL(QStringList{QStringLiteral("EXPLAIN")} + sql.SQL +
             QStringList{QStringLiteral("LIMIT %1").arg(BenchPagina)});
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    try {
        q.Open();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    std::printf("plan of the lookup's first page (id, select type, table, access, key, rows):\n");
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList colunas;
        for (const char *c : {"id", "select_type", "table", "type", "key", "rows"}) {
            const TField *f = q.FindField(QLatin1String(c));
            colunas << (f ? f->AsString() : QString());
        }
        std::printf("  %s\n", qPrintable(colunas.join(QStringLiteral(" | "))));
    }
    return true;
}

// The sale-exit lookup of a typed name: TEstoque reads two rows and, finding more than one,
// hands the statement to the search dialog.
void BM_Consulta(benchmark::State &state)
{
    MultiplosEstoques = true;
    auto dialogos = std::make_unique<BenchDialogos>();
    BenchDialogos *d = dialogos.get();
    SetEstoqueDialogos(std::move(dialogos));
    for (auto _ : state) {
        TEstoque &e = TEstoque::GetInstance(nullptr, *g_conexao);
        e.SetIdTabelaEstoque(1);
        e.SetIdTabelaPreco(0);
        try {
            benchmark::DoNotOptimize(e.GetSaida(BenchTexto));
        } catch (const Exception &ex) {
            state.SkipWithError(ex.what());
            break;
        }
    }
    if (d->abertos == 0) {
        state.SkipWithError("the lookup found no page");
    }
    SetEstoqueDialogos(nullptr);
}

// The same first page found as the lookup must find it: the active products of a sale-exit group
// whose name holds the typed code, read in key order until the second (the products first, each
// group by its key), each with its balance at the location from one aggregate over the items'
// index.
void BM_Direto(benchmark::State &state)
{
    const QString sql =
        QStringLiteral("SELECT STRAIGHT_JOIN p.idProduto, p.nome, p.un, p.valVenda, "
                       "COALESCE((SELECT SUM(IF(m.modoMov = 'E', 1, -1) * i.qtde) FROM itens i "
                       "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao AND m.stMov = 'E' "
                       "WHERE i.idProduto = p.idProduto AND i.idEstoque = ? AND i.cancelado = 'N'), 0) "
                       "FROM produtos p JOIN grupo_produtos g FORCE INDEX (PRIMARY) ON g.idgrupoProduto = "
                       "p.idgrupoProduto WHERE p.status = 'A' AND g.SubTipo IN ('00', '04', '09', '99') AND "
                       "g.tpRestaurante <> 'S' AND g.tpFracionado <> 'S' AND LOCATE(?, p.nome) > 0 "
                       "ORDER BY p.idProduto LIMIT %1")
            .arg(BenchPagina);
    // Prepared once: a statement kept on the connection is the least work for each lookup.
    QSqlQuery q(g_conexao->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        state.SkipWithError(qPrintable(q.lastError().text()));
        return;
    }
    for (auto _ : state) {
        q.bindValue(0, 1);
        q.bindValue(1, BenchTexto);
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        QList<qint64> pagina;
        QStringList saldos;
        while (q.next()) {
            pagina << q.value(0).toLongLong();
            saldos << Currency::fromSql(q.value(4).toString()).toSql();
        }
        if (pagina != g_pagina || saldos != g_saldos) {
            state.SkipWithError("the bare query's page differs from the lookup's");
            break;
        }
    }
}

BENCHMARK(BM_Consulta)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    const auto preparar = [] { return Prepare() && LerPagina() && MostrarPlano(); };
    return BenchSupport::Main(argc, argv, preparar, Cleanup, [](RatioReporter &reporter) {
        const double consulta = reporter.TimeOf("BM_Consulta");
        const double direto = reporter.TimeOf("BM_Direto");
        int rc = 0;
        LinhaTabela("sale-exit lookup first page / bare SELECT by the typed name",
                    direto > 0 && consulta > 0 ? consulta / direto : 0, "<= 2x, <= 50 ms",
                    direto > 0 && consulta / direto <= 2.0 && consulta <= 50.0, consulta);
        if (direto > 0 && consulta > 0) {
            std::printf(
                "sale-exit lookup \"%s\" (first %d rows, two locations) / bare SELECT by the name with one "
                "aggregate over %d products and %d items (fastest runs): %.2fx; the lookup's first page in %.1f ms\n",
                qPrintable(BenchTexto), BenchPagina, BenchProdutos, BenchItens, consulta / direto, consulta);
            if (consulta / direto > 2.0 || consulta > 50.0) {
                std::printf("above the targets (2x, 50 ms)\n");
                rc = 1;
            }
        } else {
            rc = 1;
        }
        return rc;
    });
}
