// The sales map and the prospecting indicator on a week of sales and visits in the suite's
// schema: the day rows and the period's totals against figures worked out here, a day with
// sales but none finished, a finished visit that is no attendance, one seller alone, a period of
// one day and of a whole month, the end before the start refused, the derived figures with zero
// divisors as a case table, and the indicator's four counts with the weekly target.
#include "RelatoriosTeste.h"
#include "reports/UMapaVenda.h"

namespace Teste_UMapaVenda {

namespace {

const char *const UMapaVendaTest_Dados[] = {
    "INSERT INTO pessoas (idPessoa, razaoSocial, tpFuncionario, tpVendedor) VALUES (50, 'VENDEDOR UM', 'S', 'S'), "
    "(51, 'VENDEDOR DOIS', 'S', 'S')",
    "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor) VALUES "
    "(2000, 'F', '2025-06-02', '10:00:00', 100, 50), (2001, 'C', '2025-06-02', '11:00:00', 40, 50), "
    "(2002, 'F', '2025-06-02', '12:00:00', 50, 51), (2003, 'A', '2025-06-03', '09:00:00', 30, 50), "
    "(2004, 'F', '2025-06-04', '09:00:00', 10, 51)",
    "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vTotal, cancelado) VALUES "
    "(2000, 1, 301, 'RACAO', 2, 20, 40, 'N'), (2000, 2, 303, 'FARINHA', 3, 20, 60, 'N'), "
    "(2001, 1, 301, 'RACAO', 1, 40, 40, 'N'), (2002, 1, 303, 'FARINHA', 1, 50, 50, 'N'), "
    "(2004, 1, 302, 'PAO', 3, 3.3333, 10, 'N')",
    "INSERT INTO prospeccao (idProspeccao, idVendedor, idVenda, status, reacao, solicitouOrcamento, dtProspeccao, "
    "hrProspeccao, nome) VALUES "
    "(1, 50, NULL, 'A', 0, 'N', '2025-06-02', '08:00:00', 'LOJA UM'), "
    "(2, 50, 2000, 'F', 2, 'S', '2025-06-02', '09:00:00', 'LOJA DOIS'), "
    "(3, 51, 2003, 'N', 1, 'S', '2025-06-02', '10:00:00', 'LOJA TRES'), "
    "(4, 51, NULL, 'A', 1, 'S', '2025-06-05', '10:00:00', 'LOJA QUATRO'), "
    "(5, 50, NULL, 'A', 3, '', '2025-06-05', '11:00:00', 'LOJA CINCO'), "
    "(6, 50, NULL, 'A', 0, 'N', '2025-06-10', '11:00:00', 'LOJA SEIS')",
};

class MapaVendaDb : public RelatoriosTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : UMapaVendaTest_Dados) {
            Segunda(QString::fromUtf8(sql));
        }
    }
    // "dd total atendimentos vendas itens ticket itensAdicionados taxa preco".
    static QString Linha(const TDiaMapaVenda &d)
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(d.Data.isValid() ? d.Data.toString(QStringLiteral("dd")) : QStringLiteral("--"), d.totalVendas.toSql())
            .arg(d.numeroAtendimentos)
            .arg(d.numeroVendas)
            .arg(d.totalItens.toSql(), d.ticketMedio.toSql(), d.ItensAdicionados.toSql(), d.taxaConversao.toSql(),
                 d.PrecoMedio.toSql());
    }
    QStringList Mapa(const QDate &i, const QDate &f, std::optional<qint64> vendedor = std::nullopt)
    {
        QStringList r;
        const TMapaVenda m = CalcularMapaVenda(*conexao, i, f, vendedor);
        for (const TDiaMapaVenda &d : m.Dias) {
            r << Linha(d);
        }
        r << Linha(m.Totais);
        return r;
    }
};

} // namespace

TEST(MapaVenda, DerivedFiguresWithZeroDivisors)
{
    struct Caso
    {
        const char *total;
        qint64 atendimentos, vendas;
        const char *itens, *esperado; // "ticket itensAdicionados taxa preco"
    } casos[] = {
        {"150", 5, 2, "6", "75 3 40 25"},
        {"0", 1, 0, "0", "0 0 0 0"},     // sales begun, none finished
        {"0", 0, 0, "0", "0 0 0 0"},     // nothing at all
        {"10", 1, 1, "3", "10 3 100 3.3333"},
        {"10", 3, 1, "0", "10 0 33.3333 0"}, // no items: no average price
        {"20", 3, 2, "-1", "10 -0.5 66.6667 0"},
    };
    for (const Caso &c : casos) {
        const TDiaMapaVenda d = MedidasMapaVenda(QDate(), Currency::fromSql(QString::fromLatin1(c.total)),
                                                 c.atendimentos, c.vendas, Currency::fromSql(QString::fromLatin1(c.itens)));
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(d.ticketMedio.toSql(), d.ItensAdicionados.toSql(),
                                                    d.taxaConversao.toSql(), d.PrecoMedio.toSql()),
                  QString::fromLatin1(c.esperado))
            << c.total << " " << c.atendimentos << " " << c.vendas;
    }
    EXPECT_EQ(ComparaMeta(19, 20), -1);
    EXPECT_EQ(ComparaMeta(20, 20), 0);
    EXPECT_EQ(ComparaMeta(21, 20), 1);
    EXPECT_EQ(SegundaDaSemana(QDate(2025, 6, 8)), QDate(2025, 6, 2));
    EXPECT_EQ(SegundaDaSemana(QDate(2025, 6, 2)), QDate(2025, 6, 2));
}

