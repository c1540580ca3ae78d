// The top-up sale through its screens under offscreen, against the local network peer, the
// private server and a receipt printer on 127.0.0.1: the operators by logo, key and name, the
// plans with their panels and model, the keypad, an online sale pending on the third poll
// ending in one paid receivable, one cash-book row and the receipt with both screens closed, a
// PIN sale never pending leaving the sale screen open, the credit query, a network without an
// answer closing the operator screen, and the menu items of "Recarga".
#include "JanelaPrincipalTeste.h"
#include "TelaRecargaTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "relations/UVendaRecarga.h"
#include "relations/ui/UfrmListaPendentes.h"
#include "relations/ui/UfrmListaProdutos.h"
#include "relations/ui/UfrmOperadoras.h"
#include "relations/ui/UfrmVendaRecarga.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace Teste_UfrmVendaRecarga {

namespace {

using namespace RecargaTeste;

class VendaRecargaTelaTest : public TelaRecargaTeste
{
protected:
    TfrmOperadoras *AbrirOperadoras()
    {
        rede.Responder(1, Produtos());
        MDI.CriaForm<TfrmOperadoras>();
        Processar();
        return Aberta<TfrmOperadoras>();
    }
    // The plan list of CLARO with the plan of that row chosen in the model of that position.
    TfrmVendaRecarga *AbrirVenda(int plano, int modelo)
    {
        TfrmOperadoras *op = AbrirOperadoras();
        EXPECT_TRUE(op) << Mostradas().toStdString();
        if (!op) {
            return nullptr;
        }
        op->imgClaro->click();
        auto *planos = Aberta<TfrmListaProdutos>();
        EXPECT_TRUE(planos);
        if (!planos) {
            return nullptr;
        }
        planos->lbPlanos->setCurrentRow(plano);
        if (modelo >= 0) {
            planos->cbModeloRecarga->setCurrentIndex(modelo);
        }
        planos->btnVender->click();
        auto *venda = Aberta<TfrmVendaRecarga>();
        EXPECT_TRUE(venda) << Mostradas().toStdString();
        if (venda && venda->Venda()) {
            venda->Venda()->Esperar = [this](int ms) { esperas += ms; };
        }
        return venda;
    }
    void Teclar(TfrmVendaRecarga *v, const char *digitos)
    {
        for (const char *d = digitos; *d; ++d) {
            v->btnNum[*d - '0']->click();
        }
    }
    int esperas = 0;
};

// The logos are the pictures the shop put in the program folder's "Imagens", fitted into their
// squares with their proportions; an operator without one shows a grey placeholder with its name.
TEST_F(VendaRecargaTelaTest, LogosInstaladosPelaLojaOuMarcadorCinza)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Imagens")));
    QImage claro(100, 50, QImage::Format_RGB32);
    claro.fill(QColor(0, 0, 255));
    ASSERT_TRUE(claro.save(home.filePath(QStringLiteral("Imagens/operadora_claro.png"))));
    QImage tim(40, 40, QImage::Format_RGB32);
    tim.fill(QColor(0, 160, 0));
    ASSERT_TRUE(tim.save(home.filePath(QStringLiteral("Imagens/operadora_tim.bmp"))));
    // A file that is no picture counts as none.
    QFile vivo(home.filePath(QStringLiteral("Imagens/operadora_vivo.png")));
    ASSERT_TRUE(vivo.open(QIODevice::WriteOnly));
    vivo.write("nada");
    vivo.close();
    const QByteArray antes = qgetenv("KELMORA_HOME");
    qputenv("KELMORA_HOME", home.path().toUtf8());
    TfrmOperadoras *op = AbrirOperadoras();
    if (antes.isEmpty()) {
        qunsetenv("KELMORA_HOME");
    } else {
        qputenv("KELMORA_HOME", antes);
    }
    ASSERT_TRUE(op) << Mostradas().toStdString();

