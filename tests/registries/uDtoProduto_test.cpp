// The product as sold: the price tier for a quantity, the extended name with its tax text and
// CEST, the group kind, clearing and cloning, and the optional add-ons read from the test
// server with and without a size.
#include "ProdutosTeste.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "registries/uDtoProduto.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace Teste_uDtoProduto {

namespace {

// Tiers of the given minimums; each price is 100 times its position plus one.
void Precos(TProdutoDto &p, const std::vector<int> &minimos)
{
    int i = 0;
    for (int m : minimos) {
        auto t = std::make_unique<TPrecoDto>();
        t->QtdeMinima = m;
        t->ID = ++i;
        t->SetValor(Currency(100 * i));
        p.ListaPrecos.Add(t.release());
    }
}

// The default locale for one test.
class LocalePadrao
{
public:
    explicit LocalePadrao(const QLocale &l) : m_antes(QLocale()) { QLocale::setDefault(l); }
    ~LocalePadrao() { QLocale::setDefault(m_antes); }

private:
    QLocale m_antes;
};

} // namespace

TEST(ProdutoDto, PriceTierForAQuantity)
{
    struct Case
    {
        std::vector<int> minimos;
        qint64 quantidade; // ten-thousandths
        int tier;          // the tier's ID; 0 for none
    };
    const Case cases[] = {
        {{0, 10, 50}, 95000, 1},   // 9.5
        {{0, 10, 50}, 100000, 2},  // 10
        {{0, 10, 50}, 1000000, 3}, // 100
        {{0, 10, 50}, 499999, 2},
        {{0, 10, 10}, 100000, 3}, // of equal minimums the later one
        {{0}, 0, 1},
        {{0}, -10000, 0}, // a return: no tier
        {{5}, 40000, 0},
        {{}, 10000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantidade);
        TProdutoDto p(nullptr);
        Precos(p, c.minimos);
        const TPrecoDto *t = p.GetValorVenda(Currency::fromRaw(c.quantidade));
        if (c.tier == 0) {
            EXPECT_EQ(nullptr, t);
        } else {
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(c.tier, t->ID);
            EXPECT_EQ(p.ListaPrecos.GetObject(c.tier - 1), t); // the list keeps it
        }
    }
}

