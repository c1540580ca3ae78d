// The pie-chart rankings: shares in ten-thousandths rounded halves away from zero, the stored
// two-decimal figures, "Outros" (never below 0) as a case table; then every ranking statement on
// a month of sales, returns and paid accounts in the suite's schema: N = 0 and fewer rows than N,
// a sale without its time, a cancelled item and a service left out, the sellers' returned value
// whatever the customer's city, "Em Dia" on the due day, the on-time tolerance, and the
// accountants' count with "Mensalista".
#include "RelatoriosTeste.h"
#include "core/UConfiguracoes.h"
#include "reports/UGraficoRanking.h"

namespace Teste_UGraficoRanking {

namespace {

struct UGraficoRankingTest_Caso
{
    const char *nome;
    std::vector<const char *> medidas;
    const char *total;
    bool comOutros;
    std::vector<const char *> simples;    // stored shares, the "Outros" row last
    std::vector<const char *> acumulados; // stored running shares
    const char *outros;                   // the "Outros" measure, or nullptr
};

const UGraficoRankingTest_Caso UGraficoRankingTest_Casos[] = {
    {"thirds", {"2", "1"}, "3", true, {"66.67", "33.33", "0"}, {"66.67", "100", "100"}, "0"},
    {"rest in Outros", {"3"}, "6", true, {"50", "50"}, {"50", "100"}, "3"},
    {"no Outros", {"3", "2", "1"}, "6", false, {"50", "33.33", "16.67"}, {"50", "83.33", "100"}, nullptr},
    // 1/32 is 3.125 %: halves go away from zero at the stored two decimals.
    {"half at two decimals", {"1"}, "32", true, {"3.13", "96.88"}, {"3.13", "100"}, "31"},
    {"zero total", {"0", "0"}, "0", true, {"0", "0", "0"}, {"0", "0", "0"}, "0"},
    // A total below the ranked rows (rounding of the statements) leaves "Outros" at 0.
    {"Outros not below 0", {"5"}, "4.9999", true, {"100", "0"}, {"100", "100"}, "0"},
    // Measures are stored to two decimals, halves away from zero.
    {"measure 2.125", {"2.125", "0.875"}, "3", false, {"70.83", "29.17"}, {"70.83", "100"}, nullptr},
};

Currency UGraficoRankingTest_C(const char *t)
{
    return Currency::fromSql(QString::fromLatin1(t));
}

} // namespace

TEST(GraficoRanking, SharesRunningSharesAndOutros)
{
    for (const auto &c : UGraficoRankingTest_Casos) {
        SCOPED_TRACE(c.nome);
        QList<TLinhaRanking> ranking;
        qint64 id = 1;
        for (const char *m : c.medidas) {
            ranking << TLinhaRanking{id++, QStringLiteral("P%1").arg(id), QString(), UGraficoRankingTest_C(m), {}, {}};
        }
        const auto linhas = MontarRanking(ranking, UGraficoRankingTest_C(c.total), true, c.comOutros, "UN");
        ASSERT_EQ(size_t(linhas.size()), c.simples.size());
        for (int n = 0; n < linhas.size(); ++n) {
            EXPECT_EQ(linhas[n].pSimples.toSql(), QString::fromLatin1(c.simples[n])) << n;
            EXPECT_EQ(linhas[n].pAcumulado.toSql(), QString::fromLatin1(c.acumulados[n])) << n;
        }
        if (c.outros) {
            EXPECT_EQ(linhas.last().Nome, QStringLiteral("Outros"));
            EXPECT_EQ(linhas.last().Id, 0);
            EXPECT_EQ(linhas.last().UN, QStringLiteral("UN"));
            EXPECT_EQ(linhas.last().Medida.toSql(), QString::fromLatin1(c.outros));
        } else {
            EXPECT_NE(linhas.last().Nome, QStringLiteral("Outros"));
        }
    }
    EXPECT_EQ(MontarRanking({{1, "A", "", Currency::fromSql("2.125"), {}, {}}}, Currency(3), false, false)[0]
                  .Medida.toSql(),
              QStringLiteral("2.13"));
}

TEST(GraficoRanking, TenThousandthsHalvesAwayFromZero)
{
    struct Caso
    {
        const char *medida, *total, *esperado;
    } casos[] = {
        {"1", "3", "33.3333"},      {"2", "3", "66.6667"}, {"1", "2000000", "0.0001"}, // exactly half a unit
        {"-1", "2000000", "-0.0001"}, {"5", "0", "0"},      {"0", "0", "0"},
        {"7", "7", "100"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(PercentualRanking(UGraficoRankingTest_C(c.medida), UGraficoRankingTest_C(c.total)).toSql(),
                  QString::fromLatin1(c.esperado))
            << c.medida << "/" << c.total;
    }
}

TEST(GraficoRanking, TitleWithNInWords)
{
    EXPECT_EQ(TituloRanking(10, "produtos mais vendidos", "Todos os Produtos"),
              QStringLiteral("Top Dez produtos mais vendidos"));
    EXPECT_EQ(TituloRanking(0, "produtos mais vendidos", "Todos os Produtos"), QStringLiteral("Todos os Produtos"));
    EXPECT_EQ(TituloRanking(3, "melhores clientes", "x"), QStringLiteral("Top Tres melhores clientes"));
}

namespace {

const char *const UGraficoRankingTest_Dados[] = {
    "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('9000001', 'SP', 'CIDADE UM'), "
    "('9000002', 'RJ', 'CIDADE DOIS')",
    "INSERT INTO pessoas (idPessoa, razaoSocial, tpFuncionario, tpVendedor, tpCliente, tpCredenciada, idContador, "
    "codCidade, mensalista) VALUES "
    "(80, 'CONTADOR X', 'N', 'N', 'N', 'S', NULL, NULL, 'N'), (81, 'CONTADOR Y', 'N', 'N', 'N', 'S', NULL, NULL, 'N'), "
    "(50, 'VENDEDOR UM', 'S', 'S', 'N', 'N', NULL, NULL, 'N'), (51, 'VENDEDOR DOIS', 'S', 'S', 'N', 'N', NULL, NULL, "
    "'N'), (70, 'CLIENTE A', 'N', 'N', 'S', 'N', 80, '9000001', 'S'), "
    "(71, 'CLIENTE B', 'N', 'N', 'S', 'N', 80, '9000002', 'N'), (72, 'CLIENTE C', 'N', 'N', 'S', 'N', 81, '9000001', 'S')",
    "UPDATE produtos SET valAquisicao = 10.5 WHERE idProduto = 301",
    "UPDATE produtos SET valAquisicao = 1 WHERE idProduto = 302",
    "UPDATE produtos SET valAquisicao = 2.125 WHERE idProduto = 303",
    "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor, idCliente, razaoSocial) VALUES "
    "(1000, 'F', '2025-05-10', '10:00:00', 100, 50, 70, 'CLIENTE A'), "
    "(1001, 'F', '2025-05-10', '11:00:00', 30, 51, 71, 'CLIENTE B'), "
    "(1002, 'F', '2025-05-11', NULL, 500, 50, 71, 'CLIENTE B'), "
    "(1003, 'C', '2025-05-11', '12:00:00', 999, 50, 70, 'CLIENTE A')",
    "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vTotal, cancelado) VALUES "
    "(1000, 1, 301, 'RACAO', 2, 20, 40, 'N'), (1000, 2, 302, 'PAO', 3, 3, 9, 'N'), "
    "(1000, 3, 307, 'BANHO', 1, 50, 50, 'N'), (1000, 4, 301, 'RACAO', 5, 20, 100, 'S'), "
    "(1001, 1, 303, 'FARINHA', 1, 30, 30, 'N'), (1002, 1, 301, 'RACAO', 100, 5, 500, 'N'), "
    "(1003, 1, 301, 'RACAO', 50, 20, 999, 'N')",
    "INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, modoMov, tpNota, dtMovimentacao, dtEmissao) VALUES "
    "(40, 1001, 'M', 'S', 'NFe', '2025-05-10', '2025-05-10'), (41, 1000, 'M', 'S', 'NFe', '2025-05-10', '2025-05-10')",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, qtdeDevolvida, idEstoque, cancelado) VALUES "
    "(40, 1, 303, 1, 30, 1, 1, 'N'), (41, 1, 301, 2, 20, 2, 1, 'N')",
    "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)",
    "INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, dtVencimento, valor, "
    "valBaixa, dtBaixa, codTipoPg, idCaixa, codContasCaixa) VALUES "
    "(600, 'REN', 'C', 'P', 70, 1, 1, '2025-05-10', 100, 100, '2025-05-10 10:00:00', '01', 0, NULL), "
    "(601, 'REN', 'C', 'P', 70, 1, 1, '2025-05-12', 50, 50, '2025-05-12 00:00:00', '01', 0, NULL), "
    "(602, 'REN', 'C', 'P', 71, 1, 1, '2025-05-15', 40, 40, '2025-05-16 15:00:00', '01', 0, NULL), "
    "(603, 'REN', 'D', 'P', 71, 1, 1, '2025-05-15', 70, 70, '2025-05-15 10:00:00', '01', 0, NULL), "
    "(604, 'REN', 'C', 'A', 70, 1, 1, '2025-05-15', 90, NULL, NULL, '01', 0, NULL)",
};

class GraficoRankingDb : public RelatoriosTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : UGraficoRankingTest_Dados) {
            Segunda(QString::fromUtf8(sql));
        }
    }

    static TFiltroGrafico Maio()
    {
        TFiltroGrafico f;
        f.Inicio = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
        f.Fim = QDateTime(QDate(2025, 5, 31), QTime(23, 59, 59));
        return f;
    }

    // "id nome medida pSimples pAcumulado" per row.
    QStringList Linhas(TGraficoRanking g, const TFiltroGrafico &f)
    {
        QStringList r;
        try {
            for (const TLinhaRanking &l : CalcularRanking(*conexao, g, f)) {
                r << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(l.Id)
                         .arg(l.Nome, l.Medida.toSql(), l.pSimples.toSql(), l.pAcumulado.toSql());
            }
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        return r;
    }
};

} // namespace

