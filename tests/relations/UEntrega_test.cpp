// The pending delivery of a sale against the private server: the remaining quantities after
// earlier deliveries (delivered minus returned), cancelled items left out, nothing written when
// nothing remains, the commit flag, and an id that is not a number refused with the prefix.
#include "EntregaTeste.h"
#include "core/Exception.h"
#include "relations/UEntrega.h"

#include <gtest/gtest.h>

namespace Teste_UEntrega {

namespace {

class EntregaTest : public EntregaFixture
{
protected:
    QString sufixo() const override { return QStringLiteral("_entrega"); }
    int Comprometidas()
    {
        QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("entrega_outra"), schema());
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM entrega")));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// The delivery and its items take their keys from getId, as the delivery screens do: never the
// key a screen has just been handed, and always on this server's residue.
TEST_F(EntregaTest, KeysComeFromGetIdOnThisServer)
{
    Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')"));
    const QString daTela = Linhas(QStringLiteral("SELECT getId('entrega')")).value(0);
    const QString itemDaTela = Linhas(QStringLiteral("SELECT getId('entrega_itens')")).value(0);
    TEntrega e(*conexao);
    e.IdVenda = QStringLiteral("500");
    const int id = e.GerarParaEntrega(false);
    ASSERT_GT(id, 0);
    EXPECT_NE(daTela.toInt(), id);
    EXPECT_EQ(0, id % 2);
    const QStringList itens =
        Linhas(QStringLiteral("SELECT idEntregaItem FROM entrega_itens WHERE idEntrega = %1 ORDER BY idItem").arg(id));
    ASSERT_EQ(2, itens.size());
    for (const QString &k : itens) {
        EXPECT_NE(itemDaTela, k);
        EXPECT_EQ(0, k.toInt() % 2) << k.toStdString();
    }
}

TEST_F(EntregaTest, TheRemainingQuantitiesOfTheLiveItems)
{
    struct Case
    {
        const char *nome;
        const char *anteriores; // earlier delivery rows: (idItem, qtde, qtdeDevolvida)
        QStringList esperado;
    };
    const Case cases[] = {
        {"first delivery", "", {"1|1|RACAO|KG|5.000|0.000", "2|2|AREIA|UN|3.000|0.000"}},
        {"part delivered", "(1, 2, 0)", {"1|1|RACAO|KG|3.000|0.000", "2|2|AREIA|UN|3.000|0.000"}},
        {"returned goods count again", "(1, 5, 1), (2, 3, 0)", {"1|1|RACAO|KG|1.000|0.000"}},
        {"all delivered", "(1, 5, 0), (2, 3, 0)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM entrega_itens"));
        Exec(QStringLiteral("DELETE FROM entrega"));
        if (*c.anteriores) {
            Entrega(90, "E", QString::fromLatin1(c.anteriores));
        }
        TEntrega e(*conexao);
        e.IdVenda = QStringLiteral("500");
        const int id = e.GerarParaEntrega(false);
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(e.Gerados(), 0);
            EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega WHERE idEntrega <> 90")),
                      QStringList{QStringLiteral("0")});
        } else {
            ASSERT_GT(id, 0);
            EXPECT_EQ(e.Gerados(), 1);
            EXPECT_EQ(e.IdEntrega(), QString::number(id));
            EXPECT_EQ(Linhas(QStringLiteral("SELECT idVenda, situacao FROM entrega WHERE idEntrega = %1").arg(id)),
                      QStringList{QStringLiteral("500|A")});
            EXPECT_EQ(Itens(id), c.esperado);
        }
        conexao->Rollback();
    }
}

TEST_F(EntregaTest, CommitsOnlyWhenAsked)
{
    for (const bool commit : {false, true}) {
        TEntrega e(*conexao);
        e.IdVenda = QStringLiteral("500");
        ASSERT_GT(e.GerarParaEntrega(commit), 0);
        EXPECT_EQ(Comprometidas(), commit ? 1 : 0) << commit;
        conexao->Rollback();
    }
}

