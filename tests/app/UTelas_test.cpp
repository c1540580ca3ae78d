// The table of screens on a plain host window with the real user control: the items of the
// screens that exist are bound and open them, the others stay disabled even for a master, the
// users screen is the "Acesso" item's and its rights editor lists every item that carries a right.
#include "../shell/ui/MenuPrincipalTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"
#include "taxfiles/ui/UfrmSped.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace Teste_UTelas {

namespace {

class UTelasTest : public MenuPrincipalTeste
{
protected:
    void SetUp() override
    {
        MenuPrincipalTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        RegistrarTelas(*m);
        window.show();
    }

    void TearDown() override
    {
        MenuPrincipalTeste::TearDown();
        TfrmPermissoes::SetMenuPrincipal(nullptr);
    }
};

TEST_F(UTelasTest, OnlyTheItemsOfScreensThatExistAreEnabledEvenForAMaster)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    struct Case
    {
        const char *item;
        bool ligado;
    };
    const Case cases[] = {
        {"Acesso1", true},
        {"TrocarSenha1", true},
        {"LoginLogout1", true},
        {"Backup1", true},
        {"Restore1", true},
        {"Sobre1", true},
        {"TokenCliente1", true},
        {"NovaEmpresa1", true},
        {"Fechar1", true},
        {"Pessoas1", true},
        {"Produtos1", true},
        {"GrupodeProdutos1", true},
        {"PesquisadeProdutos1", true},
        {"SetoresporOperador1", true},
        {"Marcas1", true},
        {"TiposdePG1", true},
        {"Categorias1", true},
        {"Classificacoes1", true},
        {"Pets1", true},
        {"Aniversariantes1", true},
        {"Agenda1", true},
        {"HistoricodosPets1", true},
        {"NaturezadeOperacao1", true},
        {"AIDFs1", true},
        {"TransmitirVFPe1", true},
        {"LocaisdeEstocagem1", true},
        {"Ajuste1", true},
        {"PerdaseDanos1", true},
        {"ContasaPagar1", true},
        {"ContasaReceber1", true},
        {"AReceber1", true},
        {"Pagas1", true},
        {"Cheques1", true},
        {"Cheques2", true},
        {"PosicaodosCheques1", true},
        {"DescriminacaodeHonorarios1", true},
        {"AReceberCobranca1", true},
        {"FinaldoContrato1", true},
        {"LivroCaixa1", true},
        {"MultiplosRecebimentos1", true},
        {"FluxodoCaixa1", true},
        {"Valoresporformadepagamento1", true},
        {"PosicaodascontasdoCaixa1", true},
        {"ComparativoentreContas1", true},
        {"ComparativoentreRecebidoePago1", true},
        {"DRE1", true},
        {"DRG1", true},
        {"Configuracoes1", true},
        {"ConfiguracoesLivres1", true},
        {"Gertec1", true},
        {"Etiquetas1", true},
        {"Geracaodearquivos1", true},
        {"PlanodeVendas1", true},
        {"Pedidos1", true},
        {"VendaDireta1", true},
        // The top-up sale and the pending top-ups.
        {"Venda1", true},
        {"Pendentes1", true},
        // The clinic menu holds the schedule and the service tickets.
        {"RAPs1", true},
        // The exam catalogue and the laboratory batches.
        {"Exames1", true},
        {"Lotes1", true},
        {"mnuClinica", true},
        {"EntradadeServicos1", true},
        {"SaidadeServicos1", true},
        {"ArquivosdeServicos1", true},
        {"Consultas1", true},
        // The management reports of stock and sales.
        {"Estoque1", true},
        {"Inventario1", true},
        {"GanhoporVenda1", true},
        {"Bonificacao1", true},
        {"DetalhesdaVenda1", true},
        {"ClienteporClassificacao1", true},
        {"VendasporProduto1", true},
        {"ProdutosVendidosporDia1", true},
        {"Servicosemitidosnodia1", true},
        {"DetalhesdaConta1", true},
        {"EFDSINTEGRA1", true},
        // The session report and the POS terminals, both in the menu.
        {"FechamentodoCaixa1", true},
        {"MaquinetasPOS1", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.ligado, m->Item(QString::fromLatin1(c.item))->isEnabled()) << c.item;
    }
}

