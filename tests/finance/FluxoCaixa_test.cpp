// The cash flow against the test database: a seeded year cut into days, weeks, months and years,
// each period checked against sums worked out apart from the engine, and the period edges.
#include "FinanceiroTeste.h"
#include "finance/FluxoCaixa.h"

#include <QRandomGenerator>
#include "ImpressaoQt.h"

namespace Teste_FluxoCaixa {

using namespace FinanceiroTeste;

namespace {

struct ContaSemeada
{
    qint64 id;
    QString tipo, status;
    QDate previsao;
    QDateTime baixa;
    Currency valor;
    qint64 pai = 0; // a remainder's parent
};

class FluxoCaixaTest : public Fixture
{
protected:
    void Semear(const ContaSemeada &c)
    {
        contas << c;
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                                 "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, "
                                 "dtBaixa, valor, codTipoPg, idCaixa) VALUES (?, '-', 0, ?, ?, 20, 1, 1, ?, '1.01', "
                                 "NOW(), ?, ?, ?, ?, '01', 1)"));
        q.addBindValue(c.id);
        q.addBindValue(c.tipo);
        q.addBindValue(c.status);
        q.addBindValue(c.pai ? QStringLiteral("RST:%1 resto").arg(c.pai) : QStringLiteral("conta"));
        q.addBindValue(c.previsao);
        q.addBindValue(c.previsao);
        q.addBindValue(c.baixa.isValid() ? QVariant(c.baixa) : QVariant());
        q.addBindValue(c.valor.toSql());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static void Livro(const QDateTime &quando, const char *tipo, const QString &valor, const char *conta)
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                                 "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES (?, ?, ?, ?, 'x', ?, "
                                 "1, 1, '01', 0)"));
        q.addBindValue(quando);
        q.addBindValue(quando);
        q.addBindValue(QString::fromLatin1(tipo));
        q.addBindValue(valor);
        // No cash account is a null code.
        q.addBindValue(*conta ? QVariant(QString::fromLatin1(conta)) : QVariant());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // What the accounts expect in [p, q], worked out over the seeded list.
    Currency Esperado(const QString &tipo, const QDate &p, const QDate &q) const
    {
        auto conta = [&](const ContaSemeada &c) {
            const bool previsto = c.tipo == tipo && c.previsao >= p && c.previsao <= q;
            return previsto && (c.status == QLatin1String("A") ||
                                (c.status == QLatin1String("P") && c.baixa.date() >= p && c.baixa.date() <= q));
        };
        Currency s;
        for (const ContaSemeada &c : contas) {
            if (!conta(c)) {
                continue;
            }
            bool paiConta = false;
            for (const ContaSemeada &o : contas) {
                paiConta = paiConta || (c.pai && o.id == c.pai && conta(o));
            }
            if (!paiConta) {
                s += c.valor;
            }
        }
        return s;
    }
    static Currency Sql(const QString &sql) { return Currency::fromSql(Ler(sql)); }

    QList<ContaSemeada> contas;
};