TEST_F(EntregaTest, AnIdThatIsNoNumberIsRefusedBeforeAnyStatement)
{
    for (const char *id : {"", "500; DROP TABLE entrega", "abc", "-3"}) {
        TEntrega e(*conexao);
        e.IdVenda = QString::fromLatin1(id);
        try {
            e.GerarParaEntrega(false);
            ADD_FAILURE() << id;
        } catch (const Exception &ex) {
            EXPECT_TRUE(ex.message().startsWith(QStringLiteral("TEntrega.GerarParaEntrega\r"))) << id;
        }
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega")), QStringList{QStringLiteral("0")});
}

// The generation screen's form: the quantities it was given, rows of zero skipped, nothing written
// when no row is left, and a quantity above what the item lacks refused with nothing written.
TEST_F(EntregaTest, TheGivenQuantitiesOfTheGenerationScreen)
{
    struct Case
    {
        const char *nome;
        Currency racao;
        Currency areia;
        QStringList esperado; // empty: nothing written
        bool recusa;
    };
    const Case cases[] = {
        {"both lowered", Currency::fromSql(QStringLiteral("2.5")), Currency(1),
         {"1|1|RACAO|KG|2.500|0.000", "2|2|AREIA|UN|1.000|0.000"}, false},
        {"one left out", Currency(), Currency(3), {"2|2|AREIA|UN|3.000|0.000"}, false},
        {"every row zero", Currency(), Currency(), {}, false},
        {"above the limit", Currency::fromSql(QStringLiteral("5.001")), Currency(1), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEntrega e(*conexao);
        e.IdVenda = QStringLiteral("500");
        const QList<TEntregaItemDados> dados = {{1, 1, QStringLiteral("RACAO"), QStringLiteral("KG"), c.racao},
                                                {2, 2, QStringLiteral("AREIA"), QStringLiteral("UN"), c.areia}};
        int id = -1;
        try {
            id = e.GerarParaEntrega(dados, false);
            EXPECT_FALSE(c.recusa);
        } catch (const Exception &ex) {
            EXPECT_TRUE(c.recusa);
            EXPECT_EQ(ex.message(), QStringLiteral("TEntrega.GerarParaEntrega\rQuantidade superior ao limite disponível."));
        }
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(e.Gerados(), 0);
            EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega")), QStringList{QStringLiteral("0")});
        } else {
            ASSERT_GT(id, 0);
            EXPECT_EQ(e.Gerados(), 1);
            EXPECT_EQ(Itens(id), c.esperado);
        }
        conexao->Rollback();
    }
}

// A refusal: what came back is pending again, and the next delivery carries only that.
TEST_F(EntregaTest, ASecondDeliveryAfterARefusalCarriesWhatCameBack)
{
    TEntrega e(*conexao);
    e.IdVenda = QStringLiteral("500");
    const int primeira = e.GerarParaEntrega(false);
    ASSERT_GT(primeira, 0);
    Exec(QStringLiteral("UPDATE entrega SET situacao = 'R' WHERE idEntrega = %1").arg(primeira));
    Exec(QStringLiteral("UPDATE entrega_itens SET qtdeDevolvida = 2 WHERE idEntrega = %1 AND idItem = 1").arg(primeira));
    const int segunda = e.GerarParaEntrega(false);
    ASSERT_GT(segunda, primeira);
    EXPECT_EQ(Itens(segunda), QStringList{QStringLiteral("1|1|RACAO|KG|2.000|0.000")});
    EXPECT_EQ(0, e.GerarParaEntrega(false));
    EXPECT_EQ(0, e.Gerados());
}

// The generation screen's sales: reserved and finished ones of the period (its last day whole),
// of a registered customer, while something is pending; and "Gerar entregas" undone whole when
// one sale fails.
TEST_F(EntregaTest, TheSalesOfThePeriodAndTheirGenerationInOneUnit)
{
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (9, 'ANA', 'S') "
                        "ON DUPLICATE KEY UPDATE razaoSocial = 'ANA'"));
    Exec(QStringLiteral("UPDATE vendas SET idCliente = 9, razaoSocial = 'ANA', dtVenda = '2026-03-10', vTotal = 57.6, "
                        "status = 'R' WHERE idVenda = 500"));
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, razaoSocial, dtVenda, status) VALUES "
                        "(501, 9, 'ANA', '2026-03-10', 'A'), (502, 9, 'ANA', '2026-03-10', 'C'), "
                        "(503, 9, 'ANA', '2026-03-11', 'F')"));
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde) VALUES "
                        "(501, 1, 1, 'RACAO', 'KG', 1), (502, 1, 1, 'RACAO', 'KG', 1), (503, 1, 2, 'AREIA', 'UN', 4)"));
    Entrega(90, "E", QStringLiteral("(2, 3, 0)"));
    const QDate dia(2026, 3, 10);
    struct Case
    {
        const char *nome;
        QDate ate;
        qint64 cliente;
        QStringList esperado;
    };
    const Case cases[] = {
        {"one day", dia, 0, {"500|9 - ANA|2026-03-10|57.6|1:5"}},
        {"two days", dia.addDays(1), 0, {"500|9 - ANA|2026-03-10|57.6|1:5", "503|9 - ANA|2026-03-11|0|1:4"}},
        {"another customer", dia.addDays(1), 8, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList r;
        for (const TVendaParaEntrega &v : TEntrega::VendasPendentes(*conexao, dia, c.ate, c.cliente)) {
            QStringList itens;
            for (const TEntregaItemDados &i : v.itens) {
                itens << QStringLiteral("%1:%2").arg(i.idItem).arg(i.Qtde.toPlain());
            }
            r << QStringList{QString::number(v.idVenda), v.cliente, v.dtVenda.toString(Qt::ISODate), v.vTotal.toPlain(),
                             itens.join(QLatin1Char(','))}
                     .join(QLatin1Char('|'));
        }
        EXPECT_EQ(r, c.esperado);
    }
    conexao->Commit();
    QList<TVendaParaEntrega> vendas = TEntrega::VendasPendentes(*conexao, dia, dia.addDays(1), 0);
    ASSERT_EQ(vendas.size(), 2);
    vendas[1].itens[0].Qtde = Currency(5); // above the 4 pending: the whole run is undone
    EXPECT_THROW(TEntrega::GerarEntregas(*conexao, vendas), Exception);
    EXPECT_EQ(Comprometidas(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega")), QStringList{QStringLiteral("1")});
    vendas[1].itens[0].Qtde = Currency(4);
    EXPECT_EQ(TEntrega::GerarEntregas(*conexao, vendas), 2);
    EXPECT_EQ(Comprometidas(), 3);
}

} // namespace

} // namespace Teste_UEntrega