TEST_F(UTelasTest, TheBoundItemsOpenTheirScreensOnce)
{
    REQUIRE_TEST_DB();
    Admin();
    int logouts = 0;
    m->LoginLogout = [&] { ++logouts; };
    m->Atualizar();
    for (const char *item : {"Acesso1", "TrocarSenha1", "Restore1", "Acesso1"}) {
        m->Item(QString::fromLatin1(item))->trigger();
    }
    EXPECT_EQ(QStringList({"TfrmUsuarios", "TfrmTrocaSenha", "TfrmRestore"}), Abertas());
    EXPECT_EQ(QStringLiteral("TfrmUsuarios"), area->activeSubWindow()->widget()->objectName());
    m->Item(QStringLiteral("LoginLogout1"))->trigger();
    EXPECT_EQ(1, logouts);

    QString titulo;
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(nullptr, dlg);
        titulo = dlg->findChild<QLabel *>(QStringLiteral("lblProduto"))->text();
        dlg->close();
    });
    m->Item(QStringLiteral("Sobre1"))->trigger();
    EXPECT_EQ(QStringLiteral("Kelmora"), titulo);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(UTelasTest, TheTaxFilesItemOpensItsScreenWithoutPrinterAndFuelData)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    m->Item(QStringLiteral("EFDSINTEGRA1"))->trigger();
    TfrmSped *tela = nullptr;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (auto *t = qobject_cast<TfrmSped *>(sub->widget())) {
            tela = t;
        }
    }
    ASSERT_NE(nullptr, tela);
    EXPECT_EQ(QStringLiteral("SPED"), tela->windowTitle());
    EXPECT_FALSE(tela->GravarDadosECF);
    EXPECT_FALSE(tela->GravarDadosLMC);
    tela->close();
}

TEST_F(UTelasTest, TheCashBookItemOpensTheCashBookOnce)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    for (int i = 0; i < 2; ++i) {
        m->Item(QStringLiteral("LivroCaixa1"))->trigger();
    }
    EXPECT_EQ(QStringList({"TlstLivroCaixa"}), Abertas());
    EXPECT_EQ(QStringLiteral("Livro Caixa"), area->activeSubWindow()->widget()->windowTitle());
}

TEST_F(UTelasTest, TheReceiptAndStatementItemsOpenTheirScreensOnce)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    const QList<QPair<const char *, QString>> itens = {
        {"MultiplosRecebimentos1", QStringLiteral("Multiplos Recebimentos")},
        {"FluxodoCaixa1", QStringLiteral("Fluxo de Caixa")},
        {"ComparativoentreContas1", QStringLiteral("Comparativo entre Contas")},
        {"ComparativoentreRecebidoePago1", QStringLiteral("Comparativo entre Recebido e Pago")},
        {"DRE1", QStringLiteral("Demonstrativo de Resultados do Exercício")},
        {"DRG1", QStringLiteral("Demonstrativo de Resultados Gerencial")},
        {"Valoresporformadepagamento1", QStringLiteral("Valor por forma de pagamento")},
        {"PosicaodascontasdoCaixa1", QStringLiteral("Relatório do Plano de Contas do Caixa")},
    };
    for (const auto &item : itens) {
        for (int i = 0; i < 2; ++i) {
            m->Item(QString::fromLatin1(item.first))->trigger();
        }
        EXPECT_EQ(item.second, area->activeSubWindow()->widget()->windowTitle()) << item.first;
    }
    EXPECT_EQ(QStringList({"TfrmCreditoDebito", "TfrmFluxoCaixa", "TfrmComparativoContas",
                           "TfrmComparativoRecebidoPago", "TfrmDRE", "TfrmDRG", "TrptValorPorTipoPg",
                           "TrptPlanoContasCaixa"}),
              Abertas());
}

TEST_F(UTelasTest, TheAccessItemIsTheRightToAdministerAndTheEditorListsEveryItemWithARight)
{
    REQUIRE_TEST_DB();
    Admin();
    const int id = Operador(QStringLiteral("BETO"), QStringLiteral("Beto#Senha-62"));
    ASSERT_FALSE(uc->GravarDireitos(id, {QStringLiteral("Acesso1"), QStringLiteral("APagar1")}, {}).HasError);
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("BETO"), QStringLiteral("Beto#Senha-62")));
    m->Atualizar();
    EXPECT_TRUE(m->Item(QStringLiteral("Acesso1"))->isEnabled());
    EXPECT_TRUE(uc->PodeAdministrar());

    const QList<TItemMenuDireito> itens = TfrmPermissoes::ItensDoMenu(*menu);
    int folhas = 0;
    for (const TMenuItemEx *item : m->Itens()) {
        folhas += item->Items().isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(folhas, itens.size());
    bool achou = false;
    for (const TItemMenuDireito &i : itens) {
        if (i.chave == QStringLiteral("APagar1")) {
            achou = true;
            EXPECT_EQ(QStringLiteral("Financeiro"), i.menu);
            EXPECT_EQ(QStringLiteral("Relatórios > A Pagar"), i.caption);
        }
    }
    EXPECT_TRUE(achou);
}