TEST_F(GraficoRankingDb, ProductsByMeasureWithNAndSeller)
{
    TFiltroGrafico f = Maio();
    // The sale without time, the cancelled sale and item and the service stay out.
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f),
              (QStringList{"302 PAO 3 50 50", "301 RACAO 2 33.33 83.33", "303 FARINHA 1 16.67 100", "0 Outros 0 0 100"}));
    f.N = 1;
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f), (QStringList{"302 PAO 3 50 50", "0 Outros 3 50 100"}));
    f.N = 0;
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f).size(), 3);
    f.Tipo = 1; // cost: 21 + 3 + 2.125 of 26.125
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f),
              (QStringList{"301 RACAO 21 80.38 80.38", "302 PAO 3 11.48 91.87", "303 FARINHA 2.13 8.13 100"}));
    f.Tipo = 2;
    f.IdVendedor = 51;
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f), (QStringList{"303 FARINHA 30 100 100"}));
    f.Inicio = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    f.Fim = QDateTime(QDate(2001, 1, 31), QTime(0, 0));
    f.IdVendedor.reset();
    f.N = 10;
    EXPECT_EQ(Linhas(TGraficoRanking::Produtos, f), (QStringList{"0 Outros 0 0 0"}));
}

TEST_F(GraficoRankingDb, CustomersBySalesWithCity)
{
    TFiltroGrafico f = Maio();
    EXPECT_EQ(Linhas(TGraficoRanking::ClientesVendas, f),
              (QStringList{"70 CLIENTE A 100 76.92 76.92", "71 CLIENTE B 30 23.08 100", "0 Outros 0 0 100"}));
    f.CodCidade = 9000002;
    f.N = 0;
    EXPECT_EQ(Linhas(TGraficoRanking::ClientesVendas, f), (QStringList{"71 CLIENTE B 30 100 100"}));
}

