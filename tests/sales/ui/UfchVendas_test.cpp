// The sale item editor under offscreen against the whole schema with a sale order in memory: the
// area of an "M2" item, the hidden referral commission, a discount typed over a surcharge, the
// caps, the plan's discount limit behind the password (refused, released and not asked again),
// the unit-price password and the wholesale-retail mode, a sale finalised elsewhere, a kit of
// three, the sale-level discount spread again, and the month list.
#include "../../stock/MovimentoTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/EditNumericEx.h"
#include "fiscal/uDtoPlanoVendas.h"
#include "sales/RegrasItemVenda.h"
#include "sales/ui/UfchVendas.h"
#include "sales/uVenda.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace Teste_UfchVendas {

using uDtoItensVenda::TItemVendaDto;

namespace {

class FichaItemTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral(
            "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
            "valVenda, valCompra) VALUES (150, 10, 1, 'KIT PASSEIO', 'UN', '', 'A', 'K', 40, 0), "
            "(151, 10, 1, 'VIDRO TEMPERADO', 'M2', '', 'A', 'T', 100, 50), "
            "(152, 10, 1, 'BEBEDOURO', 'UN', '', 'A', 'T', 10, 4)"));
        Segunda(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (150, 42, 1), "
                               "(150, 107, 1), (150, 108, 2)"));
    }

    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Config("BloquearEstoqueNegativo", QStringLiteral("False"));
        Config("idEstoquePadraoVenda", QStringLiteral("1")); // the lookup asks for no location
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        plano = std::make_shared<TPlanoVendasDto>();
        plano->DescontoMax = Currency(5);
        plano->AcrescimoMax = Currency(20);
        venda->SetPlanoVenda(plano);
    }
    void TearDown() override
    {
        if (tela) {
            tela->close();
            Processar();
        }
        venda.reset();
        MovimentoTeste::Fixture::TearDown();
    }

    // The editor on a new item (searched at once: `produto`) or on an item of the sale.
    TfchVendas *Abrir(qint64 produto, TTipoDesconto tipo = TTipoDesconto::ItemVenda,
                      std::unique_ptr<TItemVendaDto> item = nullptr)
    {
        MDI.CriaForm<TfchVendas>();
        tela = MDI.FormCriado<TfchVendas>();
        EXPECT_TRUE(tela);
        tela->SetVenda(venda.get());
        tela->SetItem(item ? std::move(item) : std::make_unique<TItemVendaDto>());
        tela->SetTipoDesconto(tipo);
        dialogos->produtos = {produto};
        tela->Execute();
        Processar();
        return tela;
    }
    TEditNumericEx *Campo(const char *nome) { return tela->findChild<TEditNumericEx *>(QLatin1String(nome)); }
    // Types into the edit and leaves it, as the keys do.
    void Digitar(const char *nome, const char *texto)
    {
        TEditNumericEx *e = Campo(nome);
        ASSERT_NE(e, nullptr) << nome;
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(texto));
        tela->btnProduto->setFocus(Qt::TabFocusReason);
    }
    QStringList Senhas() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QLatin1String("password")) {
                r << m.text;
            }
        }
        return r;
    }
    void Senha(const char *senha) { SetCfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaDesconto, QLatin1String(senha)); }

    std::unique_ptr<TVenda> venda;
    std::shared_ptr<TPlanoVendasDto> plano;
    QPointer<TfchVendas> tela;
};

} // namespace

TEST(RegrasItemVendaTest, MonthsInOrder)
{
    const auto meses = GetListaMeses();
    ASSERT_EQ(meses->size(), 12);
    EXPECT_EQ(meses->first(), QStringLiteral("[1] JANEIRO"));
    EXPECT_EQ(meses->at(2), QStringLiteral("[3] MARÇO"));
    EXPECT_EQ(meses->last(), QStringLiteral("[12] DEZEMBRO"));
}

