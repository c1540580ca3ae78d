// The manual item entry under offscreen against the stock suite's schema (stock figures, a
// composition, price tables, a kit) with a fuel product and a product without price: the stock
// lookup as the dialog sets it up, the three modes, the surcharge and discount rules with their
// limits, the authorisation (not configured, accepted, refused, cancelled), the checks of
// "Adicionar" in their order, the keys, a kit closing at once, and a product sold by the
// kilogram fed live by a fake scale on a pseudo-terminal until the dialog goes.
#include "../../stock/MovimentoTeste.h"
#include "BalancaFalsa.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/ui/EditEx.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "sales/UBalanca.h"
#include "sales/ui/UfrmEntradaManual.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>
#include "ImpressaoQt.h"

namespace Teste_UfrmEntradaManual {

// Texts as themselves in failure output.
namespace {

const auto UfrmEntradaManualTest_NaoFiscal = TTipoEmissaoDocumento(0);
const auto UfrmEntradaManualTest_CFe = TTipoEmissaoDocumento(3);

// The lookup's dialogs by product key, at the first stock location, counting the price-table
// choosers asked for.
class DialogosEntrada : public MovimentoTeste::DialogosPorChave
{
public:
    int tabelasPedidas = 0;
    qint32 EscolherEstoque(QObject *, TConexao &) override { return 1; }
    qint32 EscolherTabelaPreco(QObject *owner, TConexao &conexao, qint32 atual) override
    {
        ++tabelasPedidas;
        return DialogosPorChave::EscolherTabelaPreco(owner, conexao, atual);
    }
};

// One thing the operator does: a text typed into a field and the field left, or (text null) a
// click on a radio button.
struct Passo
{
    const char *controle;
    const char *texto = nullptr;
};

class EntradaManualTest : public EstoqueTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        // A fuel group with its product, a product without a sale price, one sold by weight at 3,00.
        Segunda(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                               "tpRestaurante, comissaoVenda) VALUES (14, 'COMBUSTIVEIS', 'C', '00', 'N', 'N', 0)"));
        Segunda(QStringLiteral(
            "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, "
            "tpManufatura, valVenda, valCompra) VALUES (130, 14, 1, 'GASOLINA', 'L', '', 'A', 'T', "
            "3, 2), (131, 10, 1, 'BRINDE', 'UN', '', 'A', 'T', 0, 0), (132, 10, 1, 'RACAO A GRANEL', 'KG', '', 'A', "
            "'T', 3, 1)"));
    }

    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        TBalancaACBr::DeleteInstance();
        auto d = std::make_unique<DialogosEntrada>();
        dialogos = d.get();
        SetEstoqueDialogos(std::move(d));
    }
    void TearDown() override
    {
        dlg.reset();
        SetEstoqueDialogos(nullptr);
        TEstoque::DeleteInstance();
        TBalancaACBr::DeleteInstance();
        TConfigIni::DeleteInstance();
        Base::TearDown();
    }

    TfrmEntradaManual *Abrir(bool alterarValor = false, TTipoEmissaoDocumento tipo = UfrmEntradaManualTest_NaoFiscal,
                             const QString &tabela = QString())
    {
        dlg = std::make_unique<TfrmEntradaManual>();
        dlg->SetConector(conexao.get());
        dlg->SetAlterarValor(alterarValor);
        dlg->SetTipoEmissao(tipo);
        dlg->SetTabelaPreco(tabela);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return dlg.get();
    }
    void Escolher(qint64 produto)
    {
        dialogos->produtos = {produto};
        QTest::mouseClick(dlg->btnProduto, Qt::LeftButton);
    }
    TEditEx *Campo(const char *nome) { return dlg->findChild<TEditEx *>(QString::fromLatin1(nome)); }
    QString Texto(const char *nome) { return Campo(nome)->text(); }
    // Types into the field (as the keys do: a read-only field takes nothing) and leaves it.
    void Digitar(const char *nome, const char *texto)
    {
        TEditEx *e = Campo(nome);
        ASSERT_NE(e, nullptr) << nome;
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(texto));
        dlg->BtnCancel->setFocus(Qt::TabFocusReason);
    }
    void Rodar(const std::vector<Passo> &passos)
    {
        for (const Passo &p : passos) {
            if (p.texto) {
                Digitar(p.controle, p.texto);
            } else {
                QTest::mouseClick(dlg->findChild<QRadioButton *>(QString::fromLatin1(p.controle)), Qt::LeftButton);
            }
        }
    }
    QStringList Caixas() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.kind + QLatin1Char('|') + m.caption + QLatin1Char('|') + m.text;
        }
        return r;
    }
    QString SenhaGuardada() { return CfgText(*conexao, Cfg::InfoGeral_SenhaDesconto); }

    std::unique_ptr<TfrmEntradaManual> dlg;
    DialogosEntrada *dialogos = nullptr;
};

} // namespace