TEST(ProdutoDto, ExtendedNameWithTaxTextAndCest)
{
    const LocalePadrao ptBR(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case
    {
        const char *cest;
        qint64 ibpt;       // ten-thousandths
        qint64 quantidade; // ten-thousandths
        const char *esperado;
    };
    // One tier from 0 priced 10.1234, read as 10.123.
    const Case cases[] = {
        {"", 0, 30000, "RACAO"},
        {"1234567", 0, 30000, "CEST1234567 RACAO"},
        // 10.123 x 3 = 30.369; 10 % of it 3.0369
        {"", 100000, 30000, "RACAO Impostos: 10,00% 3,04$"},
        {"1234567", 100000, 30000, "CEST1234567 RACAO Impostos: 10,00% 3,04$"},
        // 10.123 x 0.5 = 5.0615; 33.33 % of it 1.68699... as 1.6870
        {"", 333300, 5000, "RACAO Impostos: 33,33% 1,69$"},
        // No tier for a return: the tax text is left out, the CEST stays.
        {"1234567", 100000, -10000, "CEST1234567 RACAO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.esperado);
        TProdutoDto p(nullptr);
        p.nome = QStringLiteral("RACAO");
        p.cest = QLatin1String(c.cest);
        p.PercentIBPTax = Currency::fromRaw(c.ibpt);
        auto t = std::make_unique<TPrecoDto>();
        t->SetValor(Currency::fromRaw(101234));
        p.ListaPrecos.Add(t.release());
        EXPECT_EQ(QString::fromUtf8(c.esperado), p.GetNomeEstendido(Currency::fromRaw(c.quantidade)));
    }

    // The workstation's decimal separator.
    const LocalePadrao c(QLocale::c());
    TProdutoDto p(nullptr);
    p.nome = QStringLiteral("RACAO");
    p.PercentIBPTax = Currency(10);
    Precos(p, {0});
    EXPECT_EQ(QStringLiteral("RACAO Impostos: 10.00% 20.00$"), p.GetNomeEstendido(Currency(2)));
}

TEST(ProdutoDto, GroupKindFromItsCode)
{
    struct Case
    {
        const char *tipo;
        TTipoGrupo esperado;
    };
    const Case cases[] = {
        {"P", TTipoGrupo::tgProduto},     {"s", TTipoGrupo::tgServico},     {"V", TTipoGrupo::tgVeiculo},
        {"m", TTipoGrupo::tgMedicamento}, {"C", TTipoGrupo::tgCombustivel}, {"G", TTipoGrupo::tgGas},
        {"d", TTipoGrupo::tgDiarias},     {"X", TTipoGrupoNenhum},          {"", TTipoGrupoNenhum},
        {"PS", TTipoGrupoNenhum},         {" P", TTipoGrupoNenhum},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        TProdutoDto p(nullptr);
        p.Tipo = QLatin1String(c.tipo);
        EXPECT_EQ(c.esperado, p.GetTipoToEnum());
    }
    for (int i = 0; i <= 6; ++i) {
        EXPECT_NE(TTipoGrupoNenhum, static_cast<TTipoGrupo>(i));
    }
}

TEST(ProdutoDto, ClearAndClone)
{
    TConexao semUso;
    TProdutoDto p(&semUso);
    EXPECT_TRUE(p.controleNumSerie);
    EXPECT_EQ(0, p.ListaPrecos.Count());
    EXPECT_EQ(Datas::ZeroDate(), p.dtCadastro);

    p.ID = 3000000123LL;
    p.nome = QStringLiteral("RACAO");
    p.dtCadastro = QDate(2024, 2, 29);
    p.valVenda = Currency::fromRaw(12345);
    p.controleNumSerie = false;
    p.SetEstoque(Currency(7));
    p.Quantidade = Currency(2);
    p.IdEstoque = 4;
    p.PercentIBPTax = Currency::fromRaw(12345);
    p.CODIF = QStringLiteral("123");
    Precos(p, {0, 10});
    p.ListaPrecos.GetObject(1)->SetValor(Currency::fromRaw(101236));

    const auto c = p.Clone();
    EXPECT_EQ(&semUso, c->Conector());
    EXPECT_EQ(p.ID, c->ID);
    EXPECT_EQ(p.nome, c->nome);
    EXPECT_EQ(p.dtCadastro, c->dtCadastro);
    EXPECT_EQ(p.valVenda, c->valVenda);
    EXPECT_FALSE(c->controleNumSerie);
    EXPECT_EQ(Currency(7), c->Estoque());
    EXPECT_EQ(Currency(2), c->Quantidade);
    EXPECT_EQ(4, c->IdEstoque);
    EXPECT_EQ(p.PercentIBPTax, c->PercentIBPTax);
    EXPECT_EQ(p.CODIF, c->CODIF);
    ASSERT_EQ(2, c->ListaPrecos.Count());
    EXPECT_NE(p.ListaPrecos.GetObject(1), c->ListaPrecos.GetObject(1));
    EXPECT_EQ(10, c->ListaPrecos.GetObject(1)->QtdeMinima);
    EXPECT_EQ(Currency::fromRaw(101240), c->ListaPrecos.GetObject(1)->Valor());

    // Clearing the clone leaves the source's tiers.
    c->Clear();
    EXPECT_EQ(0, c->ListaPrecos.Count());
    EXPECT_EQ(2, p.ListaPrecos.Count());
    EXPECT_EQ(0, c->ID);
    EXPECT_TRUE(c->nome.isEmpty());
    EXPECT_EQ(Datas::ZeroDate(), c->dtCadastro);
    EXPECT_TRUE(c->controleNumSerie);
    EXPECT_EQ(Currency(), c->Estoque());
    EXPECT_EQ(&semUso, c->Conector());

    // The list of products owns what it holds.
    TListaProdutosDto lista;
    EXPECT_EQ(0, lista.Add(p.Clone().release()));
    lista.SetObject(0, c->Clone().release());
    EXPECT_EQ(0, lista.GetObject(0)->ID);
    EXPECT_THROW(lista.GetObject(1), EListError);
}

class OpcionaisTest : public ProdutosTeste::Fixture
{
protected:
    void SetUp() override
    {
        ProdutosTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, valVenda) VALUES "
                            "(1, 1, 'PIZZA', 30), (2, 1, 'BORDA', 2.5), (3, 1, 'BACON', 4.125), (5, 1, 'SUCO', 6), "
                            "(3000000001, 1, 'COMBO', 20), (3000000002, 1, 'BRINDE', 0)"));
        Exec(QStringLiteral("INSERT INTO produtos_opcionais (idProduto, idOpcional) VALUES (1, 2), (1, 3), "
                            "(3000000001, 3000000002)"));
        Exec(QStringLiteral("INSERT INTO produtos_tamanho (idProduto, idTamanho, valor) VALUES (2, 7, 3.75), "
                            "(3, 8, 5), (3000000002, 7, 1.5)"));
    }

    // "id nome valor" of each add-on, in key order; every add-on checked and without quantity.
    QStringList Lidos(qint64 produto, const TTamanhoDto *tamanho)
    {
        TProdutoDto p(conexao.get());
        p.ID = produto;
        const std::unique_ptr<TListaOpcionaisDto> lista = p.GetOpcionais(tamanho);
        EXPECT_NE(nullptr, lista);
        std::vector<const TOpcionalDto *> itens(lista->begin(), lista->end());
        std::sort(itens.begin(), itens.end(), [](auto *a, auto *b) { return a->ID < b->ID; });
        QStringList out;
        for (const TOpcionalDto *o : itens) {
            EXPECT_TRUE(o->Checked);
            EXPECT_EQ(0, o->Qtde);
            out << QStringLiteral("%1 %2 %3").arg(o->ID).arg(o->Nome, o->Valor.toSql());
        }
        return out;
    }
};