TEST_F(GraficoRankingDb, SellersLessTheirReturnsWhateverTheCity)
{
    TFiltroGrafico f = Maio();
    // By dates: the sale without time counts; 40 and 30 were returned.
    EXPECT_EQ(Linhas(TGraficoRanking::Vendedores, f),
              (QStringList{"50 VENDEDOR UM 560 0 0", "51 VENDEDOR DOIS 0 0 0", "0 Outros 0 0 0"}));
    // Customer B's city: seller 50 keeps sale 1002, less the return on sale 1000 of city one.
    f.CodCidade = 9000002;
    EXPECT_EQ(Linhas(TGraficoRanking::Vendedores, f),
              (QStringList{"50 VENDEDOR UM 460 0 0", "51 VENDEDOR DOIS 0 0 0", "0 Outros 0 0 0"}));
}

TEST_F(GraficoRankingDb, PayersAllAndOnTime)
{
    TFiltroGrafico f = Maio();
    EXPECT_EQ(Linhas(TGraficoRanking::ClientesContas, f),
              (QStringList{"70 CLIENTE A 150 0 0", "71 CLIENTE B 40 0 0", "0 Outros 0 0 0"}));
    f.Tipo = 1; // a write-off at 10:00 of the due day is later than the due date
    EXPECT_EQ(Linhas(TGraficoRanking::ClientesContas, f), (QStringList{"70 CLIENTE A 50 0 0", "0 Outros 0 0 0"}));
}