TEST_F(EntradaManualTest, StartsEmptyAndLocked)
{
    REQUIRE_TEST_DB();
    TfrmEntradaManual *d = Abrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Adição manual"));
    EXPECT_TRUE(d->rbSubtotal->isChecked());
    EXPECT_EQ(d->CalcularCampo(), ccSubtotal);
    EXPECT_EQ(d->BtnOk->text(), QStringLiteral("Adicionar"));
    EXPECT_EQ(d->BtnOk->toolTip(), QStringLiteral("Salvar e Sair"));
    EXPECT_EQ(d->BtnCancel->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(d->lblBalanca->isVisible());
    for (const char *nome : {"edtValUn", "EdtQuantidade", "edtSubtotal", "edtpAcrescimo", "edtvAcrescimo",
                             "edtpDesconto", "edtvDesconto", "edtTotal"}) {
        EXPECT_EQ(Texto(nome), QStringLiteral("0")) << nome;
        EXPECT_TRUE(Campo(nome)->ReadOnlyEx()) << nome;
        EXPECT_EQ(Campo(nome)->focusPolicy(), Qt::NoFocus) << nome;
    }
    // Only digits and the comma are taken.
    Escolher(120);
    Digitar("EdtQuantidade", "1.5-a,25");
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("15,25"));
}