    const auto imagem = [](QToolButton *b) { return b->icon().pixmap(QSize(210, 210)).toImage(); };
    struct Caso
    {
        QToolButton *botao;
        bool instalado;
        QColor centro, faixa; // the middle, and a point 30 pixels from the top in the middle column
    };
    const QColor cinza(0xee, 0xee, 0xee);
    const Caso casos[] = {
        // 100 x 50 fitted to 210 x 105, centred: the band above it stays empty.
        {op->imgClaro, true, QColor(0, 0, 255), QColor(0, 0, 0, 0)},
        {op->imgTim, true, QColor(0, 160, 0), QColor(0, 160, 0)},
        {op->imgOi, false, QColor(), cinza},
        {op->imgVivo, false, QColor(), cinza},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        EXPECT_EQ(c.botao->property("logoInstalado").toBool(), c.instalado);
        EXPECT_EQ(c.botao->size(), QSize(210, 210));
        EXPECT_EQ(c.botao->cursor().shape(), Qt::PointingHandCursor);
        const QImage i = imagem(c.botao);
        ASSERT_EQ(i.size(), QSize(210, 210));
        if (c.centro.isValid()) {
            EXPECT_EQ(i.pixelColor(105, 105), c.centro);
        }
        EXPECT_EQ(i.pixelColor(30, 30).rgba(), c.faixa.rgba());
    }
    EXPECT_EQ(op->imgOi->toolTip(), QStringLiteral("Oi"));
}

TEST_F(VendaRecargaTelaTest, OperadorasPorLogoTeclaENome)
{
    TfrmOperadoras *op = AbrirOperadoras();
    ASSERT_TRUE(op) << Mostradas().toStdString();
    EXPECT_EQ(op->windowTitle(), QStringLiteral("Recarga"));
    ASSERT_EQ(op->lbOperadoras->count(), 2);
    EXPECT_EQ(op->lbOperadoras->item(0)->text(), QStringLiteral("CLARO"));
    EXPECT_EQ(op->lbOperadoras->item(1)->text(), QStringLiteral("TIM Nordeste"));
    EXPECT_EQ(op->imgClaro->size(), QSize(210, 210));
    EXPECT_EQ(op->btnLimiteCredito->toolTip(), QStringLiteral("Consultar Limite de Crédito"));

    // An operator the network does not offer is named as the logo tried it.
    op->imgVivo->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Operadora \"vivo\" indisponível."));
    EXPECT_FALSE(Aberta<TfrmListaProdutos>());

    // TIM is found under its regional name; it has no plans to sell.
    op->imgTim->click();
    auto *planos = Aberta<TfrmListaProdutos>();
    ASSERT_TRUE(planos);
    EXPECT_EQ(planos->windowTitle(), QStringLiteral("Planos por Operadora"));
    EXPECT_EQ(planos->lblOperadora->text(), QStringLiteral("TIM Nordeste"));
    EXPECT_EQ(planos->lbPlanos->count(), 0);
    EXPECT_FALSE(planos->prodSelecionado());
    planos->btnVender->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um plano para vender!"));
    EXPECT_FALSE(Aberta<TfrmVendaRecarga>());

    // The key C on the operator screen opens CLARO in the same plan list.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(op->parentWidget()));
    op->lbOperadoras->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), op->lbOperadoras);
    QTest::keyClick(op->lbOperadoras, Qt::Key_C);
    EXPECT_EQ(planos->lblOperadora->text(), QStringLiteral("CLARO"));
    ASSERT_EQ(planos->lbPlanos->count(), 2);

    // The first plan is selected: fixed price, sold both ways, the model to be chosen.
    EXPECT_EQ(planos->prodSelecionado(), planos->Operadora()->Produtos[0].get());
    EXPECT_EQ(planos->edtValidade->text(), QStringLiteral("30 DIAS"));
    EXPECT_TRUE(planos->pnlValorMinimo->isHidden());
    EXPECT_FALSE(planos->pnlModeloRecarga->isHidden());
    EXPECT_EQ(planos->cbModeloRecarga->currentIndex(), -1);
    planos->btnVender->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Esse plano aceita vendas PIN e ONLINE.\r\nSelecione um dos "
                                                    "dois modelos para essa venda."));
    EXPECT_FALSE(Aberta<TfrmVendaRecarga>());

    // The variable plan shows its limits and goes online.
    planos->lbPlanos->setCurrentRow(1);
    EXPECT_FALSE(planos->pnlValorMinimo->isHidden());
    EXPECT_EQ(planos->edtValorMinimo->text(), QStringLiteral("10"));
    EXPECT_EQ(planos->edtValorMaximo->text(), QStringLiteral("12.5"));
    EXPECT_EQ(planos->edtValorIncremento->text(), QStringLiteral("0.5"));
    EXPECT_EQ(planos->edtValidade->text(), QStringLiteral("15 DIAS"));
    EXPECT_TRUE(planos->pnlModeloRecarga->isHidden());
    EXPECT_EQ(planos->cbModeloRecarga->currentText(), QStringLiteral("ONLINE"));

    // The operators stay loaded once: one product-list exchange.
    EXPECT_EQ(rede.CorposDe(1).size(), 1);
}

