// The vehicle's kilometres and cost per kilometre as a case table (no reading, one reading,
// readings out of order, missing readings), and the report statements against the suite's
// database with hostile codes, which reach the server only as values.
#include "RelatoriosTeste.h"
#include "reports/UMovimentacaoAnalitico.h"
#include "reports/URelatoriosFiscais.h"
#include "reports/URelatoriosProdutos.h"

namespace Teste_URelatoriosProdutos {

namespace {

Currency C(const char *v)
{
    return Currency::fromSql(QString::fromLatin1(v));
}

} // namespace

TEST(CustoVeiculo, TheDistanceIsNeverNegativeAndNoDistanceCostsNothingPerKilometre)
{
    struct Case
    {
        const char *nome;
        QList<std::optional<Currency>> leituras;
        QList<Currency> valores;
        Currency km, custo, porKm;
    };
    const Case casos[] = {
        {"no entries", {}, {}, C("0"), C("0"), C("0")},
        {"no readings", {std::nullopt, std::nullopt}, {C("10"), C("5")}, C("0"), C("15"), C("0")},
        {"one reading twice", {C("500"), C("500")}, {C("10"), C("5")}, C("0"), C("15"), C("0")},
        {"a lower reading after a higher", {C("1200"), C("1000")}, {C("30"), C("20")}, C("200"), C("50"), C("0.25")},
        {"a missing reading between",
         {C("100"), std::nullopt, C("103")},
         {C("1"), C("1"), C("1")},
         C("3"),
         C("3"),
         C("1")},
        {"a fraction of a kilometre", {C("0"), C("0.5")}, {C("1")}, C("0.5"), C("1"), C("2")},
    };
    for (const Case &c : casos) {
        SCOPED_TRACE(c.nome);
        const TCustoVeiculo r = CalcularCustoVeiculo(c.leituras, c.valores);
        EXPECT_EQ(r.TotalKm, c.km);
        EXPECT_EQ(r.TotalCusto, c.custo);
        EXPECT_EQ(r.CustoKm, c.porKm);
    }
}

class RelatoriosCodigosTest : public RelatoriosTeste::Base
{
protected:
    int Linhas(const TSqlRelatorio &sql)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return -1;
        }
        return q.RecordCount();
    }
};

TEST_F(RelatoriosCodigosTest, AHostileCodeIsAValueThatMatchesNothing)
{
    const QString hostil = QStringLiteral("5102' OR '1'='1");
    const QDate inicio = QDate::currentDate().addYears(-1);
    const QDate fim = QDate::currentDate();
    // The codes as they are match the suite's exits; the hostile text matches nothing.
    EXPECT_GT(Linhas(SqlTotalPorCfop(QStringLiteral("5102"), inicio, fim)), 0);
    EXPECT_EQ(Linhas(SqlTotalPorCfop(hostil, inicio, fim)), 0);
    EXPECT_EQ(Linhas(SqlTributacaoPisCofins(QStringLiteral("S"), hostil, inicio, fim)), 0);
    TFiltroTotalCst cst{inicio, fim, QStringLiteral("S"), hostil, true};
    EXPECT_EQ(Linhas(SqlTotalPorCst(cst)), 0);
    EXPECT_EQ(Linhas(SqlCustoVeiculo(hostil, QDateTime(inicio, QTime(0, 0)), QDateTime(fim, QTime(23, 59, 59)))), 0);
    TFiltroMovimentacaoAnalitico m;
    m.Inicio = QDateTime(inicio, QTime(0, 0));
    m.Fim = QDateTime(fim, QTime(23, 59, 59));
    m.Especie = hostil;
    EXPECT_EQ(Linhas(SqlMovimentacaoAnalitica(m)), 0);
    m.Especie.clear();
    EXPECT_GT(Linhas(SqlMovimentacaoAnalitica(m)), 0);
    TFiltroProdutosTributacao p;
    p.Ncm = hostil;
    EXPECT_EQ(Linhas(SqlProdutosTributacao(p)), 0);
}

} // namespace Teste_URelatoriosProdutos