TEST_F(EntradaManualTest, TheThreeModes)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        qint64 produto;
        bool alterarValor;
        std::vector<Passo> passos;
        const char *valUn, *qtde, *subtotal, *total;
        const char *quantidade; // the product's Quantidade afterwards
    };
    const Case cases[] = {
        {"Sub total: quantity times price", 120, false, {{"EdtQuantidade", "3"}}, "18", "3", "54", "54", "3"},
        {"four decimals kept", 104, false, {{"EdtQuantidade", "2,5"}}, "12,345", "2,5", "30,8625", "30,8625", "2.5"},
        {"unit price typed when allowed",
         120,
         true,
         {{"edtValUn", "20"}, {"EdtQuantidade", "2"}},
         "20",
         "2",
         "40",
         "40",
         "2"},
        {"unit price locked when not allowed",
         120,
         false,
         {{"edtValUn", "20"}, {"EdtQuantidade", "2"}},
         "18",
         "2",
         "36",
         "36",
         "2"},
        {"Quantidad.: 10,00 at 3,00 is 3,333",
         132,
         false,
         {{"rbQuantidade"}, {"edtSubtotal", "10"}},
         "3",
         "3,333",
         "10",
         "10",
         "3.333"},
        {"Quantidad.: a fuel truncates and adds 0,001",
         130,
         false,
         {{"rbQuantidade"}, {"edtSubtotal", "10"}},
         "3",
         "3,334",
         "10",
         "10",
         "3.334"},
        {"Quantidad.: an exact half goes to the even digit",
         132,
         false,
         {{"rbQuantidade"}, {"edtSubtotal", "3,0015"}},
         "3",
         "1",
         "3,0015",
         "3,0015",
         "1"},
        {"Quantidad.: a unit price of zero computes nothing",
         131,
         false,
         {{"rbQuantidade"}, {"edtSubtotal", "10"}},
         "0",
         "1",
         "10",
         "0",
         "1"},
        {"Quantidad.: a quantity of zero computes nothing",
         120,
         false,
         {{"EdtQuantidade", "0"}, {"rbQuantidade"}, {"edtSubtotal", "10"}},
         "18,000",
         "0",
         "10",
         "0",
         "0"},
        {"Valor Und.: subtotal over quantity, three decimals",
         120,
         false,
         {{"rbValoUnitario"}, {"EdtQuantidade", "3"}, {"edtSubtotal", "50"}},
         "16,667",
         "3",
         "50",
         "50",
         "3"},
        {"KG without a scale starts at 1", 132, false, {}, "3,000", "1", "0", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TfrmEntradaManual *d = Abrir(c.alterarValor);
        Escolher(c.produto);
        ASSERT_NE(d->Produto(), nullptr);
        EXPECT_EQ(d->Produto()->ID, c.produto);
        Rodar(c.passos);
        EXPECT_EQ(Texto("edtValUn"), QString::fromUtf8(c.valUn));
        EXPECT_EQ(Texto("EdtQuantidade"), QString::fromUtf8(c.qtde));
        EXPECT_EQ(Texto("edtSubtotal"), QString::fromUtf8(c.subtotal));
        EXPECT_EQ(Texto("edtTotal"), QString::fromUtf8(c.total));
        EXPECT_EQ(d->Produto()->Quantidade.toSql(), QString::fromLatin1(c.quantidade));
        ASSERT_NE(d->Preco(), nullptr);
        EXPECT_EQ(d->Preco(), d->Produto()->GetValorVenda(d->Produto()->Quantidade)) << "a tier of the product's list";
        EXPECT_TRUE(presenter->shown.isEmpty()) << Caixas().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(EntradaManualTest, EditableFieldsFollowTheMode)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *radio;
        bool alterarValor;
        bool valUn, qtde, subtotal;
    };
    const Case cases[] = {
        {"rbSubtotal", false, false, true, false},    {"rbSubtotal", true, true, true, false},
        {"rbQuantidade", false, false, false, true},  {"rbQuantidade", true, true, false, true},
        {"rbValoUnitario", false, false, true, true}, {"rbValoUnitario", true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.radio) + (c.alterarValor ? " AlterarValor" : ""));
        Abrir(c.alterarValor);
        Escolher(120);
        Rodar({{c.radio}});
        EXPECT_EQ(!Campo("edtValUn")->ReadOnlyEx(), c.valUn);
        EXPECT_EQ(!Campo("EdtQuantidade")->ReadOnlyEx(), c.qtde);
        EXPECT_EQ(!Campo("edtSubtotal")->ReadOnlyEx(), c.subtotal);
        EXPECT_EQ(Campo("EdtQuantidade")->focusPolicy(), c.qtde ? Qt::StrongFocus : Qt::NoFocus);
        for (const char *nome : {"edtpAcrescimo", "edtvAcrescimo", "edtpDesconto", "edtvDesconto"}) {
            EXPECT_FALSE(Campo(nome)->ReadOnlyEx()) << nome;
        }
        EXPECT_TRUE(Campo("edtTotal")->ReadOnlyEx());
    }
}

