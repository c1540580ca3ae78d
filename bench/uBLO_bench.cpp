// Reading a large table into data objects through the table access, against the same rows read
// by a bare query loop on the same connection. Prints the ratio of the two.
#include "core/UConexao.h"
#include "core/uBLO.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// One number sizes the generated table, is the row count both loops insist on, and scales their
// items per second, so a change here keeps all three in step.
constexpr int BenchRows = 100000;

// Twenty columns of the usual kinds.
class TBenchDto : public TDto
{
public:
    // BM_BareQuery reads columns by position, and its indexes match this declaration order: Id is
    // 0, S1 is 5, V1 is 10, S6 is 19. Adding, moving or removing a field means revisiting those
    // indexes and the CREATE TABLE and INSERT in Prepare.
    TInt64Field Id{this, QStringLiteral("id"), QStringLiteral("Código"), TKeyField::AutoInc, 0};
    TIntegerField I1{this, QStringLiteral("i1"), QStringLiteral("I1"), TKeyField::Normal, 0};
    TIntegerField I2{this, QStringLiteral("i2"), QStringLiteral("I2"), TKeyField::Normal, 0};
    TIntegerField I3{this, QStringLiteral("i3"), QStringLiteral("I3"), TKeyField::Normal, 0};
    TInt64Field L1{this, QStringLiteral("l1"), QStringLiteral("L1"), TKeyField::Normal, 0};
    // The last argument equals the VARCHAR width in Prepare. The generated text stays within it:
    // s3 has at most 30 + 29 = 59 characters for a width of 60.
    TStringField S1{this, QStringLiteral("s1"), QStringLiteral("S1"), TKeyField::Normal, QString(), 40};
    TStringField S2{this, QStringLiteral("s2"), QStringLiteral("S2"), TKeyField::Normal, QString(), 40};
    TStringField S3{this, QStringLiteral("s3"), QStringLiteral("S3"), TKeyField::Normal, QString(), 60};
    TStringField S4{this, QStringLiteral("s4"), QStringLiteral("S4"), TKeyField::Normal, QString(), 10};
    TStringField S5{this, QStringLiteral("s5"), QStringLiteral("S5"), TKeyField::Normal, QString(), 1};
    // Here the last argument equals the scale of the DECIMAL column: 2, 2, 4 and 3.
    TCurrencyField V1{this, QStringLiteral("v1"), QStringLiteral("V1"), TKeyField::Normal, Currency(), 2};
    TCurrencyField V2{this, QStringLiteral("v2"), QStringLiteral("V2"), TKeyField::Normal, Currency(), 2};
    TCurrencyField V3{this, QStringLiteral("v3"), QStringLiteral("V3"), TKeyField::Normal, Currency(), 4};
    TCurrencyField V4{this, QStringLiteral("v4"), QStringLiteral("V4"), TKeyField::Normal, Currency(), 3};
    // The column behind this is VARCHAR(1) holding 'S' or 'N', which is why the bare loop reads
    // index 14 as text.
    TBooleanField B1{this, QStringLiteral("b1"), QStringLiteral("B1"), TKeyField::Normal, false};
    TDateField D1{this, QStringLiteral("d1"), QStringLiteral("D1"), TKeyField::Normal, QDate()};
    TDateField D2{this, QStringLiteral("d2"), QStringLiteral("D2"), TKeyField::Normal, QDate()};
    TDateTimeField T1{this, QStringLiteral("t1"), QStringLiteral("T1"), TKeyField::Normal, QDateTime()};
    TTimeField H1{this, QStringLiteral("h1"), QStringLiteral("H1"), TKeyField::Normal, QTime()};
    TStringField S6{this, QStringLiteral("s6"), QStringLiteral("S6"), TKeyField::Normal, QString(), 100};

