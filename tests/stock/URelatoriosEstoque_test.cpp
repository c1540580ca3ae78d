// The stock reports' statements and the ABC curve against the suite's movements (RelatoriosTeste.h),
// with the stock figures they print checked against what the triggers left in produtos_estoque.
#include "RelatoriosTeste.h"

#include <QSqlQuery>

namespace Teste_URelatoriosEstoque {

namespace {

using namespace RelatoriosTeste;

class RelatoriosEstoque : public Base
{
protected:
    QString Estoque(qint64 produto)
    {
        QSqlQuery q(Outra());
        q.exec(QStringLiteral("SELECT COALESCE(estoque, 0) FROM produtos_estoque WHERE idProduto = %1").arg(produto));
        return q.next() ? Num(q.value(0)) : QStringLiteral("none");
    }
    static QDateTime Momento(const char *texto)
    {
        return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
};

TEST_F(RelatoriosEstoque, LocationColumnsAreTheTickedActiveOnesByKeyAtMostSeven)
{
    struct Caso
    {
        QList<qint32> marcados;
        QList<qint32> esperados;
    };
    const Caso casos[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7}},        // none ticked: the first seven of the nine active ones
        {{9, 3}, {3, 9}},                   // by key
        {{10, 2}, {2}},                     // an inactive location is never a column
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Caso &c : casos) {
        QList<qint32> ids;
        for (const TColunaRelatorio &l : LocaisEstoquePorLocal(*conexao, c.marcados)) {
            ids << l.Id;
        }
        EXPECT_EQ(ids, c.esperados);
    }
    const QList<TColunaRelatorio> locais = LocaisEstoquePorLocal(*conexao, {2, 3});
    ASSERT_EQ(locais.size(), 2);
    EXPECT_EQ(locais[0].Titulo, QStringLiteral("LOJA_1"));
    EXPECT_EQ(locais[1].Titulo, QStringLiteral("LOJA_1"));
}

TEST_F(RelatoriosEstoque, CrossTabGivesEachLocationsFigureAndTheTotalOfTheTriggers)
{
    // LOJA 1 and LOJA_1 print under one title but stay two columns of their own.
    const QList<TColunaRelatorio> locais = LocaisEstoquePorLocal(*conexao, {});
    const QList<QVariantMap> linhas = Rodar(SqlEstoquePorLocal(locais, {}));
    QStringList nomes;
    QMap<QString, QVariantMap> porNome;
    for (const QVariantMap &l : linhas) {
        nomes << l.value(QStringLiteral("produto")).toString();
        porNome.insert(l.value(QStringLiteral("produto")).toString(), l);
    }
    EXPECT_EQ(nomes.first(), QStringLiteral("00000206-ANTIGO")); // by name, every status
    ASSERT_TRUE(porNome.contains(QStringLiteral("00000201-RACAO")));
    const QVariantMap racao = porNome.value(QStringLiteral("00000201-RACAO"));
    const QStringList esperado{"25", "22", "2", "1", "0", "0", "0", "0"};
    QStringList visto{Num(racao.value(QStringLiteral("total")))};
    for (int n = 1; n <= 7; ++n) {
        visto << Num(racao.value(QStringLiteral("loc%1").arg(n)));
    }
    EXPECT_EQ(visto, esperado);
    const QVariantMap farinha = porNome.value(QStringLiteral("00000203-FARINHA"));
    EXPECT_EQ(Num(farinha.value(QStringLiteral("loc1"))), QStringLiteral("15"));
    EXPECT_EQ(Num(farinha.value(QStringLiteral("loc4"))), QStringLiteral("1"));
    // Own production with the setting absent: 0 everywhere.
    const QVariantMap pao = porNome.value(QStringLiteral("00000202-PAO"));
    EXPECT_EQ(Num(pao.value(QStringLiteral("total"))), QStringLiteral("0"));
    EXPECT_EQ(Num(pao.value(QStringLiteral("loc1"))), QStringLiteral("0"));
    // Every product's total is what the triggers keep, cancelled movements and the component
    // rows they took away included.
    for (const QVariantMap &l : linhas) {
        const qint64 id = l.value(QStringLiteral("produto")).toString().left(8).toLongLong();
        EXPECT_EQ(Num(l.value(QStringLiteral("total"))), Estoque(id)) << id;
    }
}

TEST_F(RelatoriosEstoque, CrossTabFilters)
{
    const QList<TColunaRelatorio> locais = LocaisEstoquePorLocal(*conexao, {1});
    struct Caso
    {
        TFiltroEstoquePorLocal filtro;
        QStringList produtos;
    };
    const Caso casos[] = {
        {{0, 20, QString()}, {"00000204-COLEIRA"}},
        {{0, 0, QStringLiteral("I")}, {"00000206-ANTIGO"}},
        {{0, 10, QStringLiteral("I")}, {"00000206-ANTIGO"}},
        // A chosen product leaves the group and the status aside.
        {{201, 20, QStringLiteral("I")}, {"00000201-RACAO"}},
    };
    for (const Caso &c : casos) {
        QStringList vistos;
        for (const QVariantMap &l : Rodar(SqlEstoquePorLocal(locais, c.filtro))) {
            vistos << l.value(QStringLiteral("produto")).toString();
        }
        EXPECT_EQ(vistos, c.produtos);
    }
}

TEST_F(RelatoriosEstoque, TransferHistoryPairsItemsOfOneTransfer)
{
    struct Caso
    {
        TFiltroTransferencia filtro;
        QStringList linhas; // date | product | quantity | origin | destination
    };
    const QDate ini(2026, 3, 1);
    const QDate fim(2026, 3, 31);
    const Caso casos[] = {
        {{ini, fim, 0, 0, 0, TOrdemTransferencia::Data},
         {"06/03/26|000201-RACAO|2|1-ESTOQUE PADRÃO|2-LOJA 1", "06/03/26|000201-RACAO|1|1-ESTOQUE PADRÃO|3-LOJA_1",
          "06/03/26|000204-COLEIRA|1|2-LOJA 1|1-ESTOQUE PADRÃO", "31/03/26|000203-FARINHA|1|1-ESTOQUE PADRÃO|4-DEP 4"}},
        {{ini, fim, 0, 3, 0, TOrdemTransferencia::Data}, {"06/03/26|000201-RACAO|1|1-ESTOQUE PADRÃO|3-LOJA_1"}},
        {{ini, fim, 2, 0, 0, TOrdemTransferencia::Data}, {"06/03/26|000204-COLEIRA|1|2-LOJA 1|1-ESTOQUE PADRÃO"}},
        {{ini, fim, 0, 0, 203, TOrdemTransferencia::Data}, {"31/03/26|000203-FARINHA|1|1-ESTOQUE PADRÃO|4-DEP 4"}},
        {{ini, QDate(2026, 3, 30), 0, 4, 0, TOrdemTransferencia::Data}, {}},
        {{ini, fim, 0, 0, 0, TOrdemTransferencia::Destino},
         {"06/03/26|000204-COLEIRA|1|2-LOJA 1|1-ESTOQUE PADRÃO", "06/03/26|000201-RACAO|2|1-ESTOQUE PADRÃO|2-LOJA 1",
          "06/03/26|000201-RACAO|1|1-ESTOQUE PADRÃO|3-LOJA_1", "31/03/26|000203-FARINHA|1|1-ESTOQUE PADRÃO|4-DEP 4"}},
    };
    const QString padrao = Rodar(TSqlRelatorio{{QStringLiteral("SELECT descricao FROM estoque WHERE idEstoque = 1")}, {}})
                               .value(0)
                               .value(QStringLiteral("descricao"))
                               .toString();
    for (const Caso &c : casos) {
        QStringList vistas;
        for (const QVariantMap &l : Rodar(SqlHistoricoTransferencia(c.filtro))) {
            vistas << QStringList{l.value(QStringLiteral("dtMovimentacao")).toString(),
                                  l.value(QStringLiteral("produto")).toString(), Num(l.value(QStringLiteral("qtde"))),
                                  l.value(QStringLiteral("origem")).toString(),
                                  l.value(QStringLiteral("destino")).toString()}
                          .join(QLatin1Char('|'));
        }
        QStringList esperadas = c.linhas;
        esperadas.replaceInStrings(QStringLiteral("ESTOQUE PADRÃO"), padrao);
        EXPECT_EQ(vistas, esperadas);
    }
}

TEST_F(RelatoriosEstoque, EntriesAndExitsAgreeWithTheStockFigure)
{
    struct Caso
    {
        TTipoEntradaSaida tipo;
        qint32 estoque;
        qint64 produto;
        const char *linha; // start | in | out | end
    };
    const Caso casos[] = {
        {TTipoEntradaSaida::Todos, 0, 201, "7|18|5|20"},
        // The component rows are exits (and lower the opening balance); the movement without a time
        // of day counts; those at exactly the start and the end are inside the period.
        {TTipoEntradaSaida::Todos, 0, 203, "0|24|8|16"},
        {TTipoEntradaSaida::Todos, 0, 204, "0|8|2|6"},
        {TTipoEntradaSaida::Todos, 0, 209, "0|0|0|0"},
        {TTipoEntradaSaida::Todos, 0, 210, "0|0|2|-2"},
        {TTipoEntradaSaida::Ajuste, 0, 201, "0|2|0|2"},
        {TTipoEntradaSaida::Ajuste, 0, 203, "0|3|0|3"},
        {TTipoEntradaSaida::Avarias, 0, 201, "0|0|1|-1"},
        {TTipoEntradaSaida::Transferencias, 0, 201, "0|3|4|-1"},
        {TTipoEntradaSaida::Notas, 0, 203, "0|20|7|13"},
        {TTipoEntradaSaida::Todos, 2, 204, "0|7|2|5"},
    };
    for (const Caso &c : casos) {
        TFiltroEntradaSaida f;
        f.Inicio = Momento("2026-03-01 00:00:00");
        f.Fim = Momento("2026-03-31 23:59:59");
        f.Tipo = c.tipo;
        f.IdEstoque = c.estoque;
        f.IdProduto = c.produto;
        f.Status = QStringLiteral("A");
        const QList<QVariantMap> linhas = Rodar(SqlEntradaSaidaProdutos(f));
        ASSERT_EQ(linhas.size(), 1) << c.produto;
        const QVariantMap &l = linhas.first();
        EXPECT_EQ(QStringList({Num(l.value(QStringLiteral("saldoInicial"))), Num(l.value(QStringLiteral("entrada"))),
                               Num(l.value(QStringLiteral("saida"))), Num(l.value(QStringLiteral("saldoFinal")))})
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(c.linha))
            << c.produto << " type " << int(c.tipo);
    }
    // The cancelled note with a composed item left no component rows behind.
    EXPECT_TRUE(Rodar(TSqlRelatorio{{QStringLiteral("SELECT 1 FROM itens_composicao WHERE idMovimentacao = 12")}, {}})
                    .isEmpty());
    EXPECT_EQ(Estoque(203), QStringLiteral("16"));
}

TEST_F(RelatoriosEstoque, EntriesAndExitsRowsFollowGroupProductAndStatus)
{
    struct Caso
    {
        qint32 grupo;
        qint64 produto;
        QString status;
        QList<qint64> produtos;
    };
    const Caso casos[] = {
        // Products without a group are out; group, then name.
        {0, 0, QStringLiteral("A"), {204, 208, 203, 209, 210, 202, 201, 205}},
        {20, 0, QStringLiteral("A"), {204}},
        {20, 201, QStringLiteral("A"), {}}, // a product outside the chosen group
        {0, 201, QStringLiteral("I"), {}},  // the status still applies to a chosen product
        {0, 0, QStringLiteral("I"), {206}},
    };
    for (const Caso &c : casos) {
        TFiltroEntradaSaida f;
        f.Inicio = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        f.Fim = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59));
        f.IdGrupo = c.grupo;
        f.IdProduto = c.produto;
        f.Status = c.status;
        QList<qint64> vistos;
        for (const QVariantMap &l : Rodar(SqlEntradaSaidaProdutos(f))) {
            vistos << l.value(QStringLiteral("idProduto")).toLongLong();
        }
        EXPECT_EQ(vistos, c.produtos);
    }
}