TEST_F(EntradaManualTest, SurchargeAndDiscount)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        std::vector<Passo> passos; // after the product 120 (18,00) is chosen
        const char *pAcr, *vAcr, *pDesc, *vDesc, *total;
        const char *valorAcrescimo, *valorDesconto;
    };
    const Case cases[] = {
        {"150 % ends at 100,000",
         {{"EdtQuantidade", "2"}, {"edtpDesconto", "150"}},
         "0",
         "0",
         "100,000",
         "36",
         "0",
         "0",
         "36"},
        {"an amount above the subtotal is the subtotal",
         {{"EdtQuantidade", "2"}, {"edtvDesconto", "50"}},
         "0",
         "0",
         "100",
         "36,00",
         "0",
         "0",
         "36"},
        {"a discount amount, its percentage to two decimals",
         {{"EdtQuantidade", "2"}, {"edtvDesconto", "3,333"}},
         "0",
         "0",
         "9,26",
         "3,33",
         "32,67",
         "0",
         "3.33"},
        {"a surcharge percentage",
         {{"EdtQuantidade", "2"}, {"edtpAcrescimo", "10"}},
         "10",
         "3,6",
         "0",
         "0",
         "39,6",
         "3.6",
         "0"},
        {"a surcharge amount", {{"EdtQuantidade", "2"}, {"edtvAcrescimo", "9"}}, "25", "9", "0", "0", "45", "9", "0"},
        {"a surcharge left at 0 keeps the discount",
         {{"EdtQuantidade", "2"}, {"edtpDesconto", "10"}, {"edtpAcrescimo", "0"}},
         "0",
         "0",
         "10,000",
         "3,6",
         "32,4",
         "0",
         "3.6"},
        {"a surcharge then replaces the discount",
         {{"EdtQuantidade", "2"}, {"edtpDesconto", "10"}, {"edtpAcrescimo", "5"}},
         "5",
         "1,8",
         "0",
         "0",
         "37,8",
         "1.8",
         "0"},
        {"a discount replaces the surcharge",
         {{"EdtQuantidade", "2"}, {"edtpAcrescimo", "10"}, {"edtpDesconto", "5"}},
         "0",
         "0",
         "5,000",
         "1,8",
         "34,2",
         "0",
         "1.8"},
        {"nothing without a subtotal",
         {{"EdtQuantidade", "0"}, {"edtpDesconto", "10"}},
         "0",
         "0",
         "10",
         "0",
         "0",
         "0",
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TfrmEntradaManual *d = Abrir();
        Escolher(120);
        Rodar(c.passos);
        EXPECT_EQ(Texto("edtpAcrescimo"), QString::fromUtf8(c.pAcr));
        EXPECT_EQ(Texto("edtvAcrescimo"), QString::fromUtf8(c.vAcr));
        EXPECT_EQ(Texto("edtpDesconto"), QString::fromUtf8(c.pDesc));
        EXPECT_EQ(Texto("edtvDesconto"), QString::fromUtf8(c.vDesc));
        EXPECT_EQ(Texto("edtTotal"), QString::fromUtf8(c.total));
        EXPECT_EQ(d->ValorAcrecimo().toSql(), QString::fromLatin1(c.valorAcrescimo));
        EXPECT_EQ(d->ValorDesconto().toSql(), QString::fromLatin1(c.valorDesconto));
        EXPECT_TRUE(presenter->shown.isEmpty()) << "no password set, nothing asked";
    }
}

TEST_F(EntradaManualTest, AuthorisationBehindTheDiscountPassword)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        const char *guardada; // the shop's discount password; empty: none set
        std::vector<QString> digitadas;
        std::vector<Passo> passos; // after the product 120 with quantity 2
        const char *pDesc, *vDesc;
        QStringList caixas;
        bool senhaTrocada;
    };
    const QString pedido = QStringLiteral("password|Adição manual|Digite a senha para liberar a operação.");
    const QString errada = QStringLiteral("box|Adição manual|Senha errada.");
    const Case cases[] = {
        {"not configured: released without a prompt", "", {}, {{"edtpDesconto", "10"}}, "10,000", "3,6", {}, false},
        {"the shop password releases it once",
         "senha-loja",
         {QStringLiteral("senha-loja")},
         {{"edtpDesconto", "10"}},
         "10,000",
         "3,6",
         {pedido},
         true},
        {"a wrong password leaves it at zero",
         "senha-loja",
         {QStringLiteral("1111")},
         {{"edtpDesconto", "10"}},
         "0,000",
         "0",
         {pedido, errada},
         false},
        {"a cancelled prompt leaves it at zero",
         "senha-loja",
         {},
         {{"edtvDesconto", "5"}},
         "0",
         "0,00",
         {pedido, errada},
         false},
        {"asked again when left unchanged, the used password no longer serves",
         "senha-loja",
         {QStringLiteral("senha-loja"), QStringLiteral("senha-loja")},
         {{"edtpDesconto", "10"}, {"edtpDesconto", ""}},
         "0,000",
         "0",
         {pedido, pedido, errada},
         true},
        {"zero asks nothing", "senha-loja", {}, {{"edtpDesconto", "0"}}, "0,000", "0", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        SetCfgText(*conexao, Cfg::InfoGeral_SenhaDesconto, QString::fromLatin1(c.guardada));
        Abrir();
        Escolher(120);
        Digitar("EdtQuantidade", "2");
        presenter->shown.clear();
        presenter->passwords.assign(c.digitadas.begin(), c.digitadas.end());
        Rodar(c.passos);
        EXPECT_EQ(Texto("edtpDesconto"), QString::fromUtf8(c.pDesc));
        EXPECT_EQ(Texto("edtvDesconto"), QString::fromUtf8(c.vDesc));
        EXPECT_EQ(Caixas(), c.caixas);
        EXPECT_EQ(SenhaGuardada() != QLatin1String(c.guardada), c.senhaTrocada);
    }
}

