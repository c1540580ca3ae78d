// The sales of a period and their items against the test server, on sales at the period's edges:
// the first second of the first day and the last second of the last day in, the second before and
// the second after out, a sale without its time counted at midnight, an open sale out; a period
// inside one day keeps to its moments. The items of the whole period in one statement are the
// items of each sale read one by one, row for row, and the sales are those the moment alone picks.
#include "ImpressaoQt.h"
#include "RelatoriosTeste.h"
#include "core/DinheiroDoBanco.h"
#include "reports/UVendasPeriodo.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Teste_UVendasPeriodo {

namespace {

class VendasPeriodoTest : public RelatoriosTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vDesconto, vTotal) VALUES "
                               "(7001, 'F', '2019-02-01', '00:00:00', 0, 10), "
                               "(7002, 'F', '2019-02-28', '23:59:59', 1, 20), "
                               "(7003, 'F', '2019-01-31', '23:59:59', 0, 30), "
                               "(7004, 'F', '2019-03-01', '00:00:00', 0, 40), "
                               "(7005, 'F', '2019-02-15', NULL, 0, 50), "
                               "(7006, 'A', '2019-02-10', '12:00:00', 0, 60), "
                               "(7007, 'F', '2019-02-28', '12:00:00', 0, 70)"));
        Segunda(QStringLiteral(
            "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vDesconto, vTotal, cancelado, "
            "vAquisicao, custoUn) VALUES "
            "(7001, 1, 301, 'RACAO', 1, 10, 0, 10, 'N', 4, 1), "
            "(7002, 2, 303, 'FARINHA', 1, 3, 0, 3, 'S', 1, 0), "
            "(7002, 1, 301, 'RACAO', 2, 9, 1, 17, 'N', 4, 0.5), "
            "(7003, 1, 301, 'RACAO', 3, 10, 0, 30, 'N', 4, 0), "
            "(7004, 1, 301, 'RACAO', 4, 10, 0, 40, 'N', 4, 0), "
            "(7005, 1, 303, 'FARINHA', 5, 10, 0, 50, 'N', 2, 0), "
            "(7006, 1, 301, 'RACAO', 6, 10, 0, 60, 'N', 4, 0), "
            "(7007, 1, 301, 'RACAO', 7, 10, 0, 70, 'N', 4, 0)"));
    }

    // Every row of a statement, each as its columns' texts joined.
    QStringList Linhas(const TSqlRelatorio &sql, int pular = 0)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QStringList r;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return r;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = pular; i < q.FieldCount(); ++i) {
                campos << q.Fields(i)->AsString();
            }
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }

    QList<qint64> Vendas(const TFiltroVendasPeriodo &f)
    {
        QList<qint64> ids;
        for (const QString &l : Linhas(SqlVendasPeriodo(f))) {
            ids << l.section(QLatin1Char('|'), 0, 0).toLongLong();
        }
        return ids;
    }

    // The sales the moment alone picks, as the report's filter read them before the day's range.
    QList<qint64> PeloMomento(const TFiltroVendasPeriodo &f)
    {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("relatorios_outra"), Schema()));
        q.prepare(QStringLiteral("SELECT idVenda FROM vendas WHERE status = 'F' AND vTotal > 0 "
                                 "AND TIMESTAMP(dtVenda, COALESCE(hrVenda, '00:00:00')) BETWEEN ? AND ? "
                                 "ORDER BY idVenda"));
        q.addBindValue(f.Inicio.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        q.addBindValue(f.Fim.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        EXPECT_TRUE(q.exec());
        QList<qint64> ids;
        while (q.next()) {
            ids << q.value(0).toLongLong();
        }
        return ids;
    }
};

