// The service-document rules without a screen: the four calculations in four-decimal fixed point
// (halves to even), the species by city, the list's condition with its values bound, the next
// item number and the taker's CPF/CNPJ check.
#include "fiscal/RegrasServicos.h"

#include <gtest/gtest.h>

namespace Teste_RegrasServicos {

namespace {

Currency C(const char *t)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(t), &ok);
    EXPECT_TRUE(ok) << t;
    return c;
}

TEST(RegrasServicosTest, Calculos)
{
    struct Caso
    {
        const char *qtde, *valUn, *deducoes, *descIncond, *aliqIss, *pPis, *pCofins;
        const char *subTotal, *bcIss, *vIss, *vPis, *vCofins;
    };
    const Caso casos[] = {
        {"2", "10.005", "0", "0", "5", "0.65", "3", "20.01", "20.01", "1.0005", "0.1301", "0.6003"},
        {"2", "10.005", "1.50", "0", "5", "0.65", "3", "20.01", "18.51", "0.9255", "0.1301", "0.6003"},
        {"3", "1.3333", "0", "0.50", "2.5", "1.65", "7.6", "3.9999", "3.4999", "0.0875", "0.066", "0.304"},
        // 0.0005 x 0.5: the exact half goes to the even last decimal.
        {"1", "0.0005", "0", "0", "50", "0", "0", "0.0005", "0.0005", "0.0002", "0", "0"},
        {"1", "0.0003", "0", "0", "50", "0", "0", "0.0003", "0.0003", "0.0002", "0", "0"},
    };
    for (const Caso &c : casos) {
        RegrasServicos::TItemServico i;
        i.qtde = C(c.qtde);
        i.valUn = C(c.valUn);
        i.deducoes = C(c.deducoes);
        i.descIncondicional = C(c.descIncond);
        i.aliquotaISS = C(c.aliqIss);
        i.pPIS = C(c.pPis);
        i.pCOFINS = C(c.pCofins);
        RegrasServicos::CalcularSubTotal(i);
        RegrasServicos::CalcularISS(i);
        RegrasServicos::CalcularPIS(i);
        RegrasServicos::CalcularCOFINS(i);
        const std::string rotulo = std::string(c.qtde) + " x " + c.valUn;
        EXPECT_EQ(C(c.subTotal), i.vSubTotal) << rotulo;
        EXPECT_EQ(i.vSubTotal, i.bcPIS) << rotulo;
        EXPECT_EQ(i.vSubTotal, i.bcCOFINS) << rotulo;
        EXPECT_EQ(C(c.bcIss), i.bcISS) << rotulo;
        EXPECT_EQ(C(c.vIss), i.vISS) << rotulo << " " << i.vISS.toSql().toStdString();
        EXPECT_EQ(C(c.vPis), i.vPIS) << rotulo << " " << i.vPIS.toSql().toStdString();
        EXPECT_EQ(C(c.vCofins), i.vCOFINS) << rotulo << " " << i.vCOFINS.toSql().toStdString();
    }
}

TEST(RegrasServicosTest, EspeciesPorCidade)
{
    struct Caso
    {
        const char *cidade;
        int quantas;
        const char *primeira;
    };
    const Caso casos[] = {{"2111300", 7, "[1] Nota Fiscal de Serviços - Série U"},
                          {"2211001", 4, "[1] Nota Fiscal Série A"},
                          {"2304400", 7, "[1] Nota Fiscal de Serviços – Avulsa"},
                          {"2704302", 5, "[1] Nota Fiscal de Serviço"},
                          {"3550308", 2, "[] Sem Valor"},
                          {"", 2, "[] Sem Valor"}};
    for (const Caso &c : casos) {
        const QStringList l = RegrasServicos::Especies(QString::fromLatin1(c.cidade));
        EXPECT_EQ(c.quantas, l.size()) << c.cidade;
        EXPECT_EQ(QString::fromUtf8(c.primeira), l.value(0)) << c.cidade;
        EXPECT_EQ(QString::fromUtf8("[50] Para Nota Fiscal de Serviço Eletrônica"), l.value(l.size() - 1));
    }
}

TEST(RegrasServicosTest, CondicaoComValoresLigados)
{
    const QDate ini(2026, 12, 14), fim(2026, 12, 20);
    struct Caso
    {
        bool saida;
        int situacao;
        const char *modo;
        const char *status; // nullptr: no status parameter
        bool cancelado;
    };
    const Caso casos[] = {{true, 0, "S", nullptr, false},
                          {false, 1, "E", "A", false},
                          {true, 2, "S", "E", false},
                          {false, 3, "E", "R", false},
                          {true, 4, "S", nullptr, true}};
    for (const Caso &c : casos) {
        const RegrasServicos::TCondicao r = RegrasServicos::Condicao(c.saida, ini, fim, c.situacao);
        EXPECT_EQ(QString::fromLatin1(c.modo), r.Parametros.value(QStringLiteral("pModoServ")).toString());
        EXPECT_EQ(ini, r.Parametros.value(QStringLiteral("pInicio")).toDate());
        EXPECT_EQ(fim, r.Parametros.value(QStringLiteral("pFim")).toDate());
        EXPECT_EQ(c.status != nullptr, r.Parametros.contains(QStringLiteral("pStatusRps")));
        if (c.status) {
            EXPECT_EQ(QString::fromLatin1(c.status), r.Parametros.value(QStringLiteral("pStatusRps")).toString());
        }
        EXPECT_EQ(c.cancelado, r.Texto.contains(QStringLiteral("s.cancelado = 'S'")));
        // No value of the filter is pasted into the text.
        EXPECT_FALSE(r.Texto.contains(QStringLiteral("2026")));
    }
}

TEST(RegrasServicosTest, ProximoItemECpfCnpj)
{
    EXPECT_EQ(1, RegrasServicos::ProximoItem({}));
    EXPECT_EQ(6, RegrasServicos::ProximoItem({1, 2, 5}));
    EXPECT_EQ(6, RegrasServicos::ProximoItem({5, 1, 2}));
    EXPECT_TRUE(RegrasServicos::ProblemaCpfCnpj(QStringLiteral("11.222.333/0001-81")).isEmpty());
    EXPECT_TRUE(RegrasServicos::ProblemaCpfCnpj(QStringLiteral("529.982.247-25")).isEmpty());
    EXPECT_FALSE(RegrasServicos::ProblemaCpfCnpj(QStringLiteral("529.982.247-24")).isEmpty());
    EXPECT_FALSE(RegrasServicos::ProblemaCpfCnpj(QString()).isEmpty());
}

} // namespace

} // namespace Teste_RegrasServicos