TEST_F(EntradaManualTest, AdicionarChecksInOrder)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        qint64 produto; // 0: none chosen
        std::vector<Passo> passos;
        const char *bloquear; // InfoGeral/BloquearEstoqueNegativo; null: not set
        const char *mensagem; // null: added
        const char *foco;
        const char *quantidade;
    };
    const Case cases[] = {
        {"no product", 0, {}, nullptr, "Selecione um produto.", "btnProduto", nullptr},
        {"a unit price of zero", 131, {}, nullptr, "O valor deve ser MAIOR que zero.", "edtValUn", nullptr},
        {"the price is checked before the quantity",
         131,
         {{"EdtQuantidade", "0"}},
         nullptr,
         "O valor deve ser MAIOR que zero.",
         "edtValUn",
         nullptr},
        {"a quantity of zero",
         120,
         {{"EdtQuantidade", "0"}},
         nullptr,
         "A quantidade deve ser MAIOR que zero.",
         "EdtQuantidade",
         nullptr},
        {"above the stock",
         120,
         {{"EdtQuantidade", "6"}},
         nullptr,
         "Só existem 5,000 unidades disponíveis.",
         "EdtQuantidade",
         nullptr},
        {"without a stock row", 121, {}, nullptr, "Só existem 0,000 unidades disponíveis.", "EdtQuantidade", nullptr},
        {"within the stock", 120, {{"EdtQuantidade", "5"}}, nullptr, nullptr, nullptr, "5"},
        {"a composition short of raw material",
         103,
         {{"EdtQuantidade", "10"}},
         nullptr,
         "A quantidade de composto excede o estoque de materia prima.",
         "EdtQuantidade",
         nullptr},
        {"a composition within its raw material", 103, {{"EdtQuantidade", "9"}}, nullptr, nullptr, nullptr, "9"},
        {"the rule off takes any positive quantity", 120, {{"EdtQuantidade", "100"}}, "False", nullptr, nullptr, "100"},
        {"the rule on as written",
         120,
         {{"EdtQuantidade", "6"}},
         "True",
         "Só existem 5,000 unidades disponíveis.",
         "EdtQuantidade",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = "
                               "'BLOQUEARESTOQUENEGATIVO'"));
        if (c.bloquear) {
            Config("BloquearEstoqueNegativo", QString::fromLatin1(c.bloquear));
        }
        TfrmEntradaManual *d = Abrir();
        if (c.produto) {
            Escolher(c.produto);
        }
        Rodar(c.passos);
        presenter->shown.clear();
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        if (c.mensagem) {
            EXPECT_EQ(Caixas(), QStringList{QStringLiteral("box|Adição manual|") + QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(presenter->shown.value(0).flags, MsgFlags::Error);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->result(), int(QDialog::Rejected)) << "still open";
            ASSERT_NE(d->focusWidget(), nullptr);
            EXPECT_EQ(d->focusWidget()->objectName(), QString::fromLatin1(c.foco));
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << Caixas().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(d->result(), int(QDialog::Accepted));
            EXPECT_EQ(d->Produto()->ID, c.produto);
            EXPECT_EQ(d->Produto()->Quantidade.toSql(), QString::fromLatin1(c.quantidade));
        }
    }
}

TEST_F(EntradaManualTest, AKitClosesAtOnceWithOk)
{
    REQUIRE_TEST_DB();
    TfrmEntradaManual *d = Abrir();
    Escolher(102);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_FALSE(d->isVisible());
    ASSERT_NE(d->Produto(), nullptr);
    EXPECT_EQ(d->Produto()->ID, 102);
    EXPECT_EQ(d->Produto()->Manufatura, QStringLiteral("K"));
    EXPECT_TRUE(Texto("edtCodProd").isEmpty()) << "nothing shown of it";
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("0"));
    EXPECT_EQ(d->ValorAcrecimo(), Currency());
    EXPECT_EQ(d->ValorDesconto(), Currency());
}