TEST_F(RelatoriosEstoque, PricesPerProductKeepTablesWithEqualTitlesApart)
{
    const QList<TColunaRelatorio> tabelas = TabelasPrecosPorProduto(*conexao, {});
    QList<qint32> ids;
    for (const TColunaRelatorio &t : tabelas) {
        ids << t.Id;
    }
    EXPECT_EQ(ids, (QList<qint32>{1, 2, 3, 4, 5, 6, 7})); // eight active: the seven lowest keys
    EXPECT_EQ(tabelas[1].Titulo, QStringLiteral("BALCAO_X"));
    EXPECT_EQ(tabelas[2].Titulo, QStringLiteral("BALCAO_X"));
    QList<qint32> marcadas;
    for (const TColunaRelatorio &t : TabelasPrecosPorProduto(*conexao, {8, 1, 9})) {
        marcadas << t.Id;
    }
    EXPECT_EQ(marcadas, (QList<qint32>{1, 8}));

    TFiltroPrecosPorProduto f;
    f.IdProduto = 201;
    const QList<QVariantMap> linhas = Rodar(SqlPrecosPorProduto(tabelas, f));
    ASSERT_EQ(linhas.size(), 1);
    const QVariantMap &l = linhas.first();
    EXPECT_EQ(l.value(QStringLiteral("produto")).toString(), QStringLiteral("00201-RACAO"));
    // The first tier of a table priced in tiers; no price in a table stays empty.
    EXPECT_EQ(QStringList({Num(l.value(QStringLiteral("valVenda"))), Num(l.value(QStringLiteral("p1"))),
                           Num(l.value(QStringLiteral("p2"))), Num(l.value(QStringLiteral("p3"))),
                           Num(l.value(QStringLiteral("p4")))}),
              QStringList({"50", "45", "48", "47", "null"}));

    TFiltroPrecosPorProduto todos;
    todos.Status = QStringLiteral("I");
    QStringList inativos;
    for (const QVariantMap &r : Rodar(SqlPrecosPorProduto(tabelas, todos))) {
        inativos << r.value(QStringLiteral("produto")).toString();
    }
    EXPECT_EQ(inativos, QStringList{QStringLiteral("00206-ANTIGO")});
}