TEST_F(VendaRecargaTelaTest, TecladoEValorDoPlano)
{
    TfrmVendaRecarga *v = AbrirVenda(1, -1);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->edtPlano->text(), QStringLiteral("Claro livre"));
    EXPECT_TRUE(v->editValor->isEnabled());
    EXPECT_EQ(v->editValor->text(), QStringLiteral("10,00"));
    EXPECT_EQ(v->edtTelefone->text(), QStringLiteral("(__)_____-____"));
    v->btnApagar->click(); // nothing to erase
    Teclar(v, "119");
    EXPECT_EQ(v->edtTelefone->text(), QStringLiteral("(11)9____-____"));
    Teclar(v, "876543210");
    EXPECT_EQ(v->edtTelefone->text(), QStringLiteral("(11)98765-4321")); // the twelfth is ignored
    v->btnApagar->click();
    EXPECT_EQ(v->edtTelefone->text(), QStringLiteral("(11)98765-432_"));
    // Outside the value, the keys press the keypad; Backspace erases.
    v->btnConfirmar->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), v->btnConfirmar);
    QTest::keyClick(v->btnConfirmar, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(v->Venda()->Telefone(), QStringLiteral("11987654327"));
    QTest::keyClick(v->btnConfirmar, Qt::Key_Backspace);
    EXPECT_EQ(v->Venda()->Telefone(), QStringLiteral("1198765432"));
    // In the value they type the value.
    v->editValor->setFocus();
    v->editValor->selectAll();
    QTest::keyClicks(v->editValor, QStringLiteral("12,6"));
    EXPECT_EQ(v->editValor->text(), QStringLiteral("12,6"));
    EXPECT_EQ(v->Venda()->Telefone(), QStringLiteral("1198765432"));
    // Enter sells: the value is refused before any exchange.
    QTest::keyClick(v->editValor, Qt::Key_Return);
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("Valor para recarga incorreto!\r\nEsse plano só aceita valores entre 10 e 12.5"));
    EXPECT_TRUE(rede.CorposDe(5).isEmpty());
    EXPECT_EQ(Aberta<TfrmVendaRecarga>(), v);
}

