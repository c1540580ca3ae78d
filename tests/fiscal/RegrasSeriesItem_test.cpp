// The serial numbers of a note item against the real table: an entry's count check and
// recording, the removal of its unwanted numbers that have not gone out, an exit ticking numbers
// in stock and freeing them again, a number another note brought in refused with nothing written,
// a fractional quantity refused, and the note's additional information.
#include "FiscalTeste.h"
#include "fiscal/RegrasSeriesItem.h"

#include <QStringList>

namespace Teste_RegrasSeriesItem {

namespace {

using namespace RegrasSeriesItem;

class RegrasSeriesItemTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_series"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            FiscalTeste::DefinirTabelas(db);
            DefNumSeries(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (conexao) {
            Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un) VALUES (7, 1, 'COLEIRA GPS', 'UN')"));
        }
    }
    QStringList Linhas()
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT CONCAT(numSerie, '|', COALESCE(idMovimentacaoEntrada, 0), '|', "
                                          "COALESCE(idMovimentacaoSaida, 0)) FROM num_series ORDER BY numSerie")));
        QStringList l;
        while (q.next()) {
            l << q.value(0).toString();
        }
        return l;
    }
    static QList<TSerie> Lista(std::initializer_list<std::pair<const char *, bool>> l)
    {
        QList<TSerie> s;
        for (const auto &[n, chk] : l) {
            s.append({QString::fromLatin1(n), chk});
        }
        return s;
    }
};

TEST_F(RegrasSeriesItemTest, EntradaConfereEGravaERemoveAsNaoListadas)
{
    REQUIRE_TEST_DB();
    const QString diverge = QStringLiteral("A quantidade de núremos de série diverge da quantidade do produto.");
    const QList<TSerie> duas = Lista({{"A1", false}, {"A2", false}});
    EXPECT_EQ(ConferirQtdeSeries(duas, Currency(3), true), diverge);
    const QList<TSerie> tres = Lista({{"A1", false}, {"A2", false}, {"A3", false}});
    EXPECT_EQ(ConferirQtdeSeries(tres, Currency(3), true), QString());
    // A fractional quantity never matches a count of numbers.
    EXPECT_EQ(ConferirQtdeSeries(tres, Currency::fromSql(QStringLiteral("2.5")), true), diverge);
    EXPECT_EQ(GravarSeries(*conexao, 50, 7, true, tres), QString());
    EXPECT_EQ(Linhas(), (QStringList{"A1|50|0", "A2|50|0", "A3|50|0"}));
    EXPECT_EQ(CarregarSeries(*conexao, 50, 7, true).size(), 3);

    // A2 went out; re-editing keeps only A3 in the list: A1 is deleted, A2 stays.
    Exec(QStringLiteral("UPDATE num_series SET idMovimentacaoSaida = 60 WHERE numSerie = 'A2'"));
    EXPECT_EQ(GravarSeries(*conexao, 50, 7, true, Lista({{"A3", false}})), QString());
    EXPECT_EQ(Linhas(), (QStringList{"A2|50|60", "A3|50|0"}));
}

TEST_F(RegrasSeriesItemTest, NumeroDeOutraNotaRecusaTudo)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO num_series (idProduto, numSerie, idMovimentacaoEntrada) VALUES (7, 'B2', 40)"));
    EXPECT_EQ(GravarSeries(*conexao, 50, 7, true, Lista({{"B1", false}, {"B2", false}, {"B3", false}})),
              QStringLiteral("O número de série B2 já foi adicionado na nota ID 40"));
    // Nothing of the list was written, not even the number before it.
    EXPECT_EQ(Linhas(), QStringList{"B2|40|0"});
}