TEST_F(MapaVendaDb, DayRowsAndTotals)
{
    // 2: two finished sales (150, items 5 + 1), a cancelled one, two open visits and a finished
    // one; 3: an open sale only; 4: one finished sale of 3 items.
    EXPECT_EQ(Mapa(QDate(2025, 6, 2), QDate(2025, 6, 4)),
              (QStringList{"02 150 5 2 6 75 3 40 25", "03 0 1 0 0 0 0 0 0", "04 10 1 1 3 10 3 100 3.3333",
                           "-- 160 7 3 9 53.3333 3 42.8571 17.7778"}));
    EXPECT_EQ(Mapa(QDate(2025, 6, 2), QDate(2025, 6, 4), 50),
              (QStringList{"02 100 3 1 5 100 5 33.3333 20", "03 0 1 0 0 0 0 0 0", "04 0 0 0 0 0 0 0 0",
                           "-- 100 4 1 5 100 5 25 20"}));
    EXPECT_EQ(Mapa(QDate(2025, 6, 3), QDate(2025, 6, 3)).size(), 2);
    EXPECT_EQ(CalcularMapaVenda(*conexao, QDate(2025, 6, 1), QDate(2025, 6, 30), std::nullopt).Dias.size(), 30);
    try {
        CalcularMapaVenda(*conexao, QDate(2025, 6, 4), QDate(2025, 6, 1), std::nullopt);
        ADD_FAILURE() << "a period backwards was counted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A data final não pode ser anterior à data inicial."));
    }
}

TEST_F(MapaVendaDb, CancelledItemsCountInNoAverage)
{
    // A finished sale of 30,00 whose third unit was cancelled: two items sold, 15,00 each.
    Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor) VALUES "
                           "(2100, 'F', '2025-07-01', '10:00:00', 30, 50)"));
    Segunda(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vTotal, cancelado) "
                           "VALUES (2100, 1, 301, 'RACAO', 2, 15, 30, 'N'), (2100, 2, 301, 'RACAO', 1, 15, 15, 'S')"));
    const QStringList mapa = Mapa(QDate(2025, 7, 1), QDate(2025, 7, 1));
    Segunda(QStringLiteral("DELETE FROM itens_vendas WHERE idVenda = 2100"));
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idVenda = 2100"));
    EXPECT_EQ(mapa, (QStringList{"01 30 1 1 2 30 2 100 15", "-- 30 1 1 2 30 2 100 15"}));
}

TEST_F(MapaVendaDb, IndicatorCountsAndTarget)
{
    struct Caso
    {
        std::optional<qint64> vendedor;
        qint64 naoSolicitou, solicitou, naoAprovou, aprovou;
    } casos[] = {
        // An empty request counts nowhere; a quote without a sale is in neither proposal slice.
        {std::nullopt, 1, 3, 1, 1},
        {50, 1, 1, 0, 1},
        {51, 0, 2, 1, 0},
    };
    for (const Caso &c : casos) {
        const TIndicadorProspeccao r =
            CalcularIndicadorProspeccao(*conexao, QDate(2025, 6, 2), QDate(2025, 6, 8), c.vendedor);
        EXPECT_EQ(r.NaoSolicitou, c.naoSolicitou);
        EXPECT_EQ(r.Solicitou, c.solicitou);
        EXPECT_EQ(r.NaoAprovou, c.naoAprovou);
        EXPECT_EQ(r.Aprovou, c.aprovou);
        EXPECT_EQ(r.Quantidade(), c.naoSolicitou + c.solicitou);
    }
    EXPECT_THROW(CalcularIndicadorProspeccao(*conexao, QDate(2025, 6, 8), QDate(2025, 6, 2), std::nullopt), Exception);
    EXPECT_EQ(MetaVisita(*conexao), 20);
    Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('VENDAS', 'METAVISITA', '3')"));
    EXPECT_EQ(MetaVisita(*conexao), 3);
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'VENDAS' AND chave = 'METAVISITA'"));
}

} // namespace Teste_UMapaVenda