TEST_F(FluxoCaixaTest, EveryKindOfPeriodOverASeededYearAddsUp)
{
    QRandomGenerator g(2025);
    const QDate jan1(2025, 1, 1);
    auto dia = [&] { return jan1.addDays(int(g.bounded(365))); };
    const char *status[] = {"A", "P", "P", "C"};
    for (qint64 id = 1000; id < 1120; ++id) {
        ContaSemeada c{id,
                       g.bounded(2) ? QStringLiteral("C") : QStringLiteral("D"),
                       QString::fromLatin1(status[g.bounded(4)]),
                       dia(),
                       {},
                       Currency::fromSql(QString::number(g.bounded(1, 50000)) + QStringLiteral(".00")) / Currency(100)};
        if (c.status == QLatin1String("P")) {
            // Paid near the forecast: often the same period, sometimes not.
            c.baixa = QDateTime(c.previsao.addDays(int(g.bounded(-20, 20))), QTime(int(g.bounded(24)), 30, 0));
        }
        if (id > 1060 && g.bounded(2)) {
            c.pai = contas[g.bounded(qsizetype(contas.size()))].id;
        }
        Semear(c);
    }
    // Parent 100 must never be taken for 1000 to 1009.
    Semear({100, QStringLiteral("C"), QStringLiteral("A"), QDate(2024, 6, 1), {}, Currency(7)});
    Semear({1200, QStringLiteral("C"), QStringLiteral("A"), QDate(2025, 3, 3), {}, Currency(9), 100});
    const char *contasLivro[] = {"1.01", "2.02", "2.09", ""};
    for (int i = 0; i < 200; ++i) {
        Livro(QDateTime(jan1.addDays(int(g.bounded(-30, 365))), QTime(int(g.bounded(24)), int(g.bounded(60)), 59)),
              g.bounded(2) ? "C" : "D", QString::number(g.bounded(1, 900)) + QStringLiteral(".25"),
              contasLivro[g.bounded(4)]);
    }
    Con()->Commit();

    const Currency abertura = Sql(QStringLiteral("SELECT SUM(IF(tipo = 'C', valor, -valor)) FROM livro_caixa WHERE "
                                                 "dtLancamento < '2025-01-01'"));
    for (const TPeriodoFluxo tipo :
         {TPeriodoFluxo::Dia, TPeriodoFluxo::Semana, TPeriodoFluxo::Mes, TPeriodoFluxo::Ano}) {
        SCOPED_TRACE(int(tipo));
        QDate inicio(2025, 1, 1), fim(2025, 12, 31);
        const QList<TLinhaFluxo> linhas = TFluxoCaixa::CalcularFluxo(*Con(), tipo, inicio, fim);
        const int esperadas[] = {365, 53, 12, 1};
        ASSERT_EQ(linhas.size(), esperadas[int(tipo)]);
        Currency previsto = abertura, realizado = abertura, creditos;
        for (const TLinhaFluxo &l : linhas) {
            const QString periodo = QStringLiteral("lc.dtLancamento BETWEEN '%1 00:00:00' AND '%2 23:59:59'")
                                        .arg(l.DtInicio.toString(Qt::ISODate), l.DtFim.toString(Qt::ISODate));
            auto real = [&](const char *t) {
                return Sql(QStringLiteral("SELECT COALESCE(SUM(lc.valor), 0) FROM livro_caixa lc JOIN contas_caixa cc "
                                          "USING (codContasCaixa) WHERE cc.tpTransferencia = 0 AND lc.tipo = '%1' AND ")
                               .arg(QLatin1String(t)) +
                           periodo);
            };
            ASSERT_EQ(l.PrevistoInicial, previsto) << l.Titulo.toStdString();
            EXPECT_EQ(l.PrevistoCredito, Esperado(QStringLiteral("C"), l.DtInicio, l.DtFim)) << l.Titulo.toStdString();
            EXPECT_EQ(l.PrevistoDebito, Esperado(QStringLiteral("D"), l.DtInicio, l.DtFim)) << l.Titulo.toStdString();
            EXPECT_EQ(l.PrevistoSaldo, previsto + l.PrevistoCredito - l.PrevistoDebito);
            ASSERT_EQ(l.RealizadoInicial, realizado);
            EXPECT_EQ(l.RealizadoCredito, real("C")) << l.Titulo.toStdString();
            EXPECT_EQ(l.RealizadoDebito, real("D")) << l.Titulo.toStdString();
            EXPECT_EQ(l.RealizadoSaldo, realizado + l.RealizadoCredito - l.RealizadoDebito);
            previsto = l.PrevistoSaldo;
            realizado = l.RealizadoSaldo;
            creditos += l.PrevistoCredito;
        }
        EXPECT_GT(creditos, Currency());
        EXPECT_EQ(linhas.first().DtInicio, tipo == TPeriodoFluxo::Semana ? QDate(2024, 12, 30) : QDate(2025, 1, 1));
        EXPECT_EQ(linhas.last().DtFim, tipo == TPeriodoFluxo::Semana ? QDate(2026, 1, 4) : QDate(2025, 12, 31));
    }
}