TEST_F(VendaRecargaTelaTest, RecargaOnlineDoTecladoAoComprovante)
{
    TfrmVendaRecarga *v = AbrirVenda(0, 0);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->editValor->isEnabled()); // minimum and maximum are one value
    EXPECT_EQ(v->editValor->text(), QStringLiteral("20,00"));
    EXPECT_TRUE(v->btnNum[5]->isVisibleTo(v));
    rede.Responder(5, RecargaTeste::Venda(5, 1, 9001));
    rede.Responder(6, Status(1, 9001, 1));
    rede.Responder(6, Status(1, 9001, 1));
    rede.Responder(6, Status(1, 9001, 2));
    rede.Responder(7, Confirmacao(1, 9001, 0));
    Teclar(v, "11987654321");
    v->btnConfirmar->click();
    Processar();
    EXPECT_EQ(presenter->shown.value(presenter->shown.size() - 2).text,
              QStringLiteral("Valor: R$ 20,00\rNúmero: (11)98765-4321\rConfirma uma recarga?"))
        << Mostradas().toStdString();
    EXPECT_TRUE(Mostrou(QStringLiteral("Venda Confirmada!\r\nAguarde a impressão do comprovante.")));
    EXPECT_EQ(esperas, 3000);
    EXPECT_EQ(rede.CorposDe(6).size(), 3);
    ASSERT_EQ(rede.CorposDe(5).size(), 1);
    EXPECT_TRUE(rede.CorposDe(5)[0].contains("&compra=1&produto=C20&valor=20&ddd=11&fone=987654321&"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, valor, idCaixa, historico FROM contas")),
              QStringList{QStringLiteral("C|P|20.00|2|Venda de recarga: Claro 20 | COD ONLINE: 9001")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor, codContasCaixa FROM livro_caixa")),
              QStringList{QStringLiteral("20.00|1.05")});
    const QByteArray recibo = impressora->Encerrar(1);
    EXPECT_TRUE(recibo.contains("RECARGA ONLINE"));
    EXPECT_TRUE(recibo.contains("Fone:          (11)98765-4321"));
    EXPECT_TRUE(recibo.contains("Operadora:     CLARO"));
    // The sale and the plan list are closed; the operators stay for the next sale.
    EXPECT_FALSE(Aberta<TfrmVendaRecarga>());
    EXPECT_FALSE(Aberta<TfrmListaProdutos>());
    EXPECT_TRUE(Aberta<TfrmOperadoras>());
}

TEST_F(VendaRecargaTelaTest, PinNuncaPendenteDeixaATelaAberta)
{
    TfrmVendaRecarga *v = AbrirVenda(0, 1);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->btnNum[1]->isVisibleTo(v));
    EXPECT_FALSE(v->btnApagar->isVisibleTo(v));
    EXPECT_FALSE(v->edtTelefone->isVisibleTo(v));
    EXPECT_FALSE(v->editValor->isEnabled());
    rede.Responder(3, RecargaTeste::Venda(3, 1, 9001));
    rede.Responder(6, Status(1, 9001, 1));
    // Digits do nothing in a PIN sale.
    v->btnConfirmar->setFocus();
    QTest::keyClick(v->btnConfirmar, Qt::Key_4);
    EXPECT_TRUE(v->Venda()->Telefone().isEmpty());
    v->btnConfirmar->click();
    Processar();
    EXPECT_EQ(presenter->shown.value(presenter->shown.size() - 2).text,
              QStringLiteral("Confirma a venda do PIN Claro 20?"));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro! Não foi possível enviar venda!\r\nCompra: 1"));
    EXPECT_EQ(rede.CorposDe(6).size(), 10);
    EXPECT_TRUE(rede.CorposDe(7).isEmpty());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Aberta<TfrmVendaRecarga>(), v);
    EXPECT_TRUE(Aberta<TfrmListaProdutos>());
    // Esc goes back without selling.
    v->btnConfirmar->setFocus();
    QTest::keyClick(v->btnConfirmar, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(Aberta<TfrmVendaRecarga>());
    EXPECT_TRUE(impressora->Encerrar(0).isEmpty());
}

// The plans and the sale keep the operators' answer when the operator screen closes first.
TEST_F(VendaRecargaTelaTest, PlanosSobrevivemAoFecharAsOperadoras)
{
    TfrmOperadoras *op = AbrirOperadoras();
    ASSERT_TRUE(op);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(op->parentWidget()));
    op->lbOperadoras->setFocus();
    op->lbOperadoras->setCurrentRow(0);
    QTest::keyClick(op->lbOperadoras, Qt::Key_Return);
    auto *planos = Aberta<TfrmListaProdutos>();
    ASSERT_TRUE(planos);
    EXPECT_EQ(planos->lblOperadora->text(), QStringLiteral("CLARO"));
    op->Fechar();
    Processar();
    ASSERT_FALSE(Aberta<TfrmOperadoras>());
    planos->lbPlanos->setCurrentRow(1);
    planos->btnVender->click();
    auto *v = Aberta<TfrmVendaRecarga>();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->edtPlano->text(), QStringLiteral("Claro livre"));
    EXPECT_EQ(v->editValor->text(), QStringLiteral("10,00"));
    // Esc on the plans closes them; the sale screen stays with its plan.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(planos->parentWidget()));
    planos->lbPlanos->setFocus();
    QTest::keyClick(planos->lbPlanos, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(Aberta<TfrmListaProdutos>());
    ASSERT_TRUE(Aberta<TfrmVendaRecarga>());
    EXPECT_EQ(v->Produto->Nome, QStringLiteral("Claro livre"));
}