TEST_F(RegrasSeriesItemTest, SaidaMarcaEDevolveAoEstoque)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO num_series (idProduto, numSerie, idMovimentacaoEntrada, idMovimentacaoSaida) "
                        "VALUES (7, 'C1', 40, NULL), (7, 'C2', 40, NULL), (7, 'C3', 40, NULL), (7, 'C4', 40, 61)"));
    // The exit sees the three in stock, not the one another exit took.
    QList<TSerie> l = CarregarSeries(*conexao, 60, 7, false);
    ASSERT_EQ(l.size(), 3);
    EXPECT_FALSE(l[0].Chk);
    l[0].Chk = true;
    EXPECT_EQ(ConferirQtdeSeries(l, Currency(2), false),
              QStringLiteral("A quantidade de núremos de série diverge da quantidade do produto."));
    l[2].Chk = true;
    EXPECT_EQ(ConferirQtdeSeries(l, Currency(2), false), QString());
    EXPECT_EQ(GravarSeries(*conexao, 60, 7, false, l), QString());
    EXPECT_EQ(Linhas(), (QStringList{"C1|40|60", "C2|40|0", "C3|40|60", "C4|40|61"}));
    // Reloaded, this note's numbers come ticked; unticking one frees it.
    l = CarregarSeries(*conexao, 60, 7, false);
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].Chk);
    EXPECT_TRUE(l[2].Chk);
    l[2].Chk = false;
    EXPECT_EQ(GravarSeries(*conexao, 60, 7, false, l), QString());
    EXPECT_EQ(Linhas(), (QStringList{"C1|40|60", "C2|40|0", "C3|40|0", "C4|40|61"}));
    // A number another exit took meanwhile refuses the whole.
    l = Lista({{"C2", true}, {"C4", true}});
    EXPECT_EQ(GravarSeries(*conexao, 60, 7, false, l), QStringLiteral("O número de série C4 não está mais em estoque."));
    EXPECT_EQ(Linhas(), (QStringList{"C1|40|60", "C2|40|0", "C3|40|0", "C4|40|61"}));
}

TEST(RegrasSeriesItemTexto, InformacaoComplementar)
{
    const QList<TSerie> l{{QStringLiteral("X1"), true}, {QStringLiteral("X2"), false}};
    EXPECT_EQ(AtualizarInfCplSeries(QStringLiteral("OBS."), QStringLiteral("COLEIRA"), l, true),
              QStringLiteral("OBS.COLEIRA (X1, X2)"));
    EXPECT_EQ(AtualizarInfCplSeries(QStringLiteral("A COLEIRA (X9) B"), QStringLiteral("COLEIRA"), l, false),
              QStringLiteral("A COLEIRA (X1) B"));
    EXPECT_EQ(AtualizarInfCplSeries(QString(), QStringLiteral("COLEIRA"), {}, false), QStringLiteral("COLEIRA ()"));
}

} // namespace

namespace {

// The same serial typed twice for two units is refused before anything is written: one serial
// is one unit. Blanks around a number do not make it another; on an exit only the checked rows
// count.
TEST(RegrasSeriesItemRepetidos, OMesmoNumeroDuasVezesERecusado)
{
    const auto lista = [](std::initializer_list<std::pair<const char *, bool>> l) {
        QList<TSerie> s;
        for (const auto &[n, chk] : l) {
            TSerie x;
            x.NumSerie = QLatin1String(n);
            x.Chk = chk;
            s << x;
        }
        return s;
    };
    struct Case
    {
        QList<TSerie> series;
        bool entrada;
        const char *erro;
    };
    const Case cases[] = {
        {lista({{"SN-1", false}, {"SN-1", false}}), true, "O número de série SN-1 foi informado mais de uma vez."},
        {lista({{"SN-1", false}, {" SN-1 ", false}}), true, "O número de série SN-1 foi informado mais de uma vez."},
        {lista({{"SN-1", true}, {"SN-1", true}}), false, "O número de série SN-1 foi informado mais de uma vez."},
        {lista({{"SN-1", true}, {"SN-2", true}}), false, ""},
        {lista({{"SN-1", true}, {"SN-1", false}, {"SN-2", true}}), false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConferirQtdeSeries(c.series, Currency(2), c.entrada), QString::fromUtf8(c.erro));
    }
}

} // namespace

} // namespace Teste_RegrasSeriesItem