TEST_F(FichaItemTest, AreaItemsTakeTheirQuantityFromTheThreeMeasures)
{
    Abrir(151);
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Ficha de Item"));
    EXPECT_EQ(tela->Item()->IdProduto, 151);
    EXPECT_TRUE(Campo("edtQtdeM2")->isVisibleTo(tela));
    Digitar("edtQtdeM2", "2");
    Digitar("edtAlturaM2", "1,5");
    Digitar("edtLarguraM2", "0,8");
    EXPECT_EQ(tela->Item()->Qtde, Currency::fromSql(QStringLiteral("2.4")));
    EXPECT_EQ(Campo("edtQtde")->text(), QStringLiteral("2,4"));
    EXPECT_EQ(Campo("edtTotal")->text(), QStringLiteral("240,000"));

    // Not an area item: the measures are hidden; the referral commission shows on Ctrl+Shift+3.
    tela->close();
    Processar();
    Abrir(152);
    EXPECT_FALSE(Campo("edtQtdeM2")->isVisibleTo(tela));
    EXPECT_FALSE(Campo("edtComissao3")->isVisibleTo(tela));
    QTest::keyClick(Campo("edtQtde"), Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Campo("edtComissao3")->isVisibleTo(tela));
    EXPECT_TRUE(tela->lblComissao3->isVisibleTo(tela));
}

TEST_F(FichaItemTest, DiscountsAndSurchargesFollowTheirRulesAndCaps)
{
    struct Passo
    {
        const char *campo;
        const char *texto;
    };
    struct Case
    {
        const char *nome;
        std::vector<Passo> passos;
        const char *pDesconto;
        const char *vDesconto;
        const char *pAcrescimo;
        const char *vAcrescimo;
        const char *campoVisto; // an edit and its text after the steps
        const char *textoVisto;
    };
    const Case cases[] = {
        {"a discount typed over a surcharge goes back to 0",
         {{"edtpAcrescimo", "10"}, {"edtpDesconto", "4"}},
         "0",
         "0",
         "10",
         "2",
         "edtpDesconto",
         "0"},
        {"a discount amount above the subtotal is the subtotal",
         {{"edtvDesconto", "30"}},
         "100",
         "20",
         "0",
         "0",
         "edtTotal",
         "0,000"},
        {"a surcharge percentage above 100 is 100",
         {{"edtpAcrescimo", "150"}},
         "0",
         "0",
         "100",
         "20",
         "edtTotal",
         "40,000"},
    };
    plano->DescontoMax = Currency(100);
    plano->AcrescimoMax = Currency(100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Abrir(42); // 20,00
        for (const Passo &p : c.passos) {
            Digitar(p.campo, p.texto);
        }
        const TItemVendaDto &i = *tela->Item();
        EXPECT_EQ(i.PDesconto, Currency::fromSql(QLatin1String(c.pDesconto)));
        EXPECT_EQ(i.VDesconto, Currency::fromSql(QLatin1String(c.vDesconto)));
        EXPECT_EQ(i.PAcrescimo, Currency::fromSql(QLatin1String(c.pAcrescimo)));
        EXPECT_EQ(i.VAcrescimo, Currency::fromSql(QLatin1String(c.vAcrescimo)));
        EXPECT_EQ(Campo(c.campoVisto)->text(), QLatin1String(c.textoVisto));
        EXPECT_TRUE(Senhas().isEmpty());
        tela->close();
        Processar();
    }
}

TEST_F(FichaItemTest, TheDiscountAboveThePlanMaximumNeedsThePassword)
{
    const QString pedido = QStringLiteral("O desconto máximo é de 5.00%. Desbloquear Desconto?");
    Senha("1234");
    presenter->passwords = {QStringLiteral("0000")}; // refused
    Abrir(42);
    Digitar("edtpDesconto", "8");
    EXPECT_EQ(Senhas(), QStringList{pedido});
    EXPECT_EQ(tela->Item()->PDesconto, Currency(5));
    EXPECT_EQ(tela->Item()->VDesconto, Currency(1));
    EXPECT_EQ(presenter->shown.last().kind, QStringLiteral("box"));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Ficha de Item"));
    tela->close();
    Processar();

    presenter->shown.clear();
    presenter->passwords = {QStringLiteral("1234")}; // released
    Abrir(42);
    Digitar("edtpDesconto", "8");
    EXPECT_EQ(tela->Item()->PDesconto, Currency(8));
    Digitar("edtpDesconto", "12");
    EXPECT_EQ(tela->Item()->PDesconto, Currency(12));
    EXPECT_EQ(Senhas(), QStringList{pedido}) << "asked once for the item";
    // The password used is replaced: it is not shown anywhere.
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_FALSE(m.text.contains(QStringLiteral("1234")));
    }
}