TEST_F(GraficoRankingDb, AccountantsWithMensalista)
{
    TFiltroGrafico f;
    // Seven persons: two with X, one with Y, four with none.
    EXPECT_EQ(Linhas(TGraficoRanking::Contadores, f),
              (QStringList{"80 CONTADOR X 2 0 0", "81 CONTADOR Y 1 0 0", "0 Outros 4 0 0"}));
    f.Tipo = 1;
    EXPECT_EQ(Linhas(TGraficoRanking::Contadores, f),
              (QStringList{"80 CONTADOR X 1 0 0", "81 CONTADOR Y 1 0 0", "0 Outros 0 0 0"}));
    f.Tipo = 2;
    EXPECT_EQ(Linhas(TGraficoRanking::Contadores, f),
              (QStringList{"80 CONTADOR X 1 0 0", "81 CONTADOR Y 0 0 0", "0 Outros 4 0 0"}));
    f.Tipo = 0;
    f.IdFirma = 81;
    EXPECT_EQ(Linhas(TGraficoRanking::Contadores, f), (QStringList{"81 CONTADOR Y 1 0 0", "0 Outros 6 0 0"}));
}

TEST_F(GraficoRankingDb, OnTimeAgainstLateWithTolerance)
{
    const QDate i(2025, 5, 1), fim(2025, 5, 31);
    struct Caso
    {
        std::optional<qint64> cidade;
        int dias;
        const char *emDia, *atrazados;
    } casos[] = {
        {std::nullopt, 0, "150", "40"}, // the whole due day counts; the next afternoon is late
        {std::nullopt, 1, "190", "0"},
        {9000002, 0, "0", "40"},
        {9000001, 0, "150", "0"},
    };
    for (const Caso &c : casos) {
        const TEmDiaAtrazados r = CalcularEmDiaAtrazados(*conexao, i, fim, c.cidade, c.dias);
        EXPECT_EQ(r.EmDia.toSql(), QString::fromLatin1(c.emDia)) << c.dias;
        EXPECT_EQ(r.Atrazados.toSql(), QString::fromLatin1(c.atrazados)) << c.dias;
    }
    EXPECT_EQ(DiasAtrazo(*conexao), 0);
    Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('CONTAS', 'DIASATRAZO', 'x')"));
    EXPECT_EQ(DiasAtrazo(*conexao), 0);
    Segunda(QStringLiteral("UPDATE configuracoes SET valor = '3' WHERE grupo = 'CONTAS' AND chave = 'DIASATRAZO'"));
    EXPECT_EQ(DiasAtrazo(*conexao), 3);
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'CONTAS' AND chave = 'DIASATRAZO'"));
}

} // namespace Teste_UGraficoRanking