TEST_F(EntradaManualTest, TheLookupAsTheDialogSetsItUp)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        TTipoEmissaoDocumento tipo;
        const char *tabela;
        const char *modoVenda; // InfoGeral/ModoVenda; null: not set
        qint64 produto;
        const char *qtde; // typed quantity; null: none
        int tabelasPedidas;
        const char *valUn, *subtotal;
    };
    const Case cases[] = {
        {"no table: the operator chooses one", UfrmEntradaManualTest_NaoFiscal, "", nullptr, 104, nullptr, 1, "12,345",
         "0"},
        {"not a number: the operator chooses one", UfrmEntradaManualTest_NaoFiscal, "x", nullptr, 104, nullptr, 1,
         "12,345", "0"},
        {"CF-e: prices to two decimals", UfrmEntradaManualTest_CFe, "", nullptr, 104, nullptr, 1, "12,350", "0"},
        {"the table given", UfrmEntradaManualTest_NaoFiscal, "1", nullptr, 101, nullptr, 0, "45,000", "0"},
        {"wholesale tiers by quantity, below the tier", UfrmEntradaManualTest_NaoFiscal, "1", "2", 101, "9", 0, "45",
         "405"},
        {"wholesale tiers by quantity, at the tier", UfrmEntradaManualTest_NaoFiscal, "1", "2", 101, "10", 0, "40",
         "400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = 'MODOVENDA'"));
        if (c.modoVenda) {
            Config("ModoVenda", QString::fromLatin1(c.modoVenda));
        }
        dialogos->tabelasPedidas = 0;
        TfrmEntradaManual *d = Abrir(false, c.tipo, QString::fromLatin1(c.tabela));
        Escolher(c.produto);
        ASSERT_EQ(d->Produto()->ID, c.produto) << Caixas().join(QLatin1Char('\n')).toStdString();
        if (c.qtde) {
            Digitar("EdtQuantidade", c.qtde);
        }
        EXPECT_EQ(dialogos->tabelasPedidas, c.tabelasPedidas);
        EXPECT_EQ(Texto("edtValUn"), QString::fromLatin1(c.valUn));
        EXPECT_EQ(Texto("edtSubtotal"), QString::fromLatin1(c.subtotal));
    }
}

TEST_F(EntradaManualTest, KeysEnterAddsEscCancels)
{
    REQUIRE_TEST_DB();
    TfrmEntradaManual *d = Abrir();
    Escolher(120);
    TEditEx *q = Campo("EdtQuantidade");
    q->setFocus(Qt::OtherFocusReason);
    q->selectAll();
    QTest::keyClicks(q, QStringLiteral("2"));
    QTest::keyClick(q, Qt::Key_Return);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(Texto("edtSubtotal"), QStringLiteral("36")) << "recalculated before adding";
    EXPECT_EQ(d->Produto()->Quantidade, Currency(2));
    EXPECT_EQ(d->ValorTotal, Currency(36));

    d = Abrir();
    Escolher(120);
    QTest::keyClick(Campo("EdtQuantidade"), Qt::Key_Escape);
    EXPECT_EQ(d->result(), int(QDialog::Rejected));
    EXPECT_FALSE(d->isVisible());

    // A lookup left without a choice keeps the product shown.
    d = Abrir();
    Escolher(120);
    Escolher(0);
    EXPECT_EQ(d->Produto()->ID, 120);
    EXPECT_EQ(Texto("edtCodProd"), QStringLiteral("120"));
}