TEST_F(VendaRecargaTelaTest, LimiteDeCredito)
{
    TfrmOperadoras *op = AbrirOperadoras();
    ASSERT_TRUE(op);
    rede.Responder(9, Cellcard(9, "<limite_credito>1500</limite_credito><limite_disponivel>1234.5"
                                  "</limite_disponivel><antecipado>0</antecipado><valor_aberto>265.5</valor_aberto>"));
    rede.Responder(9, Erro(12, "Loja bloqueada"));
    op->btnLimiteCredito->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Limite: \r\nCrédito:      1.500,00\r\nDisponível:   1.234,50\r\n"
                                                    "Antecipado:   0,00\r\nValor Aberto: 265,50\r\n"));
    op->btnLimiteCredito->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro: Loja bloqueada"));
}

TEST_F(VendaRecargaTelaTest, SemRespostaDaRedeATelaFecha)
{
    // No answer of code 1 at all: the peer answers 404 and the client gives no result.
    MDI.CriaForm<TfrmOperadoras>();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Configure corretamente os dados da operadora."))
        << Mostradas().toStdString();
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Recarga"));
    EXPECT_FALSE(Aberta<TfrmOperadoras>());
}

// Last in the file: the table of screens registers rights that stay for the rest of the program.
TEST_F(VendaRecargaTelaTest, MenuRecargaAbreAsTelas)
{
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    rede.Responder(1, Produtos());
    TMenuItemEx *venda = m.Item(QStringLiteral("Venda1"));
    ASSERT_TRUE(venda);
    ASSERT_TRUE(venda->isEnabled());
    venda->trigger();
    Processar();
    ASSERT_TRUE(Aberta<TfrmOperadoras>()) << Mostradas().toStdString();
    EXPECT_EQ(Aberta<TfrmOperadoras>()->lbOperadoras->count(), 2);
    TMenuItemEx *pendentes = m.Item(QStringLiteral("Pendentes1"));
    ASSERT_TRUE(pendentes);
    ASSERT_TRUE(pendentes->isEnabled());
    pendentes->trigger();
    Processar();
    EXPECT_TRUE(Aberta<TfrmListaPendentes>());
    TfrmPermissoes::SetMenuPrincipal(nullptr);
}

// The operator screen as the main window runs it: opened from its menu item, the list of all
// operators takes the focus whenever the screen comes back to the front (from the plan list, or
// the main window regaining the focus), so that a key typed at once chooses by name.
TEST_F(VendaRecargaTelaTest, TheListTakesTheFocusWhenTheScreenComesBackToTheFront)
{
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    rede.Responder(1, Produtos());
    TJanelaPrincipalTeste principal(*janela, area);
    auto *op = principal.AbrirPeloMenu<TfrmOperadoras>("Venda1", dm->ZConnection);
    ASSERT_TRUE(op) << Mostradas().toStdString();
    EXPECT_EQ(principal.Ativa(), op);
    EXPECT_EQ(QApplication::focusWidget(), op->lbOperadoras);
    // A logo opens the plans in front.
    op->imgClaro->click();
    Processar();
    auto *planos = Aberta<TfrmListaProdutos>();
    ASSERT_TRUE(planos);
    EXPECT_EQ(principal.Ativa(), planos);
    // The operator clicks elsewhere on the operator screen, goes back to the plans, then returns.
    principal.Ativar(op);
    op->btnLimiteCredito->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), op->btnLimiteCredito);
    principal.Ativar(planos);
    principal.Ativar(op);
    EXPECT_EQ(QApplication::focusWidget(), op->lbOperadoras);
    // Away to another program and back.
    op->btnLimiteCredito->setFocus();
    principal.SairEVoltar();
    EXPECT_EQ(QApplication::focusWidget(), op->lbOperadoras);
    EXPECT_EQ(rede.CorposDe(1).size(), 1) << "the operators are loaded once";
}

} // namespace

} // namespace Teste_UfrmVendaRecarga
