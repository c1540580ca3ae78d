// The sale list's rules without a database: the bracketed customer id read as a number or
// ignored, the filter lines with their bound values, the situations, and the promissory note's
// value with and without instalments.
#include "core/Currency.h"
#include "sales/RegrasListaVendas.h"

#include <gtest/gtest.h>

namespace Teste_RegrasListaVendas {

namespace {

using namespace RegrasListaVendas;

TEST(RegrasListaVendasTest, TheBracketedIdIsANumberOrNothing)
{
    struct Case
    {
        const char *texto;
        qint64 id;
    };
    const Case cases[] = {
        {"[80] CLIENTE", 80},
        {"  [7]", 7},
        {"[0] x", 0},
        {"80", 0},
        {"[80'] x", 0},
        {"[abc] x", 0},
        {"x [80]", 0},
        {"[] x", 0},
        {"[1 OR 1=1] x", 0},
        {"[-5] x", 0},
        {"", 0},
        {"[123456789012345678] x", 123456789012345678},
        {"[1234567890123456789] x", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IdEntreColchetes(QString::fromUtf8(c.texto)), c.id) << c.texto;
    }
}

TEST(RegrasListaVendasTest, TheFilterLinesBindEveryValue)
{
    TFiltro f;
    f.Inicio = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    f.Fim = QDateTime(QDate(2026, 3, 2), QTime(10, 5, 9));
    TCondicao c = Condicao(f);
    // The days as a plain range of the column (its index), the moment inside them.
    EXPECT_EQ(c.Linhas, QStringList{QStringLiteral("v.dtVenda >= :fDiaInicio AND v.dtVenda < :fDiaSeguinte AND "
                                                   "ADDTIME(v.dtVenda, v.hrVenda) BETWEEN :fInicio AND :fFim")});
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fDiaInicio")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fDiaSeguinte")).toString(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fInicio")).toString(), QStringLiteral("2026-03-01 00:00:00"));
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fFim")).toString(), QStringLiteral("2026-03-02 10:05:09"));

    f.ModoCliente = true;
    f.IdCliente = 80;
    f.IdVendedor = 60;
    f.Status = LetraSituacao(3);
    c = Condicao(f);
    EXPECT_EQ(c.Linhas,
              (QStringList{QStringLiteral("v.idCliente = :fCliente"), QStringLiteral("AND v.idVendedor = :fVendedor"),
                           QStringLiteral("AND v.status = :fStatus")}));
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fCliente")).toLongLong(), 80);
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fVendedor")).toInt(), 60);
    EXPECT_EQ(c.Parametros.value(QStringLiteral("fStatus")).toString(), QStringLiteral("F"));
    EXPECT_FALSE(c.Parametros.contains(QStringLiteral("fInicio")));
}

TEST(RegrasListaVendasTest, SituationsAndTheirLetters)
{
    EXPECT_EQ(Situacoes(), (QStringList{"Todos", "Aberto", "Reservado", "Finalizado", "Cancelado"}));
    const char *const letras[] = {"", "A", "R", "F", "C", ""};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(LetraSituacao(i), QLatin1String(letras[i])) << i;
    }
    EXPECT_EQ(LetraSituacao(-1), QString());
}

TEST(RegrasListaVendasTest, TheNotesValue)
{
    struct Case
    {
        const char *total, *entrada, *parcela, *valor;
    };
    const Case cases[] = {
        {"300", "60", "240", "240"},
        {"300", "0", "0", "300"},
        {"300", "300", "0", "300"},
        {"300.5", "0.5", "0.01", "300"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ValorNota(Currency::fromSql(QLatin1String(c.total)), Currency::fromSql(QLatin1String(c.entrada)),
                            Currency::fromSql(QLatin1String(c.parcela))),
                  Currency::fromSql(QLatin1String(c.valor)))
            << c.total << " " << c.entrada << " " << c.parcela;
    }
}

} // namespace

} // namespace Teste_RegrasListaVendas