TEST_F(EntradaManualTest, TheScaleFeedsAProductSoldByTheKilogram)
{
    REQUIRE_TEST_DB();
    BalancaFalsa fake;
    ASSERT_TRUE(fake.Valida());
    TBalanca *cfg = TConfigIni::GetInstance()->Balanca();
    cfg->SetModelo(TACBrBALModelo(mbFilizola));
    cfg->SetPorta(fake.Porta());
    // As the counter-sale window leaves the reader: configured and connected.
    TBalancaACBr *balanca = TBalancaACBr::GetInstance(true);
    balanca->Conectar();
    auto pesar = [&fake](const char *campo) {
        fake.SetAtual(BalancaFalsa::Quadro(QByteArray(campo)));
        fake.Enviar(BalancaFalsa::Quadro(QByteArray(campo)));
    };

    // Weighed once when it is chosen.
    fake.SetAtual(BalancaFalsa::Quadro("01250"));
    TfrmEntradaManual *d = Abrir();
    Escolher(132);
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("1,25"));
    EXPECT_TRUE(d->lblBalanca->isHidden());

    // Then every reading rewrites the quantity and the status line.
    struct Case
    {
        const char *campo;
        const char *qtde;
        const char *status; // null: the status line hidden
    };
    const Case cases[] = {
        {"IIIII", "0", "Peso Instável."}, {"02000", "2", nullptr},
        {"SSSSS", "0", "Sobrepeso."},     {"00000", "0", "Coloque o produto sobre a Balança."},
        {"0,0005", "0,0005", nullptr},    {"NNNNN", "0", "Peso Negativo."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.campo);
        pesar(c.campo);
        // The status line tells two readings of the same quantity apart.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Texto("EdtQuantidade") == QLatin1String(c.qtde) &&
                   (c.status ? d->lblBalanca->text() == QString::fromUtf8(c.status) : d->lblBalanca->isHidden());
        }));
        EXPECT_EQ(d->lblBalanca->isHidden(), c.status == nullptr);
        if (c.status) {
            EXPECT_EQ(d->lblBalanca->text(), QString::fromUtf8(c.status));
        }
    }

    // A product not sold by the kilogram detaches the scale: its quantity stays as typed.
    Escolher(120);
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("1"));
    EXPECT_TRUE(d->lblBalanca->isHidden());
    pesar("03000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca->GetPeso() == Currency(3); }));
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("1"));
    EXPECT_TRUE(d->lblBalanca->isHidden());

    // Once the dialog is gone, readings touch nothing of it.
    Escolher(132);
    QPointer<TEditEx> quantidade = d->EdtQuantidade;
    QPointer<QLabel> status = d->lblBalanca;
    dlg.reset();
    EXPECT_TRUE(quantidade.isNull());
    EXPECT_TRUE(status.isNull());
    for (const char *campo : {"04000", "IIIII", "05000"}) {
        pesar(campo);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca->GetPeso() == Currency(5); }));
    EXPECT_EQ(balanca->GetSituacao(), tsOk);
    balanca->Desconectar();
}

TEST_F(EntradaManualTest, AScaleThatDoesNotAnswerStartsAtZero)
{
    REQUIRE_TEST_DB();
    BalancaFalsa fake; // silent
    ASSERT_TRUE(fake.Valida());
    Config("BloquearEstoqueNegativo", QStringLiteral("False")); // the product has no stock
    TBalanca *cfg = TConfigIni::GetInstance()->Balanca();
    cfg->SetModelo(TACBrBALModelo(mbToledo));
    cfg->SetPorta(fake.Porta());
    TBalancaACBr *balanca = TBalancaACBr::GetInstance(true);
    balanca->Conectar();
    TfrmEntradaManual *d = Abrir();
    Escolher(132);
    EXPECT_EQ(Texto("EdtQuantidade"), QStringLiteral("0"));
    EXPECT_FALSE(d->lblBalanca->isHidden());
    EXPECT_EQ(d->lblBalanca->text(), QStringLiteral("Sem comunicação com a Balança."));
    // Adding is refused until the scale gives a weight.
    presenter->shown.clear();
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    EXPECT_EQ(Caixas(), QStringList{QStringLiteral("box|Adição manual|A quantidade deve ser MAIOR que zero.")});
    fake.Enviar(BalancaFalsa::Quadro("00800"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Texto("EdtQuantidade") == QLatin1String("0,8"); }));
    EXPECT_TRUE(d->lblBalanca->isHidden());
    presenter->shown.clear();
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    EXPECT_EQ(d->result(), int(QDialog::Accepted)) << Caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(d->Produto()->Quantidade, Currency::fromRaw(8000));
    balanca->Desconectar();
}

} // namespace Teste_UfrmEntradaManual