TEST_F(OpcionaisTest, AddOnsWithTheirPricesWithAndWithoutASize)
{
    TTamanhoDto grande;
    grande.ID = 7;
    TTamanhoDto outro;
    outro.ID = 9;
    const TTamanhoDto nenhum; // ID -1
    EXPECT_EQ(-1, nenhum.ID);

    struct Case
    {
        qint64 produto;
        const TTamanhoDto *tamanho;
        QStringList esperado;
    };
    const Case cases[] = {
        {1, nullptr, {"2 BORDA 2.5", "3 BACON 4.125"}},
        {1, &grande, {"2 BORDA 3.75", "3 BACON 4.125"}},
        {1, &outro, {"2 BORDA 2.5", "3 BACON 4.125"}},
        {1, &nenhum, {"2 BORDA 2.5", "3 BACON 4.125"}},
        {5, nullptr, {}},
        {5, &grande, {}},
        // Keys past 32 bits are bound whole.
        {3000000001LL, nullptr, {"3000000002 BRINDE 0"}},
        {3000000001LL, &grande, {"3000000002 BRINDE 1.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.produto) + " " + std::to_string(c.tamanho ? c.tamanho->ID : 0));
        EXPECT_EQ(c.esperado, Lidos(c.produto, c.tamanho));
    }
}

TEST_F(OpcionaisTest, DatabaseFailureReachesTheCaller)
{
    // The program's own test database has no product tables.
    auto outra = MakeTestConexao();
    outra->Connect();
    TProdutoDto p(outra.get());
    p.ID = 1;
    try {
        p.GetOpcionais(nullptr);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TProdutoDto.GetOpcionais:\r"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("produtos_opcionais"))) << e.what();
    }
    // The connection is still usable: the query did not stay open.
    QSqlQuery q(outra->Db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT 1")));
    outra->Rollback();
}

} // namespace Teste_uDtoProduto
