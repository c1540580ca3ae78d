// The balance at an instant from the movement records, against the real stock triggers: a case
// table of instants, settings, locations and code filters, and the balance now equal to what the
// triggers keep in produtos_estoque for every product, with own production off and on.
#include "RelatoriosTeste.h"

#include "core/Currency.h"

#include <QDate>
#include <QTime>

namespace Teste_UEstoqueNaData {

using RelatoriosTeste::Base;

class EstoqueNaDataTest : public Base
{
protected:
    void TearDown() override
    {
        Base::TearDown();
        if (TestDb::Available()) {
            ProducaoPropria(QString());
        }
    }
};

namespace {

QDateTime EstoqueNaData_Dia(int diasAtras)
{
    return QDateTime(QDate::currentDate().addDays(-diasAtras), QTime(0, 0));
}

struct Caso
{
    const char *nome;
    const char *producaoPropria; // "" none, "N", "S"
    int diasAtras;               // -1: now
    int idEstoque;               // 0: every location
    QStringList cfops;
    QStringList csts;
    bool cstDoCadastro;
    QMap<qint64, QString> esperado; // every product listed
};

} // namespace

TEST_F(EstoqueNaDataTest, BalancesAtAnInstantFollowTheTriggersRule)
{
    const QMap<qint64, QString> antes{{301, "100"}, {302, "0"}, {303, "50"}, {305, "7"}, {306, "2"}, {307, "1"}};
    const Caso casos[] = {
        // Before the exit of five days back: only the first entry.
        {"six days back", "", 6, 0, {}, {}, true, antes},
        // Today at midnight: today's 10:00 entry and the one with only an emission time left out,
        // the one with no time at all counted; the exit with no direction subtracts; the code
        // that does not move stock, the code missing from the catalogue, the cancelled item and
        // the movement being built count nothing; the bread's flour is consumed (8 + 2).
        {"today at midnight", "N", 0, 0, {}, {}, true,
         {{301, "92"}, {302, "0"}, {303, "46"}, {305, "7"}, {306, "2"}, {307, "1"}}},
        {"now", "", -1, 0, {}, {}, true, {{301, "112"}, {302, "0"}, {303, "47"}, {305, "7"}, {306, "2"}, {307, "1"}}},
        // Own production on: the bread counts its entry and exits.
        {"own production, six days back", "S", 6, 0, {}, {}, true,
         {{301, "100"}, {302, "10"}, {303, "50"}, {305, "7"}, {306, "2"}, {307, "1"}}},
        {"own production, today", "S", 0, 0, {}, {}, true,
         {{301, "92"}, {302, "5"}, {303, "46"}, {305, "7"}, {306, "2"}, {307, "1"}}},
        // One location: items and consumed components of that location only.
        {"location 2 now", "S", -1, 2, {}, {}, true,
         {{301, "0"}, {302, "-1"}, {303, "-2"}, {305, "7"}, {306, "0"}, {307, "0"}}},
        // A code list: only items with a checked code (the components still subtracted).
        {"code 5102", "", -1, 0, {"5102"}, {}, true,
         {{301, "-3"}, {302, "0"}, {303, "-10"}, {305, "0"}, {306, "0"}, {307, "0"}}},
        // Item tax codes: only the items whose code without its origin digit is checked.
        {"item CST 20", "", -1, 0, {}, {"20"}, false,
         {{301, "-5"}, {302, "0"}, {303, "-10"}, {305, "0"}, {306, "0"}, {307, "0"}}},
        // The products' own code: only the flour is listed, with its whole balance.
        {"product CST 60", "", 0, 0, {}, {"60"}, true, {{303, "46"}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ProducaoPropria(QString::fromLatin1(c.producaoPropria));
        TFiltroSaldo f;
        if (c.diasAtras >= 0) {
            f.Instante = EstoqueNaData_Dia(c.diasAtras);
        }
        if (c.idEstoque) {
            f.IdEstoque = c.idEstoque;
        }
        f.Cfops = c.cfops;
        f.Csts = c.csts;
        f.CstDoCadastro = c.cstDoCadastro;
        f.CstComOrigem = true;
        EXPECT_EQ(Rodar(SqlSaldosEstoque(f, false)), c.esperado);
    }
}

TEST_F(EstoqueNaDataTest, TheBalanceNowIsWhatTheTriggersKeep)
{
    for (const char *valor : {"", "S"}) {
        SCOPED_TRACE(valor);
        ProducaoPropria(QString::fromLatin1(valor));
        EXPECT_EQ(Rodar(SqlSaldosEstoque(TFiltroSaldo{}, false)), Guardados());
        // The position agrees with the triggers for the products of the goods groups.
        const QMap<qint64, QString> posicao = Rodar(SqlPosicaoEstoque(TFiltroSaldo{}, std::nullopt));
        for (qint64 id : {301, 302, 303, 306}) {
            EXPECT_EQ(posicao.value(id), Guardados().value(id)) << id;
        }
    }
}

// The stock position counts items only of a product whose group is not a service group; the
// product without a group (305, seven units in) and the bath of the service group (307, one unit
// in) count none. Expected balances worked by hand from the fixture's movements.
TEST_F(EstoqueNaDataTest, ThePositionCountsNoItemsOfServicesNorOfProductsWithoutAGroup)
{
    struct CasoPosicao
    {
        const char *nome;
        const char *producaoPropria;
        int idEstoque; // 0: every location
        QMap<qint64, QString> esperado;
    };
    const CasoPosicao casos[] = {
        // 301: 100 - 3 - 5 + 20; 303: 50 + 6 + 1 less the 10 the bread consumed.
        {"every location", "", 0, {{301, "112"}, {302, "0"}, {303, "47"}, {305, "0"}, {306, "2"}, {307, "0"}}},
        // The bread's own production counts: 10 - 4 - 1.
        {"own production", "S", 0, {{301, "112"}, {302, "5"}, {303, "47"}, {305, "0"}, {306, "2"}, {307, "0"}}},
        // Location 2 holds the bread's exit of one (two of flour consumed) and 305's seven.
        {"location 2", "S", 2, {{301, "0"}, {302, "-1"}, {303, "-2"}, {305, "0"}, {306, "0"}, {307, "0"}}},
    };
    for (const CasoPosicao &c : casos) {
        SCOPED_TRACE(c.nome);
        ProducaoPropria(QString::fromLatin1(c.producaoPropria));
        TFiltroSaldo f;
        if (c.idEstoque) {
            f.IdEstoque = c.idEstoque;
        }
        EXPECT_EQ(Rodar(SqlPosicaoEstoque(f, std::nullopt)), c.esperado);
        // The inventory keeps counting them.
        const QMap<qint64, QString> saldos = Rodar(SqlSaldosEstoque(f, false));
        EXPECT_EQ(saldos.value(305), QStringLiteral("7"));
        EXPECT_EQ(saldos.value(307), c.idEstoque == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(EstoqueNaDataTest, TheInventoryListsPositiveBalancesAndThePositionEveryProductWithItsPrice)
{
    TFiltroSaldo f;
    f.Instante = EstoqueNaData_Dia(0);
    EXPECT_EQ(Chaves(SqlInventario(f)), (QList<qint64>{305, 303, 306, 301, 307}));
    f.Status = QStringLiteral("A");
    f.IdMarca = 1;
    EXPECT_EQ(Chaves(SqlInventario(f)), (QList<qint64>{301}));
    f = TFiltroSaldo{};
    f.IdGrupo = 10;
    // The first tier of the table's prices, the product's own price without one.
    const QMap<qint64, QString> precos{{301, "18"}, {306, "2"}};
    EXPECT_EQ(Rodar(SqlPosicaoEstoque(f, 1), QStringLiteral("valVenda")), precos);
    EXPECT_EQ(Rodar(SqlPosicaoEstoque(f, 1), QStringLiteral("subTotal")),
              (QMap<qint64, QString>{{301, "2016"}, {306, "4"}}));
}

} // namespace Teste_UEstoqueNaData
