// Block H on the test server: the inventory lines of a small fixture at several dates, checked
// against a balance the test computes from the fixture's own rows by the counting rule, and the
// block without an inventory or without anything emitted.

#include "EFDTeste.h"
#include "core/Currency.h"
#include "taxfiles/UBlocoH.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <map>

namespace Teste_UBlocoH {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

struct TMovH
{
    qint64 id;
    const char *dt, *stMov, *modoMov;
};
struct TItemH
{
    qint64 mov, produto;
    qint64 milesimos; // quantity in thousandths
    const char *cfop; // nullptr for no CFOP
    const char *cancelado;
};
struct TCompH
{
    qint64 mov, produto, milesimos;
};

const TMovH Movs[] = {
    {1, "2024-01-05", "E", "E"}, {2, "2024-01-10", "E", "S"}, {3, "2024-01-12", "C", "S"}, {4, "2024-01-20", "E", "-"},
    {5, "2024-01-31", "E", "E"}, {6, "2024-02-01", "E", "E"}, {7, "2024-01-25", "M", "E"},
};
const TItemH Itens[] = {
    {1, 10, 10000, "1102", "N"},  {1, 11, 5000, nullptr, "N"}, {1, 12, 2000, "", "N"},     {1, 10, 3000, "1102", "S"},
    {1, 14, 7000, "9999", "N"},   {1, 15, 1000, "1102", "N"},  {2, 10, 4000, "5102", "N"}, {2, 11, 1000, "5949", "N"},
    {3, 10, 100000, "5102", "N"}, {4, 11, 1500, "5102", "N"},  {5, 12, 1250, "1102", "N"}, {6, 10, 50000, "1102", "N"},
    {7, 10, 9000, "1102", "N"},
};
const TCompH Comps[] = {{2, 12, 1000}, {3, 11, 500}, {1, 13, 2000}, {1, 15, 3000}};
// Purchase prices in thousandths.
const std::map<qint64, qint64> Precos{{10, 2345}, {11, 1495}, {12, 3000}, {13, 4000}, {14, 1000}, {15, 1000}};
const std::map<QString, int> Cfops{{"1102", 0}, {"5102", 0}, {"5949", 1}};

// The balance rule computed over the fixture's rows: product -> thousandths, for the products
// with a counted item.
std::map<qint64, qint64> Saldos(const QDate &data)
{
    std::map<qint64, const TMovH *> movs;
    for (const TMovH &m : Movs) {
        movs[m.id] = &m;
    }
    const auto ate = [&](qint64 mov) { return QDate::fromString(QLatin1String(movs[mov]->dt), Qt::ISODate) <= data; };
    std::map<qint64, qint64> s;
    for (const TItemH &i : Itens) {
        const TMovH &m = *movs[i.mov];
        const bool cfopConta =
            !i.cfop || !*i.cfop || (Cfops.count(QLatin1String(i.cfop)) && Cfops.at(QLatin1String(i.cfop)) == 0);
        if (QLatin1String(i.cancelado) != QLatin1String("N") || QLatin1String(m.stMov) != QLatin1String("E") ||
            !ate(i.mov) || !cfopConta) {
            continue;
        }
        s[i.produto] += QLatin1String(m.modoMov) == QLatin1String("E") ? i.milesimos : -i.milesimos;
    }
    for (const TCompH &c : Comps) {
        if (ate(c.mov) && s.count(c.produto)) {
            s[c.produto] -= c.milesimos;
        }
    }
    return s;
}

QString Decimais(qint64 valor, int casas)
{
    QString d = QString::number(valor).rightJustified(casas + 1, QLatin1Char('0'));
    return d.left(d.size() - casas) + QLatin1Char(',') + d.right(casas);
}

// The lines the rule gives, with the value rounded half away from zero per product.
QStringList Esperado(const QDate &data, const QString &dtInv)
{
    QStringList h010;
    qint64 total = 0;
    for (const auto &[produto, q] : Saldos(data)) {
        if (q <= 0) {
            continue;
        }
        const qint64 micro = q * Precos.at(produto);
        const qint64 centavos = (micro + 5000) / 10000;
        total += centavos;
        h010 << QStringLiteral("|H010|%1|UN|%2|%3|%4|0|||0|%4|")
                    .arg(produto)
                    .arg(Decimais(q, 3), Decimais(Precos.at(produto) * 1000, 6), Decimais(centavos, 2));
    }
    QStringList l{QStringLiteral("|H001|0|"),
                  QStringLiteral("|H005|") + dtInv + QLatin1Char('|') + Decimais(total, 2) + QStringLiteral("|01|")};
    l += h010;
    l << QStringLiteral("|H990|%1|").arg(l.size() + 1);
    return l;
}

class BlocoH : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Grupo(1, QStringLiteral("00"));
        for (const auto &[id, preco] : Precos) {
            Produto(id, QStringLiteral("Produto"), QStringLiteral("UN"), 1);
            ExecBind(QStringLiteral("UPDATE produtos SET valCompra = ? WHERE idProduto = ?"),
                     {Decimais(preco, 3).replace(QLatin1Char(','), QLatin1Char('.')), id});
        }
        for (const auto &[c, e] : Cfops) {
            Cfop(c, e);
        }
    }
    void Dados()
    {
        for (const TMovH &m : Movs) {
            Mov(TMov{.id = m.id,
                     .modoMov = QLatin1String(m.modoMov),
                     .stMov = QLatin1String(m.stMov),
                     .dt = QLatin1String(m.dt)});
        }
        int n = 0;
        for (const TItemH &i : Itens) {
            ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idMovimentacaoItem, idItem, idProduto, qtde, "
                                    "cancelado, codCfop) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {i.mov, ++n, n, i.produto, Decimais(i.milesimos, 3).replace(QLatin1Char(','), QLatin1Char('.')),
                      QLatin1String(i.cancelado), i.cfop ? QVariant(QLatin1String(i.cfop)) : QVariant()});
        }
        for (const TCompH &c : Comps) {
            ExecBind(
                QStringLiteral("INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idProduto, qtde) "
                               "VALUES (?, 1, ?, ?)"),
                {c.mov, c.produto, Decimais(c.milesimos, 3).replace(QLatin1Char(','), QLatin1Char('.'))});
        }
    }
    QStringList Gerar(const QDate &data)
    {
        UBlocoH::TBlocoH b(conexao.get());
        b.DataFim = data;
        const QStringList l = b.GetStrings();
        EXPECT_EQ(b.GetErros(), QStringList());
        return l;
    }
};

