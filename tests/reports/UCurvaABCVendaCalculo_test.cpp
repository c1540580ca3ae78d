// The ABC ranking as a case table: the bounds 80 and 95 inclusive, a first product already over
// 80, a product holding the whole total, a zero total (no division, every product class A) and a share that
// is not a whole number; and the statement's bound filters.
#include "reports/UCurvaABCVendaCalculo.h"

#include <gtest/gtest.h>

namespace Teste_UCurvaABCVendaCalculo {

namespace {

struct UCurvaABCTest_Caso
{
    const char *nome;
    std::vector<int> totais;
    std::vector<const char *> simples;
    std::vector<const char *> acumulados;
    std::vector<int> classes;
};

const UCurvaABCTest_Caso UCurvaABCTest_Casos[] = {
    {"50/30/15/5", {500, 300, 150, 50}, {"50", "30", "15", "5"}, {"50", "80", "95", "100"}, {0, 0, 1, 2}},
    {"85/15", {85, 15}, {"85", "15"}, {"85", "100"}, {1, 2}},
    {"one product", {42}, {"100"}, {"100"}, {0}},
    {"zero total", {0, 0}, {"0", "0"}, {"0", "0"}, {0, 0}},
    {"thirds", {1, 1, 1}, {"33.3333", "33.3333", "33.3333"}, {"33.3333", "66.6666", "99.9999"}, {0, 0, 2}},
};

} // namespace

TEST(CurvaABCVenda, SharesRunningSharesAndClasses)
{
    for (const UCurvaABCTest_Caso &c : UCurvaABCTest_Casos) {
        QList<TLinhaCurvaABC> linhas;
        for (int t : c.totais) {
            TLinhaCurvaABC l;
            l.Total = Currency(t);
            linhas << l;
        }
        ClassificarCurvaABC(linhas);
        ASSERT_EQ(linhas.size(), qsizetype(c.classes.size())) << c.nome;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].pSimples, Currency::fromSql(QString::fromLatin1(c.simples[i]))) << c.nome << " " << i;
            EXPECT_EQ(linhas[i].pAcumulado, Currency::fromSql(QString::fromLatin1(c.acumulados[i])))
                << c.nome << " " << i;
            EXPECT_EQ(linhas[i].tipo, c.classes[i]) << c.nome << " " << i;
        }
    }
    EXPECT_EQ(ClasseCurvaABC(0), QStringLiteral("A"));
    EXPECT_EQ(ClasseCurvaABC(2), QStringLiteral("C"));
    EXPECT_TRUE(ClasseCurvaABC(-1).isEmpty());
}

TEST(CurvaABCVenda, TheFiltersAreBoundValues)
{
    TFiltroCurvaABC f;
    f.IdVendedor = 7;
    f.IdGrupo = 10;
    f.Inicio = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    f.Fim = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
    const TSqlRelatorio r = SqlCurvaABCVenda(f);
    const QString sql = r.SQL.join(QLatin1Char('\n'));
    EXPECT_TRUE(sql.contains(QStringLiteral("v.idVendedor = :idVendedor")));
    EXPECT_TRUE(sql.contains(QStringLiteral("p.idgrupoProduto = :idGrupo")));
    EXPECT_EQ(r.Parametros.value(QStringLiteral("idVendedor")).toInt(), 7);
    EXPECT_EQ(r.Parametros.value(QStringLiteral("idGrupo")).toInt(), 10);
    EXPECT_FALSE(sql.contains(QStringLiteral("2024")));
    EXPECT_FALSE(SqlCurvaABCVenda(TFiltroCurvaABC{}).SQL.join(QString()).contains(QStringLiteral(":idVendedor")));
}

} // namespace Teste_UCurvaABCVendaCalculo