TEST_F(FluxoCaixaTest, RemaindersAndPaymentsOutsideTheirPeriod)
{
    Semear({500, QStringLiteral("C"), QStringLiteral("P"), QDate(2025, 3, 10),
            QDateTime(QDate(2025, 3, 12), QTime(9, 0)), Currency(60)});
    Semear({501, QStringLiteral("C"), QStringLiteral("A"), QDate(2025, 3, 20), {}, Currency(40), 500});
    Semear({502, QStringLiteral("C"), QStringLiteral("A"), QDate(2025, 4, 20), {}, Currency(15), 500});
    // Paid in May for an April forecast: in neither month.
    Semear({503, QStringLiteral("C"), QStringLiteral("P"), QDate(2025, 4, 28),
            QDateTime(QDate(2025, 5, 2), QTime(8, 0)), Currency(1000)});
    // Parent 5 is not 500.
    Semear({504, QStringLiteral("C"), QStringLiteral("A"), QDate(2025, 3, 25), {}, Currency(3), 5});
    Semear({505, QStringLiteral("C"), QStringLiteral("C"), QDate(2025, 3, 25), {}, Currency(700)});
    Con()->Commit();
    QDate inicio(2025, 3, 5), fim(2025, 5, 9);
    const QList<TLinhaFluxo> l = TFluxoCaixa::CalcularFluxo(*Con(), TPeriodoFluxo::Mes, inicio, fim);
    EXPECT_EQ(inicio, QDate(2025, 3, 1));
    EXPECT_EQ(fim, QDate(2025, 5, 31));
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].PrevistoCredito, Currency(63));
    EXPECT_EQ(l[1].PrevistoCredito, Currency(15));
    EXPECT_EQ(l[2].PrevistoCredito, Currency());
    EXPECT_EQ(l[0].Titulo, QStringLiteral("03/2025"));
    EXPECT_EQ(l[0].Periodo(), QStringLiteral("01/03/2025 <=> 31/03/2025"));
}

TEST_F(FluxoCaixaTest, PeriodEdgesAndLabels)
{
    struct Caso
    {
        TPeriodoFluxo tipo;
        QDate inicio, fim;
        QStringList titulos;
    };
    const QList<Caso> casos = {
        {TPeriodoFluxo::Dia, QDate(2025, 3, 10), QDate(2025, 3, 9), {}},
        {TPeriodoFluxo::Semana, QDate(2025, 3, 12), QDate(2025, 3, 10), {QStringLiteral("11 - 2025")}},
        {TPeriodoFluxo::Mes, QDate(2025, 4, 2), QDate(2025, 3, 30), {}},
        {TPeriodoFluxo::Semana,
         QDate(2025, 12, 31),
         QDate(2026, 1, 6),
         {QStringLiteral("01 - 2025"), QStringLiteral("02 - 2026")}},
        {TPeriodoFluxo::Ano,
         QDate(2024, 5, 5),
         QDate(2026, 2, 2),
         {QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}},
        // Daylight-saving and month ends do not skip nor repeat a day.
        {TPeriodoFluxo::Dia,
         QDate(2024, 2, 28),
         QDate(2024, 3, 1),
         {QStringLiteral("28/02/2024"), QStringLiteral("29/02/2024"), QStringLiteral("01/03/2024")}},
    };
    for (const Caso &c : casos) {
        QDate i = c.inicio, f = c.fim;
        QStringList t;
        for (const TLinhaFluxo &l : TFluxoCaixa::CalcularFluxo(*Con(), c.tipo, i, f)) {
            t << l.Titulo;
        }
        EXPECT_EQ(t, c.titulos) << c.inicio.toString(Qt::ISODate).toStdString();
    }
    QDate i(2025, 12, 31), f(2026, 1, 6);
    EXPECT_EQ(TFluxoCaixa::CalcularFluxo(*Con(), TPeriodoFluxo::Semana, i, f).first().DtInicio, QDate(2025, 12, 29));
}

TEST_F(FluxoCaixaTest, TheOpeningBalanceTakesEveryEntryBeforeTheRange)
{
    Livro(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59)), "C", QStringLiteral("100.00"), "1.01");
    Livro(QDateTime(QDate(2025, 1, 10), QTime(10, 0)), "C", QStringLiteral("50.00"), "2.09");
    Livro(QDateTime(QDate(2025, 1, 11), QTime(10, 0)), "D", QStringLiteral("30.00"), "");
    Livro(QDateTime(QDate(2025, 2, 1), QTime(0, 0)), "C", QStringLiteral("5.00"), "1.01");
    Livro(QDateTime(QDate(2025, 2, 1), QTime(1, 0)), "D", QStringLiteral("2.00"), "2.09");
    Con()->Commit();
    QDate i(2025, 2, 1), f(2025, 2, 1);
    const QList<TLinhaFluxo> l = TFluxoCaixa::CalcularFluxo(*Con(), TPeriodoFluxo::Dia, i, f);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].RealizadoInicial, Currency(120));
    EXPECT_EQ(l[0].PrevistoInicial, Currency(120));
    EXPECT_EQ(l[0].RealizadoCredito, Currency(5));
    EXPECT_EQ(l[0].RealizadoDebito, Currency());
    EXPECT_EQ(l[0].RealizadoSaldo, Currency(125));
}

} // namespace

} // namespace Teste_FluxoCaixa