    QString GetTableName() const override { return QStringLiteral("bench_rows"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TBenchDto>(); }
};

std::unique_ptr<TConexao> g_conexao;
// The process id in the name keeps two runs on one server from sharing a database.
QString g_database;

using BenchSupport::Exec;

bool Prepare()
{
    g_database = QStringLiteral("kb_ublo_%1").arg(QCoreApplication::applicationPid());
    g_conexao = BenchSupport::NovaConexao(QString());
    // Connect reports failure by throwing; it becomes a false return here, before any statement is
    // sent.
    try {
        g_conexao->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    QSqlDatabase db = g_conexao->Db();
    // The database does not exist at connect time, so it is created and then selected with USE.
    // That choice belongs to the session, and both loops find bench_rows unqualified because they
    // use this same connection.
    if (!Exec(db, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(g_database)) ||
        !Exec(db, QStringLiteral("USE `%1`").arg(g_database))) {
        return false;
    }
    // Rows derive from seq alone, so runs read the same data. For seq 20: i1 is 20, i2 60, i3 6,
    // s5 'C', v1 0.20, b1 'N', d1 2024-01-21, and d2 and s6 are NULL (multiples of 5 and of 4). l1
    // reaches 10,000,000,000, which needs 64 bits.
    const bool ok =
        Exec(db,
             QStringLiteral("CREATE TABLE bench_rows (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, i1 INT, i2 INT, "
                            "i3 INT, l1 BIGINT, s1 VARCHAR(40), s2 VARCHAR(40), s3 VARCHAR(60), s4 VARCHAR(10), "
                            "s5 VARCHAR(1), v1 DECIMAL(12,2), v2 DECIMAL(12,2), v3 DECIMAL(14,4), "
                            "v4 DECIMAL(10,3), b1 VARCHAR(1), d1 DATE, d2 DATE, t1 DATETIME, h1 TIME, "
                            "s6 VARCHAR(100))")) &&
        Exec(db,
             QStringLiteral(
                 "INSERT INTO bench_rows (i1, i2, i3, l1, s1, s2, s3, s4, s5, v1, v2, v3, v4, b1, d1, d2, t1, h1, s6) "
                 "SELECT seq % 1000, seq * 3, seq % 7, seq * 100000, CONCAT('Cliente ', seq), "
                 "CONCAT('Rua ', seq % 500, ', ', seq), REPEAT('x', 30 + seq % 30), LPAD(seq, 10, '0'), "
                 "IF(seq % 2 = 0, 'C', 'D'), seq / 100, seq % 1000 + 0.5, seq / 7, seq % 100 + 0.125, "
                 "IF(seq % 3 = 0, 'S', 'N'), '2024-01-01' + INTERVAL seq % 700 DAY, "
                 "IF(seq % 5 = 0, NULL, '2023-06-15'), '2024-01-01 08:00:00' + INTERVAL seq MINUTE, "
                 "SEC_TO_TIME(seq % 86400), IF(seq % 4 = 0, NULL, CONCAT('Histórico do lançamento ', seq)) "
                 "FROM seq_1_to_%1")
                 .arg(BenchRows));
    g_conexao->Commit();
    return ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

void BM_GetList(benchmark::State &state)
{
    TBLO<TBenchDto> blo(g_conexao.get());
    for (auto _ : state) {
        TReturnObjLst<TBenchDto> r = blo.SelectAll();
        // HasError is tested first, so Value is dereferenced only after a select that reported no
        // error.
        if (r.HasError || r.Value->Count() != BenchRows) {
            state.SkipWithError(qPrintable(r.Mensage));
            break;
        }
        // Using a field of the last object keeps the compiler from dropping the result. r is
        // destroyed inside the loop, so its cleanup is timed too.
        benchmark::DoNotOptimize(r.Value->Last()->S6.Value());
    }
    state.SetItemsProcessed(state.iterations() * BenchRows);
}

// The same select, every column read into a value of its type.
void BM_BareQuery(benchmark::State &state)
{
    // Taking the text from the table access keeps both sides on the same select; it is built
    // before the timed loop.
    const QString sql = TBLO<TBenchDto>(g_conexao.get()).GetDefaultSelect().join(QLatin1Char('\n'));
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        // Must be set before exec; it lets the driver avoid caching rows for backward moves.
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        // The totals mean nothing in themselves; they give the conversions a use so they are not
        // optimized away.
        qint64 sum = 0;
        qsizetype chars = 0;
        int rows = 0;
        while (q.next()) {
            sum += q.value(0).toLongLong() + q.value(1).toInt() + q.value(2).toInt() + q.value(3).toInt() +
                   q.value(4).toLongLong();
            // A NULL s6 converts to an empty string and adds 0.
            for (int c : {5, 6, 7, 8, 9, 14, 19}) {
                chars += q.value(c).toString().size();
            }
            for (int c : {10, 11, 12, 13}) {
                sum += qint64(q.value(c).toDouble());
            }
            // A NULL d2 gives an invalid QDate, whose day() is 0.
            sum += q.value(15).toDate().day() + q.value(16).toDate().day() + q.value(17).toDateTime().time().hour() +
                   q.value(18).toTime().minute();
            ++rows;
        }
        // next() returns false on a read error as well as at the end, so the count tells a
        // shortened read from a full one.
        if (rows != BenchRows) {
            state.SkipWithError("unexpected row count");
            break;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * BenchRows);
}

// Each is run several times and the ratio taken of the fastest runs, so that other work on
// the machine weighs as little as possible.
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
// One iteration is already a full pass over the table, so five repetitions give five separate
// timings.
BENCHMARK(BM_GetList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        // These strings must match the registered function names.
        const double bare = reporter.TimeOf("BM_BareQuery");
        const double list = reporter.TimeOf("BM_GetList");
        int rc = 0;
        // Requiring both times to be positive also guards the division. With 200 ms bare and 500
        // ms for the list, 2.50x is printed.
        if (bare > 0 && list > 0) {
            std::printf("GetList / bare QSqlQuery over %d rows of 20 columns (fastest runs): %.2fx\n", BenchRows,
                        list / bare);
            LinhaTabela("GetList / bare QSqlQuery", list / bare);
        } else {
            std::printf("ratio not available\n");
            // The table still gets its row, with 0 for the ratio, and the result becomes 1.
            LinhaTabela("GetList / bare QSqlQuery", 0);
            rc = 1;
        }
        return rc;
    });
}
