// The search dialog over 300,000 products: the search for a typed text as the dialog builds and
// runs it (the product search of the registers: key, barcode, name, reference and group,
// ordered by key), against the bare SELECT of the same first page on the primary key. Prints the
// ratio and the time of the dialog's first page.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"

#include "BenchSupport.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int BenchProdutos = 300000;
// The rows a first page holds: what the bare query asks for.
constexpr int BenchPagina = TlstAuxiliar::LinhasPorPagina;
const QString BenchTexto = QStringLiteral("RACAO GATO");

const QStringList BenchTemplate = {
    QStringLiteral("SELECT"),
    QStringLiteral("  p.idProduto AS \"Id. Produto\","),
    QStringLiteral("  g.tipo,"),
    QStringLiteral("  p.codBarras AS \"Cod. Barras\","),
    QStringLiteral("  p.nome AS \"Nome\","),
    QStringLiteral("  p.referencia AS \"Referência\","),
    QStringLiteral("  p.un AS \"Unid.\","),
    QStringLiteral("  p.valVenda AS \"Val. Venda\","),
    QStringLiteral("  pe.estoque AS \"Estoque\","),
    QStringLiteral("  g.descricao AS \"grupo\""),
    QStringLiteral("FROM produtos AS p"),
    QStringLiteral("  LEFT JOIN grupo_produtos AS g ON (g.idgrupoProduto = p.idgrupoProduto)"),
    QStringLiteral("  LEFT JOIN produtos_estoque AS pe ON (pe.idProduto = p.idProduto)"),
    QStringLiteral("WHERE p.status = 'A'"),
    QStringLiteral("  AND (p.idProduto LIKE '%%'"),
    QStringLiteral("    OR p.codBarras LIKE '%%'"),
    QStringLiteral("    OR p.nome LIKE '%%'"),
    QStringLiteral("    OR p.referencia LIKE '%%'"),
    QStringLiteral("    OR g.descricao LIKE '%%')"),
    QStringLiteral("ORDER BY p.idProduto"),
};

std::unique_ptr<TConexao> g_conexao;
QString g_database;
QList<qint64> g_primeiraPagina; // the keys of the bare query's first page

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_lstaux_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // Pet-shop products: kind, animal, brand and size from short word lists, one in forty a
    // cat food; barcodes and references of their own. The insert trigger adds the stock rows.
    const bool ok =
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'P', '00'), "
                            "(5, 'MEDICAMENTOS', 'P', '00')")) &&
        Exec(QStringLiteral(
                 "INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, referencia, un, codBarras, "
                 "valVenda, valAquisicao, custo) "
                 "SELECT seq, 1 + seq % 5, IF(seq % 17 = 0, 'I', 'A'), "
                 "CONCAT(ELT(1 + seq % 8, 'RACAO', 'COLEIRA', 'SHAMPOO', 'AREIA', 'PETISCO', 'BRINQUEDO', "
                 "'VERMIFUGO', 'ANTIPULGAS'), ' ', ELT(1 + (seq DIV 8) % 5, 'GATO', 'CAO', 'PASSARO', 'PEIXE', "
                 "'ROEDOR'), ' ', ELT(1 + (seq DIV 40) % 6, 'PREMIUM', 'NATURAL', 'FORTE', 'MIX', 'FILHOTE', "
                 "'ADULTO'), ' ', 1 + seq % 20, 'KG'), "
                 "CONCAT('REF-', LPAD(seq * 7 % 1000003, 7, '0')), 'UN', CONCAT('789', LPAD(seq, 10, '0')), "
                 "10 + seq % 300, 5 + seq % 150, 6 + seq % 160 "
                 "FROM seq_1_to_%1")
                 .arg(BenchProdutos));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

// The typed search of the dialog: the text in its filter and the search its timer runs.
void BM_Dialogo(benchmark::State &state)
{
    TlstAuxiliar dlg(nullptr, *g_conexao);
    dlg.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
    dlg.zrqAuxiliar->SetSQL(BenchTemplate);
    dlg.Open();
    for (auto _ : state) {
        dlg.edtConsulta->setText(BenchTexto);
        dlg.Pesquisar(false);
        if (dlg.zrqAuxiliar->RecordCount() < BenchPagina) {
            state.SkipWithError("a short first page");
            break;
        }
    }
    // The same first page as the bare query.
    TField *id = dlg.zrqAuxiliar->Fields(0);
    for (int i = 0; i < g_primeiraPagina.size(); ++i) {
        if (dlg.zrqAuxiliar->RowValue(i, id).toLongLong() != g_primeiraPagina[i]) {
            state.SkipWithError("the dialog's first page differs from the bare query's");
            break;
        }
    }
    state.counters["linhas"] = dlg.zrqAuxiliar->RecordCount();
}

// The bare SELECT of the first page: the same statement with the pattern bound, on the primary
// key's order, every column read.
void BM_Direto(benchmark::State &state)
{
    QString sql = BenchTemplate.join(QLatin1Char('\n'));
    sql.replace(QStringLiteral("'%%'"), QStringLiteral("?"));
    sql += QStringLiteral("\nLIMIT %1").arg(BenchPagina);
    const QString padrao = TlstAuxiliar::PadraoFiltro(BenchTexto);
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < 5; ++i) {
            q.addBindValue(padrao);
        }
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        g_primeiraPagina.clear();
        qsizetype chars = 0;
        while (q.next()) {
            g_primeiraPagina << q.value(0).toLongLong();
            for (int c = 1; c < 9; ++c) {
                chars += q.value(c).toString().size();
            }
        }
        if (g_primeiraPagina.size() != BenchPagina) {
            state.SkipWithError("a short first page");
            break;
        }
        benchmark::DoNotOptimize(chars);
    }
}

BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Dialogo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double direto = reporter.TimeOf("BM_Direto");
        const double dialogo = reporter.TimeOf("BM_Dialogo");
        int rc = 0;
        LinhaTabela("TlstAuxiliar first page / bare SELECT", direto > 0 && dialogo > 0 ? dialogo / direto : 0,
                    "<= 2x, <= 50 ms", direto > 0 && dialogo / direto <= 2.0 && dialogo <= 50.0, dialogo);
        if (direto > 0 && dialogo > 0) {
            std::printf("TlstAuxiliar typed search \"%s\" / bare SELECT of its first %d rows over %d products "
                        "(fastest runs): %.2fx; the dialog's first page in %.1f ms\n",
                        qPrintable(BenchTexto), BenchPagina, BenchProdutos, dialogo / direto, dialogo);
            if (dialogo / direto > 2.0 || dialogo > 50.0) {
                std::printf("above the targets (2x, 50 ms)\n");
                rc = 1;
            }
        } else {
            rc = 1;
        }
        return rc;
    });
}