QStringList Linhas(const QList<TLinhaCurvaAbc> &curva)
{
    QStringList l;
    for (const TLinhaCurvaAbc &c : curva) {
        l << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(c.IdProduto)
                 .arg(c.Nome, c.Qtde.toFixed(2), c.PSimples.toFixed(2), c.PAcumulado.toFixed(2));
    }
    return l;
}

TEST_F(RelatoriosEstoque, AbcCurveRanksTheNetMovementOfThePeriod)
{
    struct Caso
    {
        int exibidos;
        TTipoCurvaAbc tipo;
        qint32 estoque;
        QStringList linhas;
    };
    const Caso casos[] = {
        // 210 went down in March: out of the ranking and of the total. Own production and kits
        // count 0 with the setting absent; the service and the product without a group are out.
        {10, TTipoCurvaAbc::Quantidade, 0,
         {"203|FARINHA|16.00|41.03|41.03", "201|RACAO|13.00|33.33|74.36", "204|COLEIRA|6.00|15.38|89.74",
          "208|BRINDE|4.00|10.26|100.00", "202|PAO|0.00|0.00|100.00", "209|KIT|0.00|0.00|100.00",
          "0|Outros|0.00|0.00|100.00"}},
        {2, TTipoCurvaAbc::Quantidade, 0,
         {"203|FARINHA|16.00|41.03|41.03", "201|RACAO|13.00|33.33|74.36", "0|Outros|10.00|25.64|100.00"}},
        {0, TTipoCurvaAbc::Quantidade, 0,
         {"203|FARINHA|16.00|41.03|41.03", "201|RACAO|13.00|33.33|74.36", "204|COLEIRA|6.00|15.38|89.74",
          "208|BRINDE|4.00|10.26|100.00", "202|PAO|0.00|0.00|100.00", "209|KIT|0.00|0.00|100.00"}},
        // A zero price gives 0.
        {3, TTipoCurvaAbc::Venda, 0,
         {"201|RACAO|650.00|69.74|69.74", "203|FARINHA|192.00|20.60|90.34", "204|COLEIRA|90.00|9.66|100.00",
          "0|Outros|0.00|0.00|100.00"}},
        {1, TTipoCurvaAbc::Custo, 0, {"201|RACAO|390.00|75.58|75.58", "0|Outros|126.00|24.42|100.00"}},
        {2, TTipoCurvaAbc::Quantidade, 2,
         {"204|COLEIRA|5.00|71.43|71.43", "201|RACAO|2.00|28.57|100.00", "0|Outros|0.00|0.00|100.00"}},
    };
    for (const Caso &c : casos) {
        TFiltroCurvaAbc f;
        f.Inicio = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        f.Fim = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999));
        f.Exibidos = c.exibidos;
        f.Tipo = c.tipo;
        f.IdEstoque = c.estoque;
        EXPECT_EQ(Linhas(CalcularCurvaAbc(*conexao, f)), c.linhas) << c.exibidos << " type " << int(c.tipo);
    }
}