TEST_F(VendasPeriodoTest, TheSalesOfAPeriodAreThoseOfItsMomentsEdgesIncluded)
{
    struct Caso
    {
        const char *nome;
        QDateTime inicio;
        QDateTime fim;
        QList<qint64> vendas;
    };
    const Caso casos[] = {
        {"the month",
         QDateTime(QDate(2019, 2, 1), QTime(0, 0)),
         QDateTime(QDate(2019, 2, 28), QTime(23, 59, 59)),
         {7001, 7002, 7005, 7007}},
        {"inside its last day",
         QDateTime(QDate(2019, 2, 28), QTime(12, 0)),
         QDateTime(QDate(2019, 2, 28), QTime(23, 59, 58)),
         {7007}},
        {"its last second",
         QDateTime(QDate(2019, 2, 28), QTime(23, 59, 59)),
         QDateTime(QDate(2019, 3, 1), QTime(0, 0)),
         {7002, 7004}},
        {"the day before",
         QDateTime(QDate(2019, 1, 31), QTime(0, 0)),
         QDateTime(QDate(2019, 1, 31), QTime(23, 59, 59)),
         {7003}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroVendasPeriodo f;
        f.Inicio = c.inicio;
        f.Fim = c.fim;
        EXPECT_EQ(Vendas(f), c.vendas);
        EXPECT_EQ(Vendas(f), PeloMomento(f));
    }
}

// The report reads the period's items forward, sale by sale, as the sales come; a sale whose items
// were stored out of their order (7002) still comes by item.
TEST_F(VendasPeriodoTest, TheItemsOfThePeriodInOneStatementAreThoseOfEachSale)
{
    TFiltroVendasPeriodo f;
    f.Inicio = QDateTime(QDate(2019, 2, 1), QTime(0, 0));
    f.Fim = QDateTime(QDate(2019, 2, 28), QTime(23, 59, 59));
    const auto dinheiro = [](const QVariant &v) { return DinheiroDoBanco(v).toFixed(4); };
    QStringList umaPorUma;
    for (const qint64 id : Vendas(f)) {
        const TSqlRelatorio sql = SqlItensVendasPeriodo(id);
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        q.SetParam(QStringLiteral("idVenda"), id);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l{QString::number(id), q.FieldByName(QStringLiteral("idItem"))->AsString(),
                          q.FieldByName(QStringLiteral("nome"))->AsString(),
                          q.FieldByName(QStringLiteral("un"))->AsString()};
            for (const char *c : {"qtde", "valUn", "vDesconto", "vTotal", "CustoTotal", "LUCROREAL", "CustoEmpresa"}) {
                l << dinheiro(q.FieldByName(QLatin1String(c))->Value());
            }
            umaPorUma << l.join(QLatin1Char('|'));
        }
    }

    const TSqlRelatorio vendasSql = SqlVendasPeriodo(f);
    const TSqlRelatorio itensSql = SqlItensVendasPeriodo(f);
    TDataSet vendas(conexao.get());
    TDataSet itens(conexao.get());
    vendas.UniDirectional = itens.UniDirectional = true;
    for (const auto &[ds, sql] : {std::pair{&vendas, &vendasSql}, std::pair{&itens, &itensSql}}) {
        ds->SetSQL(sql->SQL);
        for (auto it = sql->Parametros.cbegin(); it != sql->Parametros.cend(); ++it) {
            ds->SetParam(it.key(), it.value());
        }
        ds->Open();
    }
    QStringList deUmaVez;
    for (vendas.First(); !vendas.Eof(); vendas.Next()) {
        const qint64 id = vendas.FieldByName(QStringLiteral("idVenda"))->AsInt64();
        for (const TItemVendaPeriodo &i : ItensDaVendaPeriodo(itens, id)) {
            QStringList l{QString::number(id), QString::number(i.IdItem), i.Nome, i.Un};
            for (const Currency &v :
                 {i.Qtde, i.ValUn, i.VDesconto, i.VTotal, i.CustoTotal, i.LucroReal, i.CustoEmpresa}) {
                l << v.toFixed(4);
            }
            deUmaVez << l.join(QLatin1Char('|'));
        }
    }
    EXPECT_EQ(deUmaVez, umaPorUma);
    // By sale, then by item; the cancelled item too.
    QStringList chaves;
    for (const QString &l : deUmaVez) {
        chaves << l.section(QLatin1Char('|'), 0, 1);
    }
    EXPECT_EQ(chaves, (QStringList{"7001|1", "7002|1", "7002|2", "7005|1", "7007|1"}));
    EXPECT_EQ(deUmaVez.value(1).section(QLatin1Char('|'), 2, 2), QStringLiteral("RACAO"));
}

} // namespace

} // namespace Teste_UVendasPeriodo