// An operator with three rights is refused every other screen of the table through every door the
// program has: the menu's own call (what the pending-process reminder and the table's hooks run),
// its items and keys (disabled, they do nothing), the category buttons (none but his), and the
// screen opened from another screen, in every opening mode.
TEST_F(UTelasTest, AnOperatorWithoutTheRightIsRefusedEveryScreenThroughEveryDoor)
{
    REQUIRE_TEST_DB();
    Admin();
    const int id = Operador(QStringLiteral("BETO"), QStringLiteral("Beto#Senha-62"));
    const QSet<QString> seus{QStringLiteral("FluxodoCaixa1"), QStringLiteral("Aniversariantes1"),
                             QStringLiteral("TrocarSenha1")};
    ASSERT_FALSE(uc->GravarDireitos(id, seus, {}).HasError);
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("BETO"), QStringLiteral("Beto#Senha-62")));
    m->Atualizar();
    int logouts = 0;
    m->LoginLogout = [&] { ++logouts; };

    int recusados = 0;
    for (const TMenuItemEx *item : m->Itens()) {
        const QString nome = item->objectName();
        if (!item->Items().isEmpty() || m->Permitido(nome)) {
            continue;
        }
        SCOPED_TRACE(nome.toStdString());
        EXPECT_FALSE(item->isEnabled());
        presenter->shown.clear();
        m->Executar(nome);
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
        EXPECT_TRUE(Abertas().isEmpty());
        const QString classe = m->ClasseDaTela(nome);
        if (!classe.isEmpty()) {
            for (const char *modo : {"D", "C"}) {
                TipoContaAtual = QString::fromLatin1(modo);
                TipoMovimentoAtual = QString::fromLatin1(modo[0] == 'D' ? "E" : "S");
                ServicoSaida = modo[0] == 'D';
                for (bool baixadas : {false, true}) {
                    ContasBaixadasAtual = baixadas;
                    presenter->shown.clear();
                    MDI.CriaForm(classe, [] {
                        ADD_FAILURE() << "built";
                        return new QWidget;
                    });
                    EXPECT_EQ(nullptr, MDI.FormCriado());
                    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
                    EXPECT_TRUE(Abertas().isEmpty());
                }
            }
        }
        ++recusados;
    }
    EXPECT_GT(recusados, 150);
    EXPECT_EQ(0, logouts);

    // The keys of the menu: F8, F11 and F12 open nothing.
    window.activateWindow();
    presenter->shown.clear();
    for (Qt::Key k : {Qt::Key_F8, Qt::Key_F11, Qt::Key_F12}) {
        QTest::keyClick(&window, k);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Abertas().isEmpty());
    EXPECT_TRUE(presenter->shown.isEmpty());
    // The category buttons: only his own.
    for (QToolButton *b : botoes->findChildren<QToolButton *>()) {
        if (b->objectName().startsWith(QStringLiteral("btn"))) {
            EXPECT_TRUE(seus.contains(b->objectName().mid(3))) << b->objectName().toStdString();
        }
    }
    // His own open.
    m->Executar(QStringLiteral("Aniversariantes1"));
    EXPECT_EQ(1, Abertas().size());
}

// The sale screens' rights groups reach the rights editor from the table of screens: the item
// editor's under "Vendas", the close-sale dialog's under "Finalizar Venda Balcão".
TEST_F(UTelasTest, TheRightsEditorListsTheSaleGroups)
{
    REQUIRE_TEST_DB();
    Admin();
    const int id = Operador(QStringLiteral("CAIXA"), QStringLiteral("Caixa#Senha-71"));
    TfrmPermissoes w(uc.get(), id);
    w.show();
    const struct
    {
        const char *chave;
        const char *grupo;
    } casos[] = {
        {"fchVendas.BtnOk", "Vendas"},
        {"fmdVendas.BtnAdd", "Vendas"},
        {"lstVendas.btnReabrir", "Vendas"},
        {"frmFinalizaVendaBalcao.btnVendedor", "Finalizar Venda Balcão"},
    };
    for (const auto &c : casos) {
        QTreeWidgetItem *item = w.Item(QString::fromLatin1(c.chave));
        ASSERT_NE(nullptr, item) << c.chave;
        ASSERT_NE(nullptr, item->parent()) << c.chave;
        EXPECT_EQ(QString::fromUtf8(c.grupo), item->parent()->text(0)) << c.chave;
        EXPECT_EQ(Qt::Unchecked, item->checkState(0)) << c.chave;
    }
}

} // namespace

// The "Gertec" item's writer is the price-check terminal file's: it joins the folder the menu
// gives (without its final separator) and reports a folder that does not exist.
TEST_F(UTelasTest, TheGertecItemWritesThePriceCheckFile)
{
    REQUIRE_TEST_DB();
    ASSERT_TRUE(bool(m->GravarTerminalGertec));
    const QString pasta = QStringLiteral("/nonexistent/ServUni2/BD");
    const TReturnBoolean r = m->GravarTerminalGertec(*conexao, pasta);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("pasta não encontrada.\r") + pasta, r.Mensage);
}

} // namespace Teste_UTelas
