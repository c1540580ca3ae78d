// Block H of the EFD file and the stock-at-a-date inventory report side by side on one fixture and
// one date: the same products, the same quantity of each, and each value the report's quantity
// times purchase price, rounded to cents for the tax file (the Guia Prático's VL_ITEM has two
// decimals). The fixture keeps clear of what the two are meant to treat differently (own
// production counts by the company's setting, every product is active and in no filter, the
// report's instant is the day's last second), so every difference is a fault of one side.
#include "../EFDTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "reports/UEstoqueNaData.h"
#include "taxfiles/UBlocoH.h"

#include <QMap>
#include <gtest/gtest.h>

namespace Teste_UBlocoHInventario {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

struct TMovF
{
    qint64 id;
    const char *dt, *hr, *stMov, *modoMov; // hr nullptr: no time recorded
};
struct TItemF
{
    qint64 mov, produto;
    const char *qtde;
    const char *cfop; // nullptr: no CFOP
    const char *cancelado;
};
struct TCompF
{
    qint64 mov, produto;
    const char *qtde;
};

// The inventory date is 31/12/2023.
const TMovF Movs[] = {
    {1, "2023-11-05", nullptr, "E", "E"}, {2, "2023-12-10", "10:30:00", "E", "S"}, {3, "2023-12-12", nullptr, "C", "S"},
    {4, "2023-12-20", nullptr, "E", "-"}, {5, "2023-12-31", "16:45:00", "E", "E"}, {6, "2024-01-02", nullptr, "E", "E"},
    {7, "2023-12-15", nullptr, "M", "E"}, {8, "2023-12-31", nullptr, "E", "S"},
};
const TItemF Itens[] = {
    // 10: 10 in, 4 out, 1 out by a movement of no direction, 3 cancelled, 9 not emitted, 50 after.
    {1, 10, "10", "1102", "N"},
    {2, 10, "4", "5102", "N"},
    {4, 10, "1", "5102", "N"},
    {2, 10, "3", "5102", "S"},
    {7, 10, "9", "1102", "N"},
    {6, 10, "50", "1102", "N"},
    // 11: 2,5 in on the day itself (afternoon), at 3,01: 7,525.
    {5, 11, "2.5", "1102", "N"},
    // 12: 8 in, 3 consumed by a cancelled movement, 1 consumed after the date.
    {1, 12, "8", nullptr, "N"},
    // 13: in through a code that moves stock and an empty code; out through codes that do not.
    {1, 13, "4", "1102", "N"},
    {1, 13, "1", "", "N"},
    {2, 13, "2", "5949", "N"},
    {2, 13, "1", "5999", "N"},
    // 14: 1 in, 2 consumed: below zero, in neither.
    {1, 14, "1", "1102", "N"},
    // 15: 2 in, 2 out on the day: zero, in neither.
    {1, 15, "2", "1102", "N"},
    {8, 15, "2", "5102", "N"},
    // 16 has no group, 17 a service group: both are goods of the inventory.
    {1, 16, "3", "1102", "N"},
    {1, 17, "2", "1102", "N"},
    // 18: fractions of a unit, 1,125 at 0,333: 0,374625.
    {1, 18, "1.125", "1102", "N"},
    // 19: own production, counted by the report since the company says so.
    {1, 19, "4", "1102", "N"},
};
const TCompF Comps[] = {{3, 12, "3"}, {6, 12, "1"}, {2, 14, "2"}};
const QMap<qint64, const char *> Precos{{10, "2.345"}, {11, "3.01"}, {12, "4"},  {13, "1.5"},   {14, "1"},
                                        {15, "1"},     {16, "0.7"},  {17, "10"}, {18, "0.333"}, {19, "2.5"}};

class BlocoHInventario : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE'"));
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) "
                            "VALUES ('ESTOQUE', 'CALCULAR_PRODUCAO_PROPRIA', 'S')"));
        Grupo(1, QStringLiteral("00"));
        ExecBind(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) "
                                "VALUES (2, 'Serviços', 'S', '09')"),
                 {});
        for (auto it = Precos.cbegin(); it != Precos.cend(); ++it) {
            const qint64 id = it.key();
            Produto(id, QStringLiteral("Produto %1").arg(id), QStringLiteral("UN"),
                    id == 16 ? QVariant() : QVariant(id == 17 ? 2 : 1), QLatin1String(id == 19 ? "P" : "T"));
            ExecBind(QStringLiteral("UPDATE produtos SET valCompra = ? WHERE idProduto = ?"),
                     {QLatin1String(it.value()), id});
        }
        Cfop(QStringLiteral("1102"), 0);
        Cfop(QStringLiteral("5102"), 0);
        Cfop(QStringLiteral("5949"), 1);
        for (const TMovF &m : Movs) {
            Mov(TMov{.id = m.id,
                     .modoMov = QLatin1String(m.modoMov),
                     .stMov = QLatin1String(m.stMov),
                     .dt = QLatin1String(m.dt)});
            ExecBind(QStringLiteral("UPDATE movimentacao SET hrMovimentacao = ?, hrEmissao = NULL "
                                    "WHERE idMovimentacao = ?"),
                     {m.hr ? QVariant(QLatin1String(m.hr)) : QVariant(), m.id});
        }
        int n = 0;
        for (const TItemF &i : Itens) {
            ++n;
            ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idMovimentacaoItem, idItem, idProduto, qtde, "
                                    "cancelado, codCfop) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {i.mov, n, n, i.produto, QLatin1String(i.qtde), QLatin1String(i.cancelado),
                      i.cfop ? QVariant(QLatin1String(i.cfop)) : QVariant()});
        }
        for (const TCompF &c : Comps) {
            ExecBind(QStringLiteral("INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idProduto, "
                                    "qtde) VALUES (?, 1, ?, ?)"),
                     {c.mov, c.produto, QLatin1String(c.qtde)});
        }
    }

    struct TLinha
    {
        Currency qtde, valor;
        bool operator==(const TLinha &) const = default;
    };

    // The inventory report's rows on the day (its last second: the tax file's instant is the
    // day), with the report's default status, valued as the report values them.
    QMap<qint64, TLinha> Inventario(const QDate &data)
    {
        TFiltroSaldo f;
        f.Instante = QDateTime(data, QTime(23, 59, 59));
        f.Status = QStringLiteral("A");
        const TSqlRelatorio sql = SqlInventario(f);
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QMap<qint64, TLinha> r;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return r;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency qtde = q.FieldByName(QStringLiteral("estoqueCalc"))->AsCurrency();
            r.insert(q.FieldByName(QStringLiteral("idProduto"))->AsInt64(),
                     {qtde, qtde * q.FieldByName(QStringLiteral("valCompra"))->AsCurrency()});
        }
        return r;
    }

    // Block H's H010 lines read by the register's layout (Guia Prático, H010: 02 COD_ITEM,
    // 04 QTD, 06 VL_ITEM), and H005's VL_INV.
    QMap<qint64, TLinha> BlocoH(const QDate &data, Currency &vlInv)
    {
        UBlocoH::TBlocoH b(conexao.get());
        b.DataFim = data;
        QMap<qint64, TLinha> r;
        for (const QString &l : b.GetStrings()) {
            const QStringList c = l.split(QLatin1Char('|'));
            if (c.value(1) == QStringLiteral("H005")) {
                vlInv = Currency::fromBrazilian(c.value(3));
            }
            if (c.value(1) != QStringLiteral("H010")) {
                continue;
            }
            EXPECT_EQ(c.size(), 13) << l.toStdString();
            r.insert(c.value(2).toLongLong(),
                     {Currency::fromBrazilian(c.value(4)), Currency::fromBrazilian(c.value(6))});
        }
        return r;
    }
};