TEST_F(RelatoriosEstoque, AbcCurveCountsOwnProductionWhenTheSettingSaysSo)
{
    Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', "
                           "'CALCULAR_PRODUCAO_PROPRIA', 'S')"));
    TFiltroCurvaAbc f;
    f.Inicio = QDateTime(QDate(2026, 3, 25), QTime(0, 0));
    f.Fim = QDateTime(QDate(2026, 3, 25), QTime(23, 59, 59));
    f.Exibidos = 0;
    // The 25th: one PAO came in; the FARINHA it gave went down and is left out.
    EXPECT_EQ(Linhas(CalcularCurvaAbc(*conexao, f)).first(), QStringLiteral("202|PAO|1.00|100.00|100.00"));
}

TEST_F(RelatoriosEstoque, AbcTitleAndCaptions)
{
    EXPECT_EQ(TituloCurvaAbc(10), QStringLiteral("Top Dez produtos do estoque"));
    EXPECT_EQ(TituloCurvaAbc(0), QStringLiteral("Todos os Produtos"));
    EXPECT_EQ(LegendaCurvaAbc(TTipoCurvaAbc::Quantidade), QStringLiteral("Quant."));
    EXPECT_EQ(LegendaCurvaAbc(TTipoCurvaAbc::Custo), QStringLiteral("V. Custo"));
    EXPECT_EQ(LegendaCurvaAbc(TTipoCurvaAbc::Venda), QStringLiteral("V. Venda"));
}

} // namespace

} // namespace Teste_URelatoriosEstoque