TEST_F(FichaItemTest, ALowerUnitPriceNeedsThePasswordExceptInWholesaleRetailMode)
{
    struct Case
    {
        const char *modo;
        const char *digitado;
        bool pedido;
        const char *valUn;
    };
    const Case cases[] = {
        {"0", "9,5", true, "9.5"},
        {"0", "10,5", false, "10.5"},
        {"2", "9,5", false, "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.digitado);
        Config("ModoVenda", QLatin1String(c.modo));
        Senha("4321");
        presenter->shown.clear();
        presenter->passwords = {QStringLiteral("4321")};
        Abrir(152);
        EXPECT_EQ(tela->Item()->ValUn, Currency(10));
        Digitar("edtValUn", c.digitado);
        EXPECT_EQ(!Senhas().isEmpty(), c.pedido);
        if (c.pedido) {
            EXPECT_EQ(Senhas().first(), QStringLiteral("Deseja alterar o valor unitário?"));
        }
        EXPECT_EQ(tela->Item()->ValUn, Currency::fromSql(QLatin1String(c.valUn)));
        tela->close();
        Processar();
    }
}

TEST_F(FichaItemTest, ASaleFinalisedElsewhereTakesNoItem)
{
    venda->GetDados()->IdVenda = 501; // stored as "F"
    Abrir(152);
    presenter->shown.clear();
    tela->BtnOkClick();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().text,
              QStringLiteral("Esta venda foi alterada em outro computador, portanto, operação será cancelada."));
    EXPECT_EQ(venda->GetDados()->Itens.Count(), 0);
    EXPECT_TRUE(tela);
}

TEST_F(FichaItemTest, AKitOfThreeAddsThreeItemsAndCloses)
{
    presenter->inputs = {QStringLiteral("1")};
    Abrir(150);
    Processar();
    EXPECT_FALSE(tela);
    const auto &itens = venda->GetDados()->Itens;
    ASSERT_EQ(itens.Count(), 3);
    EXPECT_EQ(itens.Items(0)->IdProduto, 42);
    EXPECT_EQ(itens.Items(1)->IdProduto, 107);
    EXPECT_EQ(itens.Items(2)->IdProduto, 108);
    EXPECT_EQ(itens.Items(2)->IdItem, 3);
}

TEST_F(FichaItemTest, TheSaleLevelDiscountIsSpreadAgainAfterAnItemIsAdded)
{
    auto primeiro = std::make_unique<TItemVendaDto>();
    primeiro->IdProduto = 42;
    primeiro->Nome = QStringLiteral("AREIA SANITARIA");
    primeiro->Qtde = Currency(1);
    primeiro->ValUn = Currency(20);
    venda->AddItem(primeiro.release());
    venda->SetPerDesconto(Currency(10), true);
    ASSERT_EQ(venda->GetDados()->GetPDescontoTotal(), Currency(10));

    Abrir(152, TTipoDesconto::VendaGeral);
    EXPECT_TRUE(Campo("edtpDesconto")->isReadOnly());
    EXPECT_TRUE(Campo("edtvAcrescimo")->isReadOnly());
    Digitar("edtQtde", "3");
    presenter->answers = {MsgResult::No};
    tela->BtnOkClick();
    Processar();
    EXPECT_FALSE(tela);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja inserir um novo item?"));
    ASSERT_EQ(venda->GetDados()->Itens.Count(), 2);
    EXPECT_EQ(venda->GetDados()->Itens.Items(1)->Qtde, Currency(3));
    EXPECT_EQ(venda->GetDados()->GetPDescontoTotal(), Currency(10));
    EXPECT_EQ(venda->GetDados()->GetVDescontoTotal(), Currency(5));
}

} // namespace Teste_UfchVendas