TEST_F(BlocoH, SemInventarioSoAberturaEFechamento)
{
    Dados();
    EXPECT_EQ(Gerar(QDate()), QStringList({QStringLiteral("|H001|1|"), QStringLiteral("|H990|2|")}));
}

TEST_F(BlocoH, InventarioNoDiaDeUmaEntrada)
{
    Dados();
    // 10: 10 - 4; 11: 5 - 1,5 - 0,5 consumed by a cancelled movement, 3 x 1,495 = 4,485 rounding
    // up; 12: 2 + 1,25 on the day itself - 1; 13 only consumed, 14 of an unknown CFOP, 15
    // consumed below zero: none of them.
    const QStringList esperado{QStringLiteral("|H001|0|"),
                               QStringLiteral("|H005|31012024|25,31|01|"),
                               QStringLiteral("|H010|10|UN|6,000|2,345000|14,07|0|||0|14,07|"),
                               QStringLiteral("|H010|11|UN|3,000|1,495000|4,49|0|||0|4,49|"),
                               QStringLiteral("|H010|12|UN|2,250|3,000000|6,75|0|||0|6,75|"),
                               QStringLiteral("|H990|6|")};
    EXPECT_EQ(Gerar(QDate(2024, 1, 31)), esperado);
    EXPECT_EQ(esperado, Esperado(QDate(2024, 1, 31), QStringLiteral("31012024")));
}

TEST_F(BlocoH, IgualAoCalculoDaRegraEmVariasDatas)
{
    Dados();
    struct Case
    {
        QDate data;
        const char *dtInv; // the inventory date asked, not the last movement before it
    };
    const Case cases[] = {
        {QDate(2024, 1, 5), "05012024"},  {QDate(2024, 1, 11), "11012024"}, {QDate(2024, 1, 30), "30012024"},
        {QDate(2024, 1, 31), "31012024"}, {QDate(2024, 2, 15), "15022024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Gerar(c.data), Esperado(c.data, QLatin1String(c.dtInv)));
    }
}

TEST_F(BlocoH, NadaEmEstoqueOuNadaEmitido)
{
    // Nothing emitted up to the date: the inventory is dated the day asked for, worth zero.
    Dados();
    EXPECT_EQ(Gerar(QDate(2024, 1, 4)),
              QStringList(
                  {QStringLiteral("|H001|0|"), QStringLiteral("|H005|04012024|0,00|01|"), QStringLiteral("|H990|3|")}));
    // Every product sold out: H005 worth zero and no H010.
    Exec(QStringLiteral("DELETE FROM itens"));
    Exec(QStringLiteral("DELETE FROM itens_composicao"));
    EXPECT_EQ(Gerar(QDate(2024, 1, 31)),
              QStringList(
                  {QStringLiteral("|H001|0|"), QStringLiteral("|H005|31012024|0,00|01|"), QStringLiteral("|H990|3|")}));
}

} // namespace

} // namespace Teste_UBlocoH