TEST_F(BlocoHInventario, OsMesmosProdutosQuantidadesEValores)
{
    const QDate data(2023, 12, 31);
    const QMap<qint64, TLinha> relatorio = Inventario(data);
    Currency vlInv;
    const QMap<qint64, TLinha> blocoH = BlocoH(data, vlInv);

    // What the rule gives on this fixture, so that both sides being equal means both right.
    EXPECT_EQ(relatorio.keys(), (QList<qint64>{10, 11, 12, 13, 16, 17, 18, 19}));
    EXPECT_EQ(blocoH.keys(), relatorio.keys());
    const QMap<qint64, const char *> quantidades{{10, "5"}, {11, "2.5"}, {12, "5"},     {13, "5"},
                                                 {16, "3"}, {17, "2"},   {18, "1.125"}, {19, "4"}};
    Currency soma;
    for (auto it = relatorio.cbegin(); it != relatorio.cend(); ++it) {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(it.value().qtde, Currency::fromSql(QLatin1String(quantidades.value(it.key()))));
        const TLinha h = blocoH.value(it.key());
        EXPECT_EQ(h.qtde, it.value().qtde);
        // VL_ITEM: the report's value to the cent, an exact half away from zero as the
        // database rounds (7,525 gives 7,53; 0,374625 gives 0,37).
        EXPECT_EQ(h.valor, it.value().valor.rounded(2));
        soma += h.valor;
    }
    EXPECT_EQ(blocoH.value(11).valor, Currency::fromSql(QStringLiteral("7.53")));
    EXPECT_EQ(blocoH.value(18).valor, Currency::fromSql(QStringLiteral("0.37")));
    EXPECT_EQ(vlInv, soma);
}

} // namespace

} // namespace Teste_UBlocoHInventario
