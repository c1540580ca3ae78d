// The counter-sale window under offscreen on the program's start (the real migration, the data
// module and the register controller): opened from the main menu under the three coupon-kind
// settings with F8 and F11 borrowed and given back; a closed register and one opened by another
// operator blocking entry; an internal code held for its quantity; the stock refusal; the item
// cancel with an item not found and a cancelled row; the price-table menu; the customer fields;
// Esc on a sale with items; the close and the cancels; and the cash and card menus: their
// visibility and keys, the register's opening and closing, the supply and expense dialogs with
// their receipts at a listening printer, the withdrawal and report under the supervisor's
// password, the coupon reprint and the card client's calls.
#include <QTemporaryDir>
#include <QTimer>

#include "../../devices/DispositivosFalsos.h"
#include "../../devices/SatTeste.h"
#include "../../fiscal/PkiTeste.h"
#include "../../fiscal/SefazTeste.h"
#include "../../stock/EstoqueTeste.h"
#include "../../taxfiles/EFDTeste.h"
#include "../../taxfiles/VerificarEFD.h"
#include "../PeerUniNFeTeste.h"
#include "../TefVendaTeste.h"
#include "ConexaoTeste.h"
#include "ProgramaCaixaTeste.h"
#include "app/UTelas.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/Dto.SAT.h"
#include "devices/UMiniImpressora.h"
#include "devices/ui/UfrmBatimentoCaixa.h"
#include "devices/ui/UfrmSangria.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/UDANFE.h"
#include "fiscal/UEmissaoNota.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "fiscal/ui/UfrmEmglobamento.h"
#include "registries/uDtoPessoa.h"
#include "sales/CaixaBalcao.h"
#include "sales/EmissaoNFCe.h"
#include "sales/LancamentoItem.h"
#include "sales/UBalanca.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmLancaDespesa.h"
#include "sales/ui/UfrmPGTef.h"
#include "sales/ui/UfrmSuprimento.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "sales/ui/ufrmCancelamentoCFe.h"
#include "sales/ui/ufrmReimprimirCFe.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"
#include "stock/uEstoque.h"
#include "taxfiles/UEFD.h"

#include "ImpressaoQt.h"
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <functional>

namespace Teste_UfrmVendaBalcao {

struct SufixoVendaBalcao
{
    static constexpr const char *Nome = "_vbal";
};

class VendaBalcaoTest : public TProgramaCaixaFixture<SufixoVendaBalcao>
{
protected:
    static void SetUpTestSuite()
    {
        TProgramaCaixaFixture::SetUpTestSuite();
        if (!TestDb::Available() || !StartupOk) {
            return;
        }
        for (const char *sql : {
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante, "
                 "comissaoVenda) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N', 0)",
                 "INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
                 "valVenda, valCompra) VALUES (789, 10, 1, 'RACAO 789', 'UN', '', 'A', 'T', 4, 2), "
                 "(120, 10, 1, 'SHAMPOO', 'UN', '7891234567895', 'A', 'T', 1234.5, 9)",
                 "UPDATE produtos_estoque SET estoque = 2 WHERE idProduto = 120",
                 "UPDATE produtos_estoque SET estoque = 100 WHERE idProduto = 789",
                 "INSERT INTO tabela_precos (idTabelaPreco, status, nome, descricao, comissaoVenda) VALUES "
                 "(1, 'A', 'ATACADO', 'PRECO ATACADO', 0)",
                 "REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO')",
                 "REPLACE INTO cidades (codCidade, cidade, uf) VALUES ('3550308', 'SAO PAULO', 'SP'), "
                 "('3509502', 'CAMPINAS', 'SP'), ('2304400', 'FORTALEZA', 'CE')",
                 "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, cpfCnpj, codCidade, bairro, logradouro, "
                 "numero) VALUES (50, 'ANA CLIENTE', 'S', '12345678909', '3509502', 'CENTRO', 'RUA A', '10'), "
                 "(51, 'FORNECEDOR X', 'N', '', NULL, '', '', '')",
                 "REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (1, 'Maria', 'maria'), "
                 "(2, 'Joao', 'joao')",
                 "REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                 "('01', 'DINHEIRO', 'N', 0, 1), ('02', 'CREDITO', 'N', 0, 3)",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
                 "valVenda, valCompra, tipoProd) VALUES (300, 10, 1, 'CONSULTA CLINICA', 'UN', '', 'A', 'T', 80, 0, 3)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    static void Config(const Cfg::TConfigEntry &chave, bool valor) { SetCfgBool(*dm->ZConnection, chave, valor, true); }
    static void Config(const Cfg::TConfigEntry &chave, const char *valor)
    {
        SetCfgCode(*dm->ZConnection, chave, QString::fromLatin1(valor), true);
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk);
        presenter = &ScriptedPresenter::Install();
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("1");
        Empresa.UF = QStringLiteral("SP");
        Exec(QStringLiteral("DELETE FROM entrada_operadores"));
        Config(Cfg::InfoGeral_ControleDoCaixa, false);
        Config(Cfg::InfoGeral_BloquearEstoqueNegativo, true);
        Config(Cfg::InfoGeral_idEstoquePadraoVenda, "1");
        Config(Cfg::InfoGeral_idPrecoPadraoVenda, "0");
        Config(Cfg::NFCe_ativado, false);
        TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(0);
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        auto *barra = new TMainMenuEx(janela.get());
        janela->setMenuBar(barra);
        auto *botoes = new TCategoryButtonsEx(janela.get());
        menu = std::make_unique<TMenuPrincipal>(janela.get(), barra, botoes);
        menu->Conexao = dm->ZConnection;
        menu->Direitos = [](const QString &) { return true; };
        menu->Montar();
        RegistrarTelas(*menu);
        menu->AplicarDireitos();
        SetEstoqueDialogos(std::make_unique<EstoqueTeste::DialogosRoteiro>());
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
    }
    void TearDown() override
    {
        if (!TestDb::Available() || !janela) {
            return;
        }
        TfrmVendaBalcao::ExecutarBusca = nullptr;
        TfrmVendaBalcao::ExecutarFechamento = nullptr;
        TfrmVendaBalcao::ExecutarCancelamento = nullptr;
        TfrmVendaBalcao::ObterEmissorNFCe = nullptr;
        TfrmVendaBalcao::ObterSat = nullptr;
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        menu.reset();
        janela.reset();
        TfrmPermissoes::SetMenuPrincipal(nullptr);
        SetEstoqueDialogos(nullptr);
        TEstoque::DeleteInstance();
        TBalancaACBr::DeleteInstance();
        dm->ZConnection->Rollback();
        IdOperadorLogado.clear();
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfrmVendaBalcao *Abrir()
    {
        TMenuItemEx *item = menu->Item(QStringLiteral("VendaBalcao1"));
        EXPECT_NE(item, nullptr);
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) {
            return nullptr;
        }
        item->trigger();
        Processar();
        auto *f = qobject_cast<TfrmVendaBalcao *>(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")));
        EXPECT_NE(f, nullptr) << presenter->lastText().toStdString();
        return f;
    }
    // Typed into the code field (or another) and entered.
    static void Entrar(QLineEdit *campo, const QString &texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    static int Sessao(int operador)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                                 "dtHrEntrada) VALUES (getId('entrada_operadores'), 1, ?, NOW())"));
        q.addBindValue(operador);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
        return 0;
    }
    QStringList Textos() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.text;
        }
        return r;
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    std::unique_ptr<TMenuPrincipal> menu;
};

TEST_F(VendaBalcaoTest, OpensFromTheMenuUnderTheCouponKinds)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int equipamento;
        bool nfce;
        const char *uf;
        TTipoEmissaoDocumento tipo;
        bool mfe;
    };
    const Case cases[] = {
        {0, false, "SP", TTipoEmissaoDocumento::dNaoFiscal, false}, {1, false, "SP", TTipoEmissaoDocumento::CFe, false},
        {1, false, "ce", TTipoEmissaoDocumento::CFe, true},         {2, false, "SP", TTipoEmissaoDocumento::CFe, true},
        {2, true, "SP", TTipoEmissaoDocumento::NFCe, true},         {0, true, "SP", TTipoEmissaoDocumento::NFCe, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.equipamento * 10 + c.nfce);
        TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(c.equipamento);
        Config(Cfg::NFCe_ativado, c.nfce);
        Empresa.UF = QString::fromLatin1(c.uf);
        TfrmVendaBalcao *f = Abrir();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Venda Balcão"));
        EXPECT_EQ(f->TipoEmissao, c.tipo);
        EXPECT_EQ(f->bMFE, c.mfe);
        ASSERT_NE(f->Venda(), nullptr);
        EXPECT_EQ(f->Venda()->TipoVenda, TModoVenda::VendaBalcao);
        for (const char *nome : {"edtNome", "edtCpfCnpj", "edtCidade", "edtUF", "EdtBairro", "edtLogradouro",
                                 "edtNumero", "edtLancamento", "edtQtde"}) {
            EXPECT_NE(f->findChild<QLineEdit *>(QString::fromLatin1(nome)), nullptr) << nome;
        }
        for (const char *nome :
             {"btnFinalizar", "BtnCacelaItem", "BtnCancel", "btnClientes", "btnProdutos", "btnVendas", "btnTabPreco",
              "btnFuncoesADM", "btnTEF", "btnGravar", "btnSair", "btnCidade"}) {
            EXPECT_NE(f->findChild<QPushButton *>(QString::fromLatin1(nome)), nullptr) << nome;
        }
        for (const char *nome : {"lbValorUn", "lbTotalItem", "lbProduto", "lblAviso", "LabelSubTotal",
                                 "LabelTaxaServico", "labelPgtoAntecipado", "LabelTotal"}) {
            EXPECT_NE(f->findChild<QLabel *>(QString::fromLatin1(nome)), nullptr) << nome;
        }
        EXPECT_FALSE(f->btnTEF->isVisibleTo(f)) << "no TEF client";
        EXPECT_TRUE(f->btnVendas->isVisibleTo(f));
        // The register control is off: no register was opened, so none is said to be.
        EXPECT_EQ(f->lblAviso->text(), QString());
        EXPECT_TRUE(f->edtNome->isReadOnly()) << "customer fields locked";
        // The menu's F8 and F11 belong to the window while it is open.
        EXPECT_TRUE(menu->Item(QStringLiteral("CriacaoRapidadeProcessos1"))->shortcut().isEmpty());
        EXPECT_TRUE(menu->Item(QStringLiteral("ContasaReceber1"))->shortcut().isEmpty());
        // Without items, Esc closes at once.
        QTest::keyClick(f->edtLancamento, Qt::Key_Escape);
        Processar();
        EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")));
        EXPECT_EQ(menu->Item(QStringLiteral("CriacaoRapidadeProcessos1"))->shortcut(), QKeySequence(Qt::Key_F8));
        EXPECT_EQ(menu->Item(QStringLiteral("ContasaReceber1"))->shortcut(), QKeySequence(Qt::Key_F11));
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    }
}

TEST_F(VendaBalcaoTest, ARegisterNotOpenForTheOperatorBlocksEntry)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    struct Case
    {
        int operador; // who opened the register; 0 nobody
        const char *mensagem;
    };
    const Case cases[] = {
        {0, "O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa."},
        {2, "O Caixa \"1 - CAIXA BALCAO\" está aberto para operador \""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operador);
        Exec(QStringLiteral("DELETE FROM entrada_operadores"));
        if (c.operador) {
            Sessao(c.operador);
        }
        TfrmVendaBalcao *f = Abrir();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA FECHADO"));
        presenter->shown.clear();
        Entrar(f->edtLancamento, QStringLiteral("3*789"));
        EXPECT_TRUE(presenter->lastText().startsWith(QString::fromUtf8(c.mensagem)))
            << presenter->lastText().toStdString();
        EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
        EXPECT_FALSE(f->bVendaAberta);
        f->Fechar();
        Processar();
    }
    // Open for this operator: an internal code waits for its quantity, then goes in.
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Sessao(1);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA ABERTO"));
    Entrar(f->edtLancamento, QStringLiteral("789"));
    ASSERT_NE(f->Produto(), nullptr);
    EXPECT_EQ(f->edtLancamento->text(), QStringLiteral("789"));
    EXPECT_EQ(f->edtQtde->text(), QStringLiteral("1"));
    EXPECT_EQ(f->lbProduto->text(), QStringLiteral("RACAO 789"));
    EXPECT_EQ(f->lbValorUn->text(), QStringLiteral("4,00"));
    EXPECT_TRUE(f->edtQtde->hasFocus());
    Entrar(f->edtQtde, QStringLiteral("2,5"));
    EXPECT_EQ(f->Produto(), nullptr);
    ASSERT_EQ(f->ItensVenda()->rowCount(), 1);
    EXPECT_EQ(f->ItensVenda()->index(0, TItensVendaModel::colQtde).data().toString(), QStringLiteral("2,500"));
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("10,00"));
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("VENDA"));
    EXPECT_TRUE(f->bVendaAberta);
    EXPECT_FALSE(f->edtNome->isReadOnly()) << "customer fields open with the sale";
    EXPECT_TRUE(f->edtLancamento->hasFocus());
    EXPECT_TRUE(f->edtLancamento->text().isEmpty());
}

TEST_F(VendaBalcaoTest, StockRefusalCancelItemAndEscWithItems)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    // Shampoo has 2 in stock.
    Entrar(f->edtLancamento, QStringLiteral("3*120"));
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Só existem 2,000 unidades disponíveis.")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    presenter->shown.clear();
    // The code field drops what it does not take and shows capitals.
    f->edtLancamento->setFocus();
    QTest::keyClicks(f->edtLancamento, QStringLiteral("1-x.*a"));
    EXPECT_EQ(f->edtLancamento->text(), QStringLiteral("1*A"));
    // A GTIN goes in at once; two shampoos at 1.234,50.
    Entrar(f->edtLancamento, QStringLiteral("2*7891234567895"));
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    ASSERT_EQ(f->ItensVenda()->rowCount(), 2);
    EXPECT_EQ(f->LabelSubTotal->text(), QStringLiteral("2.477,00"));
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("2.477,00"));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();

    // F7: no discount password set, so nothing is asked; item 5 is not there, item 1 is.
    presenter->inputs = {QStringLiteral("x"), QStringLiteral("5")};
    QTest::keyClick(f->edtLancamento, Qt::Key_F7);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O item 005 não foi encontrado"));
    EXPECT_EQ(presenter->shown.value(0).text, QStringLiteral("Digite o numero do Item"));
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Cancelar Item"));
    presenter->inputs = {QStringLiteral("1")};
    Entrar(f->edtLancamento, QStringLiteral("I"));
    EXPECT_TRUE(f->ItensVenda()->index(0, TItensVendaModel::colCancelado).data().toBool());
    EXPECT_EQ(f->ItensVenda()->rowCount(), 2);
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("8,00"));

    // The command letters act only as the whole text: "A1" is a code, not found.
    presenter->shown.clear();
    Entrar(f->edtLancamento, QStringLiteral("A1"));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 2);

    // Esc on a sale with items: No keeps it, Yes clears the unstored sale and closes.
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    QTest::keyClick(f->edtLancamento, Qt::Key_Escape);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja Cancelar a Operação"));
    ASSERT_TRUE(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")));
    presenter->answers = {MsgResult::Yes};
    QTest::keyClick(f->edtLancamento, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")));
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "nothing of the sale was stored";
}

// A command of the code field that fails runs once: told once, under the window's caption and
// with its message alone, the screen and handler in the error log, and nothing of a second run
// (an empty code field opens the manual entry) ever seen; then the window goes on selling, is
// left for another window and brought back, and closes.
TEST_F(VendaBalcaoTest, AFailingCommandRunsOnceAndIsToldUnderTheWindowsCaption)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    // Any dialog that opens is noted and closed.
    QStringList dialogos;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogos << d->objectName();
            d->reject();
        }
    });
    vigia.start();
    struct Case
    {
        const char *texto;
        const char *mensagem;
    };
    const Case cases[] = {
        {"0*789", "Quantidade inválida."},
        {"*789", "'' não é um valor monetário válido"},
        {"A/789", "'A' não é um valor monetário válido"},
        {"2*789/ABC", "Valor inválido."},
    };
    // Sixteen bad entries, each told once.
    for (int vez = 0; vez < 4; ++vez) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.texto);
            presenter->shown.clear();
            Entrar(f->edtLancamento, QString::fromUtf8(c.texto));
            Processar();
            ASSERT_EQ(1, presenter->shown.size()) << Textos().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown[0].text);
            EXPECT_EQ(QStringLiteral("Venda Balcão"), presenter->shown[0].caption);
            EXPECT_EQ(int(MsgFlags::Error), int(presenter->shown[0].flags));
        }
    }
    vigia.stop();
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    QFile log(ErrorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registro = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(registro.contains(QStringLiteral("TfrmVendaBalcao.FormKeyDown: Quantidade inválida.")))
        << registro.toStdString();

    // The window goes on: a good entry, another window in front and back, and the close.
    presenter->shown.clear();
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
    auto *outra = area->addSubWindow(new QWidget);
    outra->show();
    area->setActiveSubWindow(outra);
    Processar();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f->parentWidget()));
    Processar();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    presenter->answers = {MsgResult::Yes};
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")));
    outra->close();
}

TEST_F(VendaBalcaoTest, PriceTablesPanelsAndCustomerFields)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_idPrecoPadraoVenda, "T");
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    QStringList entradas;
    for (QAction *a : f->pTabelaPreco->actions()) {
        entradas << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    }
    EXPECT_EQ(entradas,
              (QStringList{QStringLiteral("Padrão [0]"), QStringLiteral("ATACADO [1]"), QStringLiteral("Todos [T]*")}));
    EXPECT_EQ(f->TabelaPrecoSelecionada(-2), -2);
    f->pTabelaPreco->actions().at(1)->trigger();
    EXPECT_EQ(f->TabelaPrecoSelecionada(-2), 1);

    // The gradient's rows: blue (12279812) to dark blue (6562560) over 10 rows.
    struct Linha
    {
        int i;
        int r, g, b;
    };
    const Linha linhas[] = {{0, 4, 96, 187}, {1, 4, 90, 179}, {5, 2, 66, 144}, {9, 1, 42, 109}, {10, 0, 35, 100}};
    for (const Linha &l : linhas) {
        EXPECT_EQ(TPanelVenda::CorLinha(12279812, 6562560, l.i, 10), QColor(l.r, l.g, l.b)) << l.i;
    }

    // The CPF/CNPJ field takes digits, the comma and the letters of an alphanumeric CNPJ.
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    ASSERT_FALSE(f->edtCpfCnpj->isReadOnly());
    f->edtCpfCnpj->setFocus();
    QTest::keyClicks(f->edtCpfCnpj, QStringLiteral("12.ab/C3-4"));
    EXPECT_EQ(f->edtCpfCnpj->text(), QStringLiteral("12ABC34"));

    // Mode 2 hides the price tables.
    f->Fechar();
    Processar();
    Config(Cfg::InfoGeral_ModoVenda, "2");
    f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->btnTabPreco->isVisibleTo(f));
    Config(Cfg::InfoGeral_ModoVenda, "0");
}

TEST_F(VendaBalcaoTest, CustomerAndCitySearches)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->pnlSubTotal->isVisibleTo(f));
    QStringList titulos;
    QString busca;
    TfrmVendaBalcao::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulos << d.windowTitle();
        d.edtConsulta->setText(busca);
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    // Only registered customers are listed: the supplier is not found.
    busca = QStringLiteral("FORNECEDOR");
    Entrar(f->edtLancamento, QStringLiteral("E"));
    EXPECT_EQ(f->Venda()->GetDados()->Cliente ? f->Venda()->GetDados()->Cliente->Idpessoa() : 0, 0);
    busca = QStringLiteral("ANA");
    QTest::keyClick(f->edtLancamento, Qt::Key_F5);
    EXPECT_EQ(titulos,
              (QStringList{QStringLiteral("Lista auxiliar de Cliente"), QStringLiteral("Lista auxiliar de Cliente")}));
    ASSERT_TRUE(f->Venda()->GetDados()->Cliente);
    EXPECT_EQ(f->Venda()->GetDados()->Cliente->Idpessoa(), 50);
    EXPECT_EQ(f->edtNome->text(), QStringLiteral("ANA CLIENTE"));
    EXPECT_EQ(f->edtCpfCnpj->text(), QStringLiteral("12345678909"));
    EXPECT_EQ(f->edtCidade->text(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(f->edtUF->text(), QStringLiteral("SP"));
    EXPECT_EQ(f->EdtBairro->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(f->edtNumero->text(), QStringLiteral("10"));
    EXPECT_TRUE(f->edtNome->isReadOnly()) << "a registered customer locks the fields";
    // With a registered customer the first item leaves them locked.
    Entrar(f->edtLancamento, QStringLiteral("1*789"));
    EXPECT_TRUE(f->bVendaAberta);
    EXPECT_TRUE(f->edtNome->isReadOnly());
    EXPECT_FALSE(f->btnCidade->isEnabled());

    // The city search lists the company's state only.
    f->NovaVenda();
    Entrar(f->edtLancamento, QStringLiteral("1*789"));
    ASSERT_TRUE(f->btnCidade->isEnabled());
    titulos.clear();
    busca = QStringLiteral("FORTALEZA");
    QTest::mouseClick(f->btnCidade, Qt::LeftButton);
    EXPECT_TRUE(f->edtCidade->text().isEmpty());
    busca = QStringLiteral("CAMPINAS");
    QTest::mouseClick(f->btnCidade, Qt::LeftButton);
    EXPECT_EQ(titulos.value(0), QStringLiteral("Lista auxiliar de Cidades"));
    EXPECT_EQ(f->edtCidade->text(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(f->edtUF->text(), QStringLiteral("SP"));
    ASSERT_TRUE(f->Venda()->GetDados()->Cliente);
    EXPECT_EQ(f->Venda()->GetDados()->Cliente->Codcidade, QStringLiteral("3509502"));
    EXPECT_TRUE(f->EdtBairro->hasFocus());
}

namespace {

// A port of this machine nobody listens on: taken from the system, then closed again.
int UfrmVendaBalcaoTeste_PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 1;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0) {
        porta = ntohs(a.sin_port);
    }
    if (s >= 0) {
        ::close(s);
    }
    return porta;
}

// The text of a PDF as a reader sees it.
QString UfrmVendaBalcaoTeste_TextoPDF(const QByteArray &pdf)
{
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("danfe.pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return {};
    }
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QVariant UfrmVendaBalcaoTeste_Valor(const QString &sql)
{
    QSqlQuery q(TProgramaCaixaFixture<SufixoVendaBalcao>::dm->ZConnection->Db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

class FechamentoVendaBalcaoTest : public VendaBalcaoTest
{
protected:
    void SetUp() override
    {
        VendaBalcaoTest::SetUp();
        for (const char *t : {"livro_caixa", "contas", "itens", "movimentacao", "itens_vendas", "vendas"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = 100000"));
        Exec(QStringLiteral("UPDATE produtos SET cstIPI = '99', codCFOP = '5102', cstICMS = '102', cstPIS = '49', "
                            "cstCOFINS = '49', ncm = '23091000' WHERE cstIPI IS NULL"));
        Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                            "('1.01', 'VENDAS', 'L', 'C'), ('1.02', 'ESTORNOS', 'L', 'D')"));
        Config(Cfg::InfoGeral_codContasCaixaVenda, "1.01");
        Config(Cfg::InfoGeral_codContaCaixaEstorno, "1.02");
        // The close-sale dialog pays the total in cash, as its first box offers.
        TfrmVendaBalcao::ExecutarFechamento = [this](TfrmFinalizaVendaBalcao &d) {
            ++fechamentos;
            d.show();
            d.BtnPagarClick();
            return d.result();
        };
    }
    void TearDown() override
    {
        // A test's own card client moves the settings file: the suite's comes back.
        if (home) {
            qputenv("KELMORA_HOME", home->path().toUtf8());
            SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
            TConfigIni::DeleteInstance();
            // The SAT settings read the settings file through TConfigIni: they go with it.
            TConfigSATBlo::DeleteInstance();
        }
        VendaBalcaoTest::TearDown();
    }
    static int Contar(const char *sql) { return UfrmVendaBalcaoTeste_Valor(QString::fromUtf8(sql)).toInt(); }
    // A SAT workstation whose XML folder holds the authorised CF-e of `chave`, issued in January
    // 2024; the file's path.
    static QString CFeAutorizado(const QTemporaryDir &xml, const QString &chave)
    {
        TConfigSATBlo *sat = TConfigSATBlo::GetInstance(dm->ZConnection);
        sat->Sat()->SetEquipamentoSAT(1);
        sat->Sat()->SetDiretorioXML(xml.path());
        EXPECT_TRUE(QDir().mkpath(xml.filePath(QStringLiteral("CF-e/Aut/202401"))));
        QFile arquivo(xml.filePath(QStringLiteral("CF-e/Aut/202401/") + chave + QStringLiteral("-cfe.xml")));
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("<CFe/>");
        return arquivo.fileName();
    }
    int fechamentos = 0;
};

TEST_F(FechamentoVendaBalcaoTest, ANonFiscalSaleIsStoredFinishedWithItsDocuments)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    Entrar(f->edtLancamento, QStringLiteral("7891234567895"));
    Entrar(f->edtLancamento, QStringLiteral("3*789"));
    ASSERT_EQ(f->ItensVenda()->rowCount(), 2);
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("1.246,50"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::No}; // "Deseja pagar?", "Deseja Imprimir o comprovante?"
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F6);
    EXPECT_EQ(fechamentos, 1);
    EXPECT_TRUE(Textos().contains(QStringLiteral("Deseja Imprimir o comprovante?")))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F' AND tipo = 'NOR'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM itens_vendas"), 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM movimentacao WHERE stMov = 'E'"), 1);
    EXPECT_GE(Contar("SELECT COUNT(*) FROM contas"), 1);
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CAST(vTotal AS CHAR) FROM vendas")).toString(),
              QStringLiteral("1246.500"));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0) << "the window is ready for the next sale";
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(f->bVendaAberta);
}

// Before the dialog the close asks for the payment types and for the operator's seller: a shop
// without payment types is told so and keeps the sale; the seller of the operator's sector goes on
// the sale.
TEST_F(FechamentoVendaBalcaoTest, TheOperatorsSellerGoesOnTheSaleAndPaymentTypesAreRequired)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tpVendedor) VALUES (84, 'VENDEDORA LIA', 'S')"));
    Exec(QStringLiteral("INSERT IGNORE INTO setores (idSetor, nome) VALUES (93, 'VENDAS')"));
    Exec(QStringLiteral("REPLACE INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (1, 93, 84)"));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    struct Case
    {
        bool tiposPg;
        int fechamentos;
        int vendas;
        QStringList mensagens; // the first shown, when any
    };
    const Case cases[] = {
        {false, 0, 0, {QStringLiteral("Cadastre os tipos de Pgto. antes de finalizar a venda.")}},
        {true, 1, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tiposPg);
        if (!c.tiposPg) {
            Exec(QStringLiteral("DELETE FROM tipo_pg"));
        } else {
            Exec(QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                                "('01', 'DINHEIRO', 'N', 0, 1), ('02', 'CREDITO', 'N', 0, 3)"));
        }
        if (f->ItensVenda()->rowCount() == 0) {
            Entrar(f->edtLancamento, QStringLiteral("2*789"));
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes, MsgResult::No};
        fechamentos = 0;
        f->edtLancamento->setFocus();
        QTest::keyClick(f->edtLancamento, Qt::Key_F6);
        EXPECT_EQ(fechamentos, c.fechamentos);
        if (!c.mensagens.isEmpty()) {
            EXPECT_EQ(Textos(), c.mensagens);
            EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
        }
        EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), c.vendas)
            << Textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE idVendedor = 84"), 1);
    Exec(QStringLiteral("DELETE FROM setores_por_operador WHERE idOperador = 1 AND idSetor = 93"));
}

TEST_F(FechamentoVendaBalcaoTest, RefusalsBeforeTheDialogKeepTheSale)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    struct Case
    {
        const char *nome, *cpf;
        const char *mensagem;
    };
    const Case cases[] = {
        {"JOSE", "1234567890", "CPF/CNPJ Inválido."},
        {"JOSE", "12ABC34501DE36", "CPF/CNPJ Inválido."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cpf);
        f->edtNome->setText(QString::fromLatin1(c.nome));
        f->edtCpfCnpj->setText(QString::fromLatin1(c.cpf));
        presenter->shown.clear();
        f->edtLancamento->setFocus();
        QTest::keyClick(f->edtLancamento, Qt::Key_F6);
        EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(fechamentos, 0);
        EXPECT_TRUE(f->edtCpfCnpj->hasFocus());
        EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
    }
    // A CF-e workstation refuses 10.000,00 whatever the customer.
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(1);
    f->edtNome->clear();
    f->edtCpfCnpj->clear();
    Entrar(f->edtLancamento, QStringLiteral("2498*789"));
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("10.000,00"));
    presenter->shown.clear();
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F6);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("A Secretária  da Fazenda")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(fechamentos, 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas"), 0);
}

TEST_F(FechamentoVendaBalcaoTest, ParkedSaleReopensFromTheOpenSalesAndClosesAsNormal)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    // A zero total is not parked and nothing is asked.
    presenter->shown.clear();
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F11);
    EXPECT_TRUE(presenter->shown.isEmpty());
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    Entrar(f->edtLancamento, QStringLiteral("3*789"));
    ASSERT_EQ(f->ItensVenda()->rowCount(), 2);
    f->edtNome->setText(QStringLiteral("CLIENTE DE BALCAO"));
    presenter->answers = {MsgResult::Yes};
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F11);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja gravar a venda?"));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE tipo = 'ESP' AND status = 'A'"), 1);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    EXPECT_TRUE(f->edtNome->text().isEmpty());
    // The second item is cancelled in the stored sale: it stays in the sale, without a row.
    Exec(QStringLiteral("UPDATE itens_vendas SET cancelado = 'S' WHERE idItem = 2"));

    QStringList titulos;
    TfrmVendaBalcao::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulos << d.windowTitle();
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F4);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de Vendas")});
    ASSERT_EQ(f->ItensVenda()->rowCount(), 1);
    EXPECT_EQ(f->ItensVenda()->index(0, TItensVendaModel::colItem).data().toString(), QStringLiteral("001"));
    EXPECT_EQ(f->Venda()->GetDados()->Itens.Count(), 2);
    EXPECT_EQ(f->edtNome->text(), QStringLiteral("CLIENTE DE BALCAO"));
    EXPECT_EQ(f->LabelTotal->text(), QStringLiteral("8,00"));
    EXPECT_TRUE(f->bVendaAberta);
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F6);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE tipo = 'NOR' AND status = 'F'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas"), 1);
}

TEST_F(FechamentoVendaBalcaoTest, APetSaleWithAPendingConsultationIsNotOpened)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, razaoSocial) VALUES (900, 'PET', 'A', 'REX')"));
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, status) VALUES "
                        "(900, 1, 300, 'CONSULTA CLINICA', 1, 80, 1)"));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    TfrmVendaBalcao::ExecutarBusca = [](TlstAuxiliar &d) {
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    presenter->shown.clear();
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F4);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O item CONSULTA CLINICA não foi concluído."));
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Lista auxiliar de Vendas"));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    // Concluded, it opens.
    Exec(QStringLiteral("UPDATE itens_vendas SET status = 2"));
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F4);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
}

TEST_F(FechamentoVendaBalcaoTest, CancellingOnAnEmptyWindowAndTheReasonsLength)
{
    REQUIRE_TEST_DB();
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    presenter->shown.clear();
    // "Can Venda" is an extra right the test operator lacks: F8 does nothing, the handler is run.
    EXPECT_FALSE(f->BtnCancel->isEnabled());
    presenter->answers = {MsgResult::Yes};
    f->BtnCancelClick();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Deseja cancelar venda anteriores?")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    f->Fechar();
    Processar();

    // NFC-e: the coupon chosen, a 14-character reason asked again, then the emitter is wanted.
    Config(Cfg::NFCe_ativado, true);
    f = Abrir();
    ASSERT_NE(f, nullptr);
    int listas = 0;
    TfrmVendaBalcao::ExecutarCancelamento = [&](TfrmCancelamentoCFe &d) {
        ++listas;
        EXPECT_EQ(d.TipoEmissao, TTipoEmissaoDocumento::NFCe);
        d.Chave = QStringLiteral("35240112345678000195650010000000011000000011");
        d.Data = QStringLiteral("202401");
        return int(QDialog::Accepted);
    };
    TfrmVendaBalcao::ObterEmissorNFCe = [](TConexao &) -> TEmissorNFe * { return nullptr; };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    presenter->inputs = {QStringLiteral(" 12345678901234 "), QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    f->BtnCancelClick();
    EXPECT_EQ(listas, 1);
    EXPECT_EQ(Textos(), (QStringList{QStringLiteral("Deseja cancelar venda anteriores?"),
                                     QStringLiteral("Informe o motivo do cancelamento."),
                                     QStringLiteral("Informe o motivo do cancelamento."),
                                     QStringLiteral("O emissor de NFC-e não está configurado.")}));
    Config(Cfg::NFCe_ativado, false);
}

TEST_F(FechamentoVendaBalcaoTest, CashAndCardPrintTheReceiptAndConfirmTheCard)
{
    REQUIRE_TEST_DB();
    TefVendaTeste tef;
    TefAtual = tef.dpos.get();
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impEpsonPOS));
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    TConfigIni::GetInstance()->SetImpComprovante(true);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->btnTEF->isVisibleTo(f));
    Entrar(f->edtLancamento, QStringLiteral("7891234567895"));
    Entrar(f->edtLancamento, QStringLiteral("3*789"));
    TfrmVendaBalcao::ExecutarFechamento = [this](TfrmFinalizaVendaBalcao &d) {
        ++fechamentos;
        d.ExecutarTEF = [](TfrmPGTef &t) {
            t.show();
            t.Timer1Timer();
            return t.result();
        };
        d.show();
        d.edtValRec[0]->setText(QStringLiteral("1146,50"));
        d.edtValRec[1]->setText(QStringLiteral("100,00"));
        d.Fechamento().ValRec[0] = QStringLiteral("1146,50");
        d.Fechamento().ValRec[1] = QStringLiteral("100,00");
        d.Fechamento().bValRec1Informado = true;
        d.Fechamento().AtualizaTotais(TFinalizaVenda::cxValRec1 + 1);
        d.BtnPagarClick();
        return d.result();
    };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F6);
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM movimentacao WHERE stMov = 'E'"), 1);
    EXPECT_GE(Contar("SELECT COUNT(*) FROM contas"), 2);
    EXPECT_GE(Contar("SELECT COUNT(*) FROM livro_caixa"), 1);
    EXPECT_EQ(tef.Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size(), 1);
    EXPECT_EQ(tef.Chamadas(QStringLiteral("ConfirmaCartaoCredito")).size(), 1);
    // Confirmed and ended; the reset then leaves no pending file behind.
    EXPECT_TRUE(tef.dpos->GetTransacoesEfetuadas().IsEmpty());
    const QByteArray bytes = rede.Encerrar(2);
    EXPECT_TRUE(bytes.contains("SHAMPOO")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("RACAO 789"));
    EXPECT_TRUE(bytes.contains("1246,50") || bytes.contains("1.246,50"));
    EXPECT_TRUE(bytes.contains("CARTAO ****1234")) << "the card slip";
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    f->Fechar();
    Processar();
    TefAtual = nullptr;
}

namespace {

// A SAT driver that issues a coupon of a fixed key for each sale sent, or refuses, and records
// what it is asked.
class UfrmVendaBalcaoTeste_Sat : public SatTeste
{
public:
    explicit UfrmVendaBalcaoTeste_Sat(TCriacao c) : SatTeste(c) {}
    static ISat Obter() { return ObterInstancia<UfrmVendaBalcaoTeste_Sat>(); }
    static inline QStringList Registro;
    static inline bool Recusar = false;
    // Issues the coupon but its answer never arrives; the session look-up then reports it.
    static inline bool Silenciar = false;
    static inline int SessaoEmitida = 0;
    static inline const char *Chave = "CFe35240114200166000166590000000010000012345";

    static void Emitir(TSATDto *v)
    {
        v->Chave = QString::fromLatin1(Chave);
        v->NumCFe = 123;
        v->NumSerie = 900001;
    }
    bool EnviarVenda(TSATDto *v) override
    {
        Registro << QStringLiteral("EnviarVenda");
        if (Recusar) {
            return false;
        }
        if (Silenciar) {
            SessaoEmitida = v->NumeroSessao;
            return false;
        }
        Emitir(v);
        return true;
    }
    int ConsultarVendaDaSessao(int numero, TSATDto *v) override
    {
        Registro << QStringLiteral("ConsultarVendaDaSessao");
        if (numero > 0 && numero == SessaoEmitida) {
            Emitir(v);
            return 6000;
        }
        return 6010;
    }
    std::unique_ptr<TResposta> GetResposta() override
    {
        if (Silenciar) {
            return std::make_unique<TResposta>(0, QString(), 0, 0, QStringLiteral("Sem resposta do SAT/MFe."), 0,
                                               QString(), QStringList(), QString(), QString());
        }
        return std::make_unique<TResposta>(0, QString(), 6010, 0, QStringLiteral("Erro de rejeição"), 0, QString(),
                                           QStringList(), QString(), QString());
    }
    void ImprimirCFe(const QString &n) override { Registro << QStringLiteral("ImprimirCFe:") + n; }
    void ImprimirCFeCancelado(const QString &n) override { Registro << QStringLiteral("ImprimirCFeCancelado:") + n; }
    bool Cancelar(const QString &n) override { return Registro << QStringLiteral("Cancelar:") + n, true; }
};

} // namespace

TEST_F(FechamentoVendaBalcaoTest, ACFeIsIssuedOnceAndItsKeyFinishesTheSale)
{
    REQUIRE_TEST_DB();
    UfrmVendaBalcaoTeste_Sat::Registro.clear();
    UfrmVendaBalcaoTeste_Sat::Recusar = true;
    TfrmVendaBalcao::ObterSat = [] { return UfrmVendaBalcaoTeste_Sat::Obter(); };
    Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'CFe'"));
    Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('CFe', '1', 'SAT', 999999)"));
    // The movement refuses a product without its IPI code; the CF-e data does not need it.
    Exec(QStringLiteral("UPDATE produtos SET cstIPI = NULL WHERE idProduto = 789"));
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(1);
    TConfigIni::GetInstance()->SetImpComprovante(true);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::CFe);
    Entrar(f->edtLancamento, QStringLiteral("3*789"));
    const auto fechar = [&] {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        f->FinalizarVenda();
    };
    // The device refuses: its code and message; the sale stays stored open and in the window.
    fechar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro ao Emitir CFe\r6010 - Erro de rejeição"));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'A'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
    const qint64 idVenda = UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT idVenda FROM vendas")).toLongLong();
    // Issued, but the sale cannot be finished: nothing of that finish is kept.
    UfrmVendaBalcaoTeste_Sat::Recusar = false;
    fechar();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'A'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM movimentacao"), 0);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Informe o CST IPI")))
        << Textos().join(QLatin1Char('|')).toStdString();
    // The coupon went with the stored sale before the finish was tried.
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CONCAT(chaveCFe, ' ', numCFe, ' ', serieCFe) FROM "
                                                        "vendas WHERE status = 'A'"))
                  .toString(),
              QString::fromLatin1(UfrmVendaBalcaoTeste_Sat::Chave) + QStringLiteral(" 123 900001"));
    // The window goes (as after a restart); a new one over the stored sale finishes it with the
    // coupon already issued, never issued twice.
    f->NovaVenda();
    f->Fechar();
    Processar();
    ASSERT_EQ(MDI.FindForm(QStringLiteral("TfrmVendaBalcao")), nullptr);
    Exec(QStringLiteral("UPDATE produtos SET cstIPI = '99' WHERE idProduto = 789"));
    f = Abrir();
    ASSERT_NE(f, nullptr);
    f->AbrirVenda(idVenda, false, false);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);
    fechar();
    // The refused session freed the sale: the device was not asked about it again.
    EXPECT_EQ(
        UfrmVendaBalcaoTeste_Sat::Registro,
        (QStringList{QStringLiteral("EnviarVenda"), QStringLiteral("EnviarVenda"), QStringLiteral("ImprimirCFe:")}));
    // One sale throughout: the retries updated the stored row.
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(idVenda, status)) FROM vendas"))
                  .toString(),
              QString::number(idVenda) + QStringLiteral("F"));
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CONCAT(tpNota, ' ', numNF, ' ', chaveNFe) FROM "
                                                        "movimentacao WHERE stMov = 'E'"))
                  .toString(),
              QStringLiteral("CFe 123 ") + QString::fromLatin1(UfrmVendaBalcaoTeste_Sat::Chave));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    f->Fechar();
    Processar();
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(0);
    TConfigIni::GetInstance()->SetImpComprovante(false);
}

// The SAT issues the coupon but its answer never arrives: the session went with the sale before
// the call, so the next close asks the SAT by it and finishes the sale with the coupon issued,
// never sending the sale a second time.
TEST_F(FechamentoVendaBalcaoTest, ACFeWhoseAnswerWasLostIsFoundByItsSession)
{
    REQUIRE_TEST_DB();
    UfrmVendaBalcaoTeste_Sat::Registro.clear();
    UfrmVendaBalcaoTeste_Sat::Recusar = false;
    UfrmVendaBalcaoTeste_Sat::Silenciar = true;
    TfrmVendaBalcao::ObterSat = [] { return UfrmVendaBalcaoTeste_Sat::Obter(); };
    Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'CFe'"));
    Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('CFe', '1', 'SAT', 999999)"));
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(1);
    TConfigIni::GetInstance()->SetImpComprovante(true);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::CFe);
    Entrar(f->edtLancamento, QStringLiteral("3*789"));
    const auto fechar = [&] {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        f->FinalizarVenda();
    };
    fechar();
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Erro ao Emitir CFe")))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'A'"), 1);
    ASSERT_GT(UfrmVendaBalcaoTeste_Sat::SessaoEmitida, 0);
    EXPECT_EQ(Contar("SELECT sessaoCFe FROM vendas WHERE status = 'A'"), UfrmVendaBalcaoTeste_Sat::SessaoEmitida)
        << "the session was committed with the sale";
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);

    fechar();
    EXPECT_EQ(UfrmVendaBalcaoTeste_Sat::Registro,
              (QStringList{QStringLiteral("EnviarVenda"), QStringLiteral("ConsultarVendaDaSessao"),
                           QStringLiteral("ImprimirCFe:")}))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 1);
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tpNota, ' ', numNF, ' ', "
                                                        "chaveNFe)) FROM movimentacao WHERE stMov = 'E'"))
                  .toString(),
              QStringLiteral("CFe 123 ") + QString::fromLatin1(UfrmVendaBalcaoTeste_Sat::Chave));
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    UfrmVendaBalcaoTeste_Sat::Silenciar = false;
    UfrmVendaBalcaoTeste_Sat::SessaoEmitida = 0;
    f->Fechar();
    Processar();
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(0);
    TConfigIni::GetInstance()->SetImpComprovante(false);
}

TEST_F(FechamentoVendaBalcaoTest, ACFeCancelledByTheDeviceIsCompletedByARetry)
{
    REQUIRE_TEST_DB();
    UfrmVendaBalcaoTeste_Sat::Registro.clear();
    TfrmVendaBalcao::ObterSat = [] { return UfrmVendaBalcaoTeste_Sat::Obter(); };
    TConfigSATBlo *sat = TConfigSATBlo::GetInstance(dm->ZConnection);
    QTemporaryDir xml;
    const QString chave = QStringLiteral("35240114200166000166590000000010000012345678");
    const QString arquivo = CFeAutorizado(xml, chave);
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, vTotal) VALUES (77, 'NOR', 'F', 8)"));
    Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, tpNota, dtMovimentacao, dtEmissao, "
                        "hrEmissao, numNF, chaveNFe) VALUES (70, 77, 'E', 'CFe', '2024-01-31', '2024-01-31', "
                        "'23:50:00', 123, '%1')")
             .arg(chave));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::CFe);
    TfrmVendaBalcao::ExecutarCancelamento = [&](TfrmCancelamentoCFe &d) {
        d.Chave = chave;
        d.Data = QStringLiteral("202401");
        return int(QDialog::Accepted);
    };
    // The device accepts, then the accounts step fails (no operator logged in): the database
    // steps go back, the operator is told, and nothing says the cancellation failed.
    IdOperadorLogado.clear();
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    f->BtnCancelClick();
    EXPECT_EQ(UfrmVendaBalcaoTeste_Sat::Registro, QStringList{QStringLiteral("Cancelar:") + arquivo});
    EXPECT_TRUE(
        presenter->lastText().startsWith(QStringLiteral("O cancelamento foi aceito, mas não pôde ser registrado")))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CONCAT(m.stMov, v.status) FROM movimentacao m "
                                                        "JOIN vendas v ON v.idVenda = m.idVenda"))
                  .toString(),
              QStringLiteral("EF"));
    // The retry completes the database steps without cancelling at the device again.
    IdOperadorLogado = QStringLiteral("1");
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    f->BtnCancelClick();
    EXPECT_EQ(UfrmVendaBalcaoTeste_Sat::Registro,
              (QStringList{QStringLiteral("Cancelar:") + arquivo, QStringLiteral("ImprimirCFeCancelado:")}))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Textos().contains(QStringLiteral("CFe cancelado com sucesso, deseja imprimir o cancelamento?")));
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CONCAT(m.stMov, v.status) FROM movimentacao m "
                                                        "JOIN vendas v ON v.idVenda = m.idVenda"))
                  .toString(),
              QStringLiteral("CC"));
    // A key that is no key never becomes a path.
    TfrmVendaBalcao::ExecutarCancelamento = [](TfrmCancelamentoCFe &d) {
        d.Chave = QStringLiteral("../../../../etc/passwd");
        d.Data = QStringLiteral("202401");
        return int(QDialog::Accepted);
    };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    f->BtnCancelClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Chave do CFe inválida."));
    sat->Sat()->SetEquipamentoSAT(0);
}

TEST_F(FechamentoVendaBalcaoTest, AnNFCeWorkstationNotPrintingFinishesTheSaleAsNonFiscal)
{
    REQUIRE_TEST_DB();
    Config(Cfg::NFCe_ativado, true);
    int emissores = 0;
    TfrmVendaBalcao::ObterEmissorNFCe = [&](TConexao &) -> TEmissorNFe * {
        ++emissores;
        return nullptr;
    };
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe);
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::No}; // "Deseja pagar?", "Deseja Imprimir o comprovante?"
    f->FinalizarVenda();
    EXPECT_EQ(emissores, 0) << "no emitter is wanted for a non-fiscal coupon";
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM movimentacao WHERE stMov = 'E' AND tpNota <> 'NFCe'"), 1);
    EXPECT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe) << "the next sale is an NFC-e again";
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    Config(Cfg::NFCe_ativado, false);
}

// A shop that turned NFC-e on and set nothing else: F12 tells everything still missing in one
// message, before any emitter is wanted, and the sale stays on the screen unstored; once all is
// set the close goes on to the emitter.
TEST_F(FechamentoVendaBalcaoTest, AFirstNFCeListsEverythingStillMissingInOneMessage)
{
    REQUIRE_TEST_DB();
    const TEmpresa empresa = Empresa;
    Empresa.Ambiente = 0;
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'NFe' AND chave = 'EmissorNFe'"));
    Exec(QStringLiteral("UPDATE produtos SET codCfop = NULL WHERE idProduto = 789"));
    Config(Cfg::NFCe_natOp, "0");
    Config(Cfg::NFCe_ativado, true);
    int emissores = 0;
    TfrmVendaBalcao::ObterEmissorNFCe = [&](TConexao &) -> TEmissorNFe * {
        ++emissores;
        return nullptr;
    };
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe);
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // "Deseja pagar?", "Deseja Imprimir o comprovante?"
    f->FinalizarVenda();
    const QStringList falta = Textos().filter(QStringLiteral("Para emitir a NFC-e ainda é preciso:"));
    ASSERT_EQ(falta.size(), 1) << Textos().join(QLatin1Char('|')).toStdString();
    for (const char *item : {"escolher o emissor da NFC-e", "escolher o ambiente", "natureza de operação",
                             "CFOP da NFC-e no cadastro do produto: 789"}) {
        EXPECT_TRUE(falta.first().contains(QString::fromUtf8(item))) << item << ": " << falta.first().toStdString();
    }
    EXPECT_EQ(emissores, 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 0);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 1);

    // Everything set (the outside program chosen, its folders, the schemas that come with the
    // program): the close goes on to the emitter.
    Empresa.Ambiente = 2;
    SetCfgInt(*dm->ZConnection, Cfg::NFe_EmissorNFe, 1, true);
    QTemporaryDir pastas;
    ASSERT_TRUE(pastas.isValid());
    PeerUniNFeTeste::PrepararPastas(Empresa, pastas.path());
    SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, QStringLiteral(KELMORA_SCHEMAS_NFE_DIR), true);
    Exec(QStringLiteral("UPDATE produtos SET codCfop = '5102' WHERE idProduto = 789"));
    Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                        "(1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"));
    Config(Cfg::NFCe_natOp, "1");
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    f->FinalizarVenda();
    EXPECT_TRUE(Textos().filter(QStringLiteral("Para emitir a NFC-e")).isEmpty())
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(emissores, 1);
    SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, QString(), true);
    Empresa = empresa;
    Config(Cfg::NFCe_ativado, false);
}

// The NFC-e through the window with the folder-exchange emitter and the outside program played by
// the test: a refusal offers the cancel and Yes cancels the sale; a send without an answer is
// asked by key at once, never sent again, and leaves the sale finished with its note pending.
TEST_F(FechamentoVendaBalcaoTest, AnNFCeRefusedIsOfferedForCancellingAndASilentOneIsQueriedByKey)
{
    REQUIRE_TEST_DB();
    const TEmpresa empresa = Empresa;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    PeerUniNFeTeste::PrepararEmpresa(pasta.path());
    PeerUniNFeTeste peer;
    TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
    espera.Dormir = [&peer](int) { peer.Passo(); };
    espera.Agora = [] { return QDateTime::currentDateTime(); };
    SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas(), true);
    Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'NFCe'"));
    Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('NFCe', '1', 'NFCE', 999999)"));
    Exec(QStringLiteral("INSERT IGNORE INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, pMunicipal) "
                        "VALUES ('23091000', 'RACAO', 20, 10, 5, 0)"));
    Exec(QStringLiteral("UPDATE produtos SET ncm = '23091000' WHERE idProduto = 789"));
    Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                        "(1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"));
    Config(Cfg::NFCe_natOp, "1");
    Config(Cfg::NFCe_ativado, true);
    // The shop chose the outside program (the counter asks for a choice, not the default).
    SetCfgInt(*dm->ZConnection, Cfg::NFe_EmissorNFe, 1, true);
    TfrmVendaBalcao::ObterEmissorNFCe = [](TConexao &c) -> TEmissorNFe * {
        return TEmissorUniNFe::GetInstance(toNFCe, c, toEmissao);
    };
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe);
    const auto fechar = [&](PeerUniNFeTeste::TModo modo) {
        peer.modo = modo;
        peer.recebidos.clear();
        Entrar(f->edtLancamento, QStringLiteral("2*789"));
        EXPECT_EQ(f->ItensVenda()->rowCount(), 1) << Textos().join(QLatin1Char('|')).toStdString();
        presenter->shown.clear();
        // "Deseja pagar?", "Deseja Imprimir o comprovante?", then the cancel question when asked.
        presenter->answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
        f->FinalizarVenda();
    };

    fechar(PeerUniNFeTeste::TModo::Recusar);
    EXPECT_EQ(peer.recebidos, QStringList{QStringLiteral("-nfe.xml")}) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Textos().filter(QStringLiteral("Deseja cancelar a operação?")).size() == 1 &&
                Textos().filter(QStringLiteral("Falha no Schema XML")).size() >= 1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 0) << "cancelled: no sale stays finished";
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'C'"), 1);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);

    // The same window takes the next sale.
    Processar();
    fechar(PeerUniNFeTeste::TModo::Silencio);
    EXPECT_EQ(peer.recebidos, (QStringList{QStringLiteral("-nfe.xml"), QStringLiteral("-ped-sit.xml")}))
        << "queried by key, not sent again";
    EXPECT_TRUE(Textos().filter(QStringLiteral("Deseja cancelar a operação?")).isEmpty())
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(presenter->lastText().endsWith(QStringLiteral("para emitir o NFCe pendente.")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM movimentacao WHERE tpNota = 'NFCe' AND stMov = 'E'"), 0)
        << "the note is pending: the movement waits for it";
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);

    f->Fechar();
    Processar();
    espera.Dormir = nullptr;
    espera.Agora = nullptr;
    TEmissorNFe::DeleteInstance();
    Config(Cfg::NFCe_ativado, false);
    Config(Cfg::NFCe_natOp, "0");
    Empresa = empresa;
}

// The counter with the program's own emitter against the scripted authority; its address table
// written reachable or with a closed port of this machine in place of the authority's.
class NFCePropriaTest : public FechamentoVendaBalcaoTest
{
protected:
    void SetUp() override
    {
        FechamentoVendaBalcaoTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        empresa = Empresa;
        ASSERT_TRUE(pasta.isValid());
        PeerUniNFeTeste::PrepararEmpresa(pasta.path());
        Empresa.CSC = QStringLiteral("CSC-DE-TESTE-0123456789");
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        QDir().mkpath(pasta.filePath(QStringLiteral("Enviadas")));
        QDir().mkpath(pasta.filePath(QStringLiteral("Retorno")));
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        enderecos = pasta.filePath(QStringLiteral("EnderecosNFe.txt"));
        GravarTabela(false);
        SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas(), true);
        SetCfgInt(*dm->ZConnection, Cfg::NFe_EmissorNFe, 0, true);
        SetCfgInt(*dm->ZConnection, Cfg::NFe_TipoCertificado, 0, true);
        SetCfgText(*dm->ZConnection, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1.pfx")), true);
        SetCfgText(*dm->ZConnection, Cfg::NFe_SenhaCertificado, PkiTeste::Senha(), true);
        SetCfgText(*dm->ZConnection, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")), true);
        SetCfgText(*dm->ZConnection, Cfg::NFe_ArquivoEnderecos, enderecos, true);
        SetCfgInt(*dm->ZConnection, Cfg::NFe_TimeOut, 800, true);
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        TEmissorACBrNFe::SetDormir([](int) {});
        Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'NFCe'"));
        Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('NFCe', '1', 'NFCE', 999999)"));
        Exec(QStringLiteral("INSERT IGNORE INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, "
                            "pMunicipal) VALUES ('23091000', 'RACAO', 20, 10, 5, 0)"));
        Exec(QStringLiteral("UPDATE produtos SET ncm = '23091000' WHERE idProduto = 789"));
        Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) "
                            "VALUES (1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"));
        // A sale's CFOP that moves the stock.
        Exec(QStringLiteral("INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, "
                            "'VENDA', 0)"));
        Config(Cfg::NFCe_natOp, "1");
        Config(Cfg::NFCe_ativado, true);
        TfrmVendaBalcao::ObterEmissorNFCe = [](TConexao &c) -> TEmissorNFe * {
            return TEmissorNFeFactory::GetEmissorNFe(toNFCe, c, toEmissao);
        };
    }
    void TearDown() override
    {
        if (sefaz) {
            TEmissorACBrNFe::SetDormir({});
            TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
            TEmissorNFe::DeleteInstance();
            SetCfgInt(*dm->ZConnection, Cfg::NFe_EmissorNFe, 1, true);
            Config(Cfg::NFCe_ativado, false);
            Config(Cfg::NFCe_natOp, "0");
            Config(Cfg::InfoGeral_tpEmissao, "1");
            Empresa = empresa;
        }
        FechamentoVendaBalcaoTest::TearDown();
    }
    // The authority's addresses: its own, or a closed port of this machine.
    void GravarTabela(bool alcancavel)
    {
        QByteArray t = sefaz->TabelaEnderecos();
        if (!alcancavel) {
            t.replace(QByteArray("https://127.0.0.1:") + QByteArray::number(sefaz->servidor.Porta),
                      QByteArray("https://127.0.0.1:") + QByteArray::number(UfrmVendaBalcaoTeste_PortaFechada()));
        }
        QFile f(enderecos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(t);
    }

    TEmpresa empresa;
    QTemporaryDir pasta;
    std::unique_ptr<SefazTeste::Sefaz> sefaz;
    QString enderecos;
};

// An NFC-e sale at the counter, the program's own emitter and the authority out of reach (its
// address a closed port of this machine): one Portuguese sentence says the note did not go and
// where the sale waits; the sale stays stored with its note pending, the stock unmoved and no
// mark of a send; finished later with the authority answering, the note is authorised once,
// without a query first, and the stock moves once.
TEST_F(NFCePropriaTest, AnNFCeThatCannotReachTheAuthorityLeavesAPendingSaleFinishedOnceLater)
{
    REQUIRE_TEST_DB();
    const int estoqueAntes = Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789");
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe);
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    ASSERT_EQ(f->ItensVenda()->rowCount(), 1) << Textos().join(QLatin1Char('|')).toStdString();
    presenter->shown.clear();
    // "Deseja pagar?", "Deseja Imprimir o comprovante?"; the off-line contingency refused.
    presenter->answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::No};
    f->FinalizarVenda();

    // The movement of this sale (a case before may have left notes of its own).
    const qint64 idMov = UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao WHERE "
                                                                   "tpNota = 'NFCe'"))
                             .toLongLong();
    ASSERT_GT(idMov, 0);
    const auto daVenda = [idMov](const char *sql) {
        return Contar(QString::fromUtf8(sql).arg(idMov).toUtf8().constData());
    };
    const QStringList textos = Textos();
    EXPECT_TRUE(textos.filter(QStringLiteral("Deseja cancelar a operação?")).isEmpty())
        << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(textos.filter(QStringLiteral("Deseja emitir a NFC-e em contingência off-line?")).size(), 1)
        << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.filter(QStringLiteral("antes")).isEmpty()) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.filter(QStringLiteral("Could"), Qt::CaseInsensitive).isEmpty())
        << textos.join(QLatin1Char('|')).toStdString();
    const QString aviso = presenter->lastText();
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Não foi possível conectar à SEFAZ e a NFC-e não foi enviada")))
        << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QLatin1Char('\r'))) << "one sentence: " << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Estoque >> Saída no Estoque"))) << aviso.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 0);
    EXPECT_EQ(daVenda("SELECT COUNT(*) FROM nfe_envios e JOIN movimentacao m ON m.chaveNFe = e.chaveNFe WHERE "
                      "m.idMovimentacao = %1"),
              0)
        << "nothing left: no mark to ask about";
    // Visible as pending where pending notes are finished: numbered and keyed, not in effect.
    EXPECT_EQ(daVenda("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = %1 AND stMov <> 'E' AND "
                      "COALESCE(chaveNFe, '') <> ''"),
              1);
    EXPECT_EQ(daVenda("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = %1 AND stMov = 'E'"), 0);
    EXPECT_EQ(Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789"), estoqueAntes)
        << "the stock waits for the note";
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
    f->Fechar();
    Processar();

    // The connection is back: the pending note sent and its movement put in effect, as the
    // stock-exit screen finishes it; twice, as a second click or workstation would.
    GravarTabela(true);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const bool emEfeito =
            Contar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE stMov = 'E' AND idMovimentacao = %1")
                       .arg(idMov)
                       .toUtf8()
                       .constData()) == 1;
        if (emEfeito) {
            continue; // the stock-exit screen offers no send for a note in effect
        }
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *dm->ZConnection, toEmissao);
        ASSERT_NE(e, nullptr);
        const EmissaoNFCe::TResultado r =
            EmissaoNFCe::Enviar(*e, *dm->ZConnection, idMov, [] { TUnidadeTrabalho(*dm->ZConnection).Confirmar(); });
        ASSERT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
        EmissaoNFCe::Efetivar(
            *e, *dm->ZConnection, r.Chave,
            [idMov] { uBloMovimentacao::TMovimentacaoBlo(dm->ZConnection).Finalizar(idMov); },
            [] { TUnidadeTrabalho(*dm->ZConnection).Confirmar(); });
    }
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 0) << "nothing had left: no query first";
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
    EXPECT_EQ(daVenda("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = %1 AND stMov = 'E'"), 1);
    EXPECT_EQ(Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789"), estoqueAntes - 2)
        << "the stock moved once; CFOP "
        << UfrmVendaBalcaoTeste_Valor(
               QStringLiteral("SELECT GROUP_CONCAT(codCfop) FROM itens WHERE idMovimentacao = %1").arg(idMov))
               .toString()
               .toStdString();
    EXPECT_EQ(daVenda("SELECT COUNT(*) FROM nfe_envios e JOIN movimentacao m ON m.chaveNFe = e.chaveNFe WHERE "
                      "m.idMovimentacao = %1"),
              0);
}

namespace {

// The texts of the elements at `caminhos` (element names joined by "/", below the NFe) of the
// one note in a batch sent to the authority, as an XML reader gives them.
QHash<QString, QString> UfrmVendaBalcaoTeste_CamposNota(const QByteArray &mensagem, const QStringList &caminhos)
{
    QHash<QString, QString> r;
    QXmlStreamReader x(mensagem);
    QStringList caminho;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            caminho << x.name().toString();
            const qsizetype nfe = caminho.indexOf(QStringLiteral("infNFe"));
            const QString aqui = nfe < 0 ? QString() : caminho.mid(nfe + 1).join(QLatin1Char('/'));
            if (caminhos.contains(aqui)) {
                r.insert(aqui, x.readElementText());
                caminho.removeLast();
            }
        } else if (x.isEndElement() && !caminho.isEmpty()) {
            caminho.removeLast();
        }
    }
    return r;
}

} // namespace

// A customer whose name has 60 characters (accents, an apostrophe and an ampersand), whose street
// has 60 and whose number is "1500 BLOCO B" buys at the counter with an NFC-e: the counter's boxes
// show them whole, the sale and the movement store them whole, and the NFC-e the authority
// receives (valid against the official schema, signed, within its rules) carries them whole. The
// coupon grouped into an NF-e for the customer through the grouping window and emitted to the
// authority carries them whole too, and the month's EFD declares the customer in register 0150
// with the whole name and number (NOME up to 100 characters, NUM without a length, Guia Prático
// of the EFD ICMS/IPI, register 0150).
TEST_F(NFCePropriaTest, ALongNameAndNumberGoWholeFromTheCounterToTheNotesAndTheEFD)
{
    REQUIRE_TEST_DB();
    const QString nome = QStringLiteral("PET SHOP E AÇOUGUE D'ÁVILA & FILHO COMÉRCIO DE RAÇÕES EIRELI");
    const QString rua = QStringLiteral("AVENIDA DOUTOR JOÃO BATISTA DE OLIVEIRA E SOUZA FILHO JÚNIOR");
    const QString numero = QStringLiteral("1500 BLOCO B");
    ASSERT_EQ(nome.size(), 60);
    ASSERT_EQ(rua.size(), 60);
    GravarTabela(true); // the authority answers
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, tipo, cpfCnpj, codCidade, bairro, logradouro, "
            "numero, cep) VALUES (60, ?, 'S', 'F', '52998224725', '3509502', 'JARDIM DAS ACÁCIAS', ?, ?, "
            "'13010000')")));
        q.addBindValue(nome);
        q.addBindValue(rua);
        q.addBindValue(numero);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                        "(7702, 'VENDA ENGLOBADA', 'S', 'N', 'N')"));
    Exec(QStringLiteral("INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5929', 7702, "
                        "'VENDA REGISTRADA EM CUPOM', 1)"));
    Exec(QStringLiteral("UPDATE produtos SET origem = '0' WHERE idProduto = 789"));

    // The counter: the customer found by the search, the sale closed in cash with its NFC-e.
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TipoEmissao, TTipoEmissaoDocumento::NFCe);
    TfrmVendaBalcao::ExecutarBusca = [](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("AÇOUGUE D'ÁVILA"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F5);
    ASSERT_TRUE(f->Venda()->GetDados()->Cliente);
    ASSERT_EQ(f->Venda()->GetDados()->Cliente->Idpessoa(), 60);
    EXPECT_EQ(f->edtNome->text(), nome);
    EXPECT_EQ(f->edtLogradouro->text(), rua);
    EXPECT_EQ(f->edtNumero->text(), numero);
    Entrar(f->edtLancamento, QStringLiteral("2*789"));
    ASSERT_EQ(f->ItensVenda()->rowCount(), 1) << Textos().join(QLatin1Char('|')).toStdString();
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // "Deseja pagar?", "Deseja Imprimir o comprovante?"
    f->edtLancamento->setFocus();
    QTest::keyClick(f->edtLancamento, Qt::Key_F6);
    EXPECT_EQ(f->ItensVenda()->rowCount(), 0) << Textos().join(QLatin1Char('|')).toStdString();
    f->Fechar();
    Processar();

    const auto texto = [](const QString &sql) { return UfrmVendaBalcaoTeste_Valor(sql).toString(); };
    EXPECT_EQ(texto(QStringLiteral("SELECT razaoSocial FROM vendas WHERE idCliente = 60 AND status = 'F'")), nome)
        << Textos().join(QLatin1Char('|')).toStdString();
    const qint64 cupom = UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao "
                                                                   "WHERE tpNota = 'NFCe' AND idPessoa = 60 AND "
                                                                   "stMov = 'E'"))
                             .toLongLong();
    ASSERT_GT(cupom, 0) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS('|', nomePessoa, logradouro, numero) FROM movimentacao WHERE "
                                   "idMovimentacao = %1")
                        .arg(cupom)),
              nome + QLatin1Char('|') + rua + QLatin1Char('|') + numero);
    // On the notes the texts go without accents (the builder's choice, which the schema allows
    // either way), every character kept.
    struct Campo
    {
        QString caminho, valor;
    };
    const Campo campos[] = {
        {QStringLiteral("dest/xNome"), QStringLiteral("PET SHOP E ACOUGUE D'AVILA & FILHO COMERCIO DE RACOES EIRELI")},
        {QStringLiteral("dest/enderDest/xLgr"),
         QStringLiteral("AVENIDA DOUTOR JOAO BATISTA DE OLIVEIRA E SOUZA FILHO JUNIOR")},
        {QStringLiteral("dest/enderDest/nro"), numero},
    };
    const auto conferirNota = [&campos](const QByteArray &mensagem) {
        QStringList caminhos;
        for (const Campo &c : campos) {
            caminhos << c.caminho;
        }
        const QHash<QString, QString> lidos = UfrmVendaBalcaoTeste_CamposNota(mensagem, caminhos);
        for (const Campo &c : campos) {
            EXPECT_EQ(lidos.value(c.caminho), c.valor) << c.caminho.toStdString();
        }
    };
    QList<ServidorSefazTeste::Pedido> lotes = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(lotes.size(), 1);
    {
        SCOPED_TRACE("the NFC-e");
        conferirNota(lotes.last().Mensagem);
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());

    // The grouping window: the customer's coupon becomes an NF-e of the customer.
    TMenuItemEx *item = menu->Item(QStringLiteral("Englobamento1"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    Processar();
    auto *g = qobject_cast<TfrmEmglobamento *>(MDI.FindForm(QStringLiteral("TfrmEmglobamento")));
    ASSERT_NE(g, nullptr);
    TfrmEmglobamento::ExecutarBusca = [](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("AÇOUGUE D'ÁVILA"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("btnSolicitante")), Qt::LeftButton);
    TfrmEmglobamento::ExecutarBusca = nullptr;
    EXPECT_EQ(g->findChild<QLineEdit *>(QStringLiteral("edtSolicitante"))->text(), nome);
    int linha = -1;
    for (int r = 0; r < g->zqCupons->rowCount(); ++r) {
        linha = g->zqCupons->item(r, 0)->text().toLongLong() == cupom ? r : linha;
    }
    ASSERT_GE(linha, 0);
    const QModelIndex celula = g->zqCupons->index(linha, 0);
    g->dbgCupons->scrollTo(celula);
    QTest::mouseClick(g->dbgCupons->viewport(), Qt::LeftButton, {}, g->dbgCupons->visualRect(celula).center());
    QTest::mouseDClick(g->dbgCupons->viewport(), Qt::LeftButton, {}, g->dbgCupons->visualRect(celula).center());
    EXPECT_EQ(g->edtMovimentacao->text(), QStringLiteral(" %1,").arg(cupom));
    g->cbNatop->setCurrentIndex(g->cbNatop->findText(QStringLiteral("VENDA ENGLOBADA"), Qt::MatchContains));
    ASSERT_GE(g->cbNatop->currentIndex(), 0);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    QTest::mouseClick(g->btnGerarNota, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Movimentação de englobamento montada"))
        << Textos().join(QLatin1Char('|')).toStdString();
    g->close();
    Processar();
    const qint64 nota = UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao "
                                                                  "WHERE tpNota = 'NFe' AND idNatOp = 7702"))
                            .toLongLong();
    ASSERT_GT(nota, 0);
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS('|', nomePessoa, logradouro, numero) FROM movimentacao WHERE "
                                   "idMovimentacao = %1")
                        .arg(nota)),
              nome + QLatin1Char('|') + rua + QLatin1Char('|') + numero);

    // The note's series and its totals, as its editor completes them (the grouping leaves the note
    // being assembled without totals), and its emission to the authority.
    Exec(QStringLiteral("UPDATE movimentacao m JOIN (SELECT idMovimentacao, SUM(subTotal) AS produtos, "
                        "SUM(valDesconto) AS desconto, SUM(valOutrasDespesas) AS outras, SUM(bcICMS) AS bc, "
                        "SUM(vICMS) AS icms FROM itens WHERE idMovimentacao = %1 GROUP BY idMovimentacao) i "
                        "USING (idMovimentacao) SET m.totalBruto = i.produtos, m.valDesconto = i.desconto, "
                        "m.valOutrasDespesas = i.outras, m.bcICMS = i.bc, m.valICMS = i.icms, "
                        "m.totalLiquido = i.produtos - i.desconto + i.outras")
             .arg(nota));
    Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'NFE'"));
    Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('NFE', '1', 'NFE', 999999)"));
    Exec(QStringLiteral("UPDATE movimentacao m JOIN aidfs a ON a.especie = 'NFE' SET m.idAidf = a.idAidf, "
                        "m.especie = 'NFE', m.serie = '1', m.aidf = 'NFE', m.modFrete = 9 WHERE m.idMovimentacao = %1")
             .arg(nota));
    presenter->shown.clear();
    EmissaoNota::TAmbiente ambiente;
    ambiente.Titulo = QStringLiteral("Movimentação");
    ambiente.EnviarEmail = [](TEmissorNFe &, const QString &) { return TReturnBoolean{}; };
    const EmissaoNota::TResultado r = EmissaoNota::Emitir(*dm->ZConnection, nota, ambiente);
    ASSERT_EQ(r.Fim, EmissaoNota::TFim::Autorizada) << Textos().join(QLatin1Char('|')).toStdString();
    lotes = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(lotes.size(), 2);
    EXPECT_TRUE(lotes.last().Mensagem.contains("<mod>55</mod>"));
    {
        SCOPED_TRACE("the NF-e");
        conferirNota(lotes.last().Mensagem);
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());

    // The month's EFD: the customer among the participants, whole.
    const QDate dia = UfrmVendaBalcaoTeste_Valor(
                          QStringLiteral("SELECT dtMovimentacao FROM movimentacao WHERE idMovimentacao = %1").arg(nota))
                          .toDate();
    ASSERT_TRUE(dia.isValid());
    const TEmpresa daNota = Empresa;
    Empresa = EFDTeste::EmpresaTeste();
    UEFD::TEFD efd(dm->ZConnection);
    efd.DataInicio = QDate(dia.year(), dia.month(), 1);
    efd.DataFim = efd.DataInicio.addMonths(1).addDays(-1);
    efd.GravarDadosLMC = false;
    EFDTeste::TProgressoGravado progresso;
    efd.SetProgresso(&progresso);
    const QString arquivo = pasta.filePath(QStringLiteral("EFD.txt"));
    EXPECT_EQ(efd.Salvar(arquivo), arquivo);
    Empresa = daNota;
    QFile efdLido(arquivo);
    ASSERT_TRUE(efdLido.open(QIODevice::ReadOnly));
    const QByteArray bytes = efdLido.readAll();
    EXPECT_EQ(VerificarEFD::Verificar(bytes), QStringList());
    QStringList participante;
    for (const QString &l : QString::fromLatin1(bytes).split(QStringLiteral("\r\n"))) {
        if (l.startsWith(QStringLiteral("|0150|60|"))) {
            participante = l.split(QLatin1Char('|'));
        }
    }
    // |0150|COD_PART|NOME|COD_PAIS|CNPJ|CPF|IE|COD_MUN|SUFRAMA|END|NUM|COMPL|BAIRRO|
    ASSERT_EQ(participante.size(), 15) << participante.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(participante[3], nome);
    EXPECT_EQ(participante[6], QStringLiteral("52998224725"));
    EXPECT_EQ(participante[10], rua);
    EXPECT_EQ(participante[11], numero);
}

// The same sale with the off-line contingency accepted: the note is issued again with tpEmis 9
// and the same number, signed with the off-line QR code, the stock moves and the DANFE NFC-e says
// it was issued in contingency. Checked from the published rules: the official schema, the MOC's
// dhCont and xJust (15 to 256 characters), and the off-line QR code of the DANFE NFC-e and QR code
// manual (QR code version 2): key|2|tpAmb|day of dhEmi|vNF|DigestValue in hexadecimal|token
// without leading zeros|SHA-1 in hexadecimal of those parameters followed by the CSC. Once the
// authority answers, the stock-exit screen's emission, or the counter's next authorised sale,
// asks by key and sends the very bytes, authorised once with that key; a second workstation then
// sends nothing. A shop that declared the contingency in the settings ("[9]") gets it at once,
// with its reason, and nothing is tried first.
TEST_F(NFCePropriaTest, AnUnreachableAuthorityOffersTheOfflineContingencyAndTheNoteGoesOnceLater)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool proximaVenda;
        const char *motivo; // the contingency declared in the settings with this reason: nothing is tried first
    };
    const Case cases[] = {{"Saída no Estoque", false, nullptr},
                          {"próxima venda autorizada", true, nullptr},
                          {"contingência nas configurações", false, "Internet da loja fora do ar desde cedo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impSpooler));
        QStringList danfes;
        SetImpressaoPaginasDANFE([&danfes](const TDocumentoDANFE &doc, const TDestinoDANFE &destino) {
            danfes << UfrmVendaBalcaoTeste_TextoPDF(GerarPDFDANFE(doc, destino.Forma));
        });
        if (&c != &cases[0]) {
            sefaz = std::make_unique<SefazTeste::Sefaz>();
            GravarTabela(c.motivo != nullptr);
        }
        if (c.motivo) {
            Config(Cfg::InfoGeral_tpEmissao, "9");
            SetCfgText(*dm->ZConnection, Cfg::InfoGeral_motivoContingencia, QString::fromUtf8(c.motivo), true);
        }
        const int estoqueAntes = Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789");
        TfrmVendaBalcao *f = Abrir();
        ASSERT_NE(f, nullptr);
        Entrar(f->edtLancamento, QStringLiteral("2*789"));
        ASSERT_EQ(f->ItensVenda()->rowCount(), 1);
        presenter->shown.clear();
        // "Deseja pagar?", "Deseja Imprimir o comprovante?", the contingency: yes.
        presenter->answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
        f->FinalizarVenda();
        Config(Cfg::InfoGeral_tpEmissao, "1");
        SetImpressaoPaginasDANFE({});
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));

        const qint64 idMov =
            UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao WHERE "
                                                      "tpNota = 'NFCe'"))
                .toLongLong();
        ASSERT_GT(idMov, 0);
        const QString textos = Textos().join(QLatin1Char('|'));
        EXPECT_EQ(textos.contains(QStringLiteral("Deseja emitir a NFC-e em contingência off-line?")), !c.motivo)
            << textos.toStdString();
        EXPECT_EQ(sefaz->servidor.Pedidos().size(), 0) << "nothing left the shop";
        const QString chave =
            UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = %1 AND "
                                                      "stMov = 'E' AND tpEmissao = '9'")
                                           .arg(idMov))
                .toString();
        ASSERT_EQ(chave.size(), 44) << "in effect, in contingency: " << textos.toStdString();
        EXPECT_EQ(chave.at(34), QLatin1Char('9')) << "the key's emission type";
        EXPECT_EQ(Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789"),
                  estoqueAntes - 2);
        EXPECT_EQ(f->ItensVenda()->rowCount(), 0);
        f->Fechar();
        Processar();

        // The bytes kept before the sale went on, as the authority will get them.
        const QByteArray xml =
            UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT xml FROM nfe_envios WHERE chaveNFe = '%1'").arg(chave))
                .toByteArray();
        ASSERT_FALSE(xml.isEmpty());
        QStringList erros;
        EXPECT_TRUE(
            TValidadorSchemaNFe::Validar(xml, NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.join(QLatin1Char(' ')).toStdString();
        const auto campo = [&xml](const char *tag) {
            const QRegularExpression re(
                QStringLiteral("<%1>(?:<!\\[CDATA\\[)?(.*?)(?:\\]\\]>)?</%1>").arg(QLatin1String(tag)),
                QRegularExpression::DotMatchesEverythingOption);
            return re.match(QString::fromUtf8(xml)).captured(1);
        };
        EXPECT_TRUE(xml.contains("Id=\"NFe" + chave.toLatin1() + "\""));
        EXPECT_EQ(campo("tpEmis"), QStringLiteral("9"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[-+]\\d\\d:\\d\\d$"))
                        .match(campo("dhCont"))
                        .hasMatch())
            << campo("dhCont").toStdString();
        EXPECT_LE(QDateTime::fromString(campo("dhCont"), Qt::ISODate),
                  QDateTime::fromString(campo("dhEmi"), Qt::ISODate))
            << "the contingency entered before the note is issued";
        const QString xJust = campo("xJust");
        if (c.motivo) {
            EXPECT_EQ(xJust, QString::fromUtf8(c.motivo));
        }
        EXPECT_GE(xJust.size(), 15) << xJust.toStdString();
        EXPECT_LE(xJust.size(), 256);
        const QString qr = campo("qrCode");
        const qsizetype p = qr.indexOf(QStringLiteral("?p="));
        ASSERT_GT(p, 0) << qr.toStdString();
        const QStringList partes = qr.mid(p + 3).split(QLatin1Char('|'));
        ASSERT_EQ(partes.size(), 8) << qr.toStdString();
        EXPECT_EQ(partes[0], chave);
        EXPECT_EQ(partes[1], QStringLiteral("2"));
        EXPECT_EQ(partes[2], campo("tpAmb"));
        EXPECT_EQ(partes[3], campo("dhEmi").mid(8, 2));
        EXPECT_EQ(partes[4], campo("vNF"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(partes[4]).hasMatch());
        EXPECT_EQ(partes[5].toLower(), QString::fromLatin1(campo("DigestValue").toLatin1().toHex()));
        EXPECT_EQ(partes[6], QStringLiteral("1")) << "token 000001 without its leading zeros";
        const QString semHash = QStringList(partes.mid(0, 7)).join(QLatin1Char('|'));
        EXPECT_EQ(partes[7].toUpper(), QString::fromLatin1(QCryptographicHash::hash((semHash + Empresa.CSC).toUtf8(),
                                                                                    QCryptographicHash::Sha1)
                                                               .toHex()
                                                               .toUpper()));
        // The DANFE NFC-e printed for the customer says what it is.
        ASSERT_EQ(danfes.size(), 1);
        EXPECT_TRUE(danfes[0].contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << danfes[0].toStdString();
        EXPECT_TRUE(danfes[0].contains(QStringLiteral("Pendente de autorização"))) << danfes[0].toStdString();
        EXPECT_FALSE(danfes[0].contains(QStringLiteral("Protocolo de autorização")));

        // The authority answers: the note goes from the stock-exit screen's emission of the movement,
        // or after the counter's next sale authorised.
        GravarTabela(true);
        int vendida = 2;
        if (c.proximaVenda) {
            f = Abrir();
            ASSERT_NE(f, nullptr);
            Entrar(f->edtLancamento, QStringLiteral("1*789"));
            ASSERT_EQ(f->ItensVenda()->rowCount(), 1);
            presenter->answers = {MsgResult::Yes, MsgResult::Yes};
            f->FinalizarVenda();
            f->Fechar();
            Processar();
            vendida = 3;
        } else {
            EmissaoNota::TAmbiente ambiente;
            ambiente.Titulo = QStringLiteral("Saída no Estoque");
            const EmissaoNota::TResultado r = EmissaoNota::Emitir(*dm->ZConnection, idMov, ambiente);
            EXPECT_EQ(r.Fim, EmissaoNota::TFim::Autorizada) << Textos().join(QLatin1Char('|')).toStdString();
        }
        QList<ServidorSefazTeste::Pedido> envios;
        for (const ServidorSefazTeste::Pedido &p : sefaz->Pedidos("nfeAutorizacaoLote")) {
            if (p.Mensagem.contains("Id=\"NFe" + chave.toLatin1() + "\"")) {
                envios << p;
            }
        }
        ASSERT_EQ(envios.size(), 1) << Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(envios[0].Mensagem.contains(campo("DigestValue").toLatin1())) << "the very bytes kept";
        EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), c.proximaVenda ? 2 : 1);
        EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1) << "asked by key before it was sent";
        EXPECT_EQ(sefaz->Autorizacoes(), c.proximaVenda ? 2 : 1);
        EXPECT_EQ(sefaz->Problemas(), QStringList());
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM nfe_envios").toUtf8().constData()), 0);
        EXPECT_EQ(Contar("SELECT CAST(estoque AS SIGNED) FROM produtos_estoque WHERE idProduto = 789"),
                  estoqueAntes - vendida)
            << "each sale moved the stock once";

        // Another workstation's retry finds nothing to send.
        TConexao outra;
        ConfigureTestConexao(outra, dm->ZConnection->Db().databaseName());
        ASSERT_NO_THROW(outra.Connect());
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, outra, toEmissao);
        ASSERT_NE(e, nullptr);
        const ContingenciaNFCe::TTransmissao t =
            ContingenciaNFCe::Transmitir(*e, outra, [&outra] { TUnidadeTrabalho(outra).Confirmar(); });
        EXPECT_EQ(t.Autorizadas, 0);
        EXPECT_EQ(t.Pendentes, 0);
        EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), c.proximaVenda ? 2 : 1);
        EXPECT_EQ(sefaz->Autorizacoes(), c.proximaVenda ? 2 : 1);
    }
}

// An open register follows what another workstation saves between two of its sales, not what it
// read at its first close: "Usar NFC-e" switched off makes the next sale non-fiscal; switched on
// again with the company's renewed certificate, the next NFC-e is signed with the renewed one.
TEST_F(NFCePropriaTest, UsarNFCeAndTheCertificateSavedOnAnotherWorkstationAreTheNextSales)
{
    REQUIRE_TEST_DB();
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("vbal_outra"), Schema());
    const auto gravar = [&outra](const char *grupo, const char *chave, const QString &valor) {
        QSqlQuery q(outra);
        q.prepare(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromLatin1(grupo));
        q.addBindValue(QString::fromLatin1(chave));
        q.addBindValue(valor);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    };
    // The certificate each authorisation request was signed with, in order.
    const auto assinaturas = [this] {
        QStringList r;
        for (const ServidorSefazTeste::Pedido &p : sefaz->Pedidos("nfeAutorizacaoLote")) {
            const QByteArray m = p.Mensagem;
            const qsizetype i = m.indexOf("<X509Certificate>");
            const qsizetype j = m.indexOf("</X509Certificate>");
            const QByteArray der = i < 0 || j < 0 ? QByteArray() : QByteArray::fromBase64(m.mid(i + 17, j - i - 17));
            r << (der == SefazTeste::Sefaz::Der("a1.pem")            ? QStringLiteral("a1")
                  : der == SefazTeste::Sefaz::Der("a1-renovado.pem") ? QStringLiteral("renovado")
                                                                     : QStringLiteral("?"));
        }
        return r;
    };
    GravarTabela(true);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    struct Caso
    {
        const char *chave; // NFCe or NFe key saved on the other workstation before the sale
        QString valor;
        const char *tpNota;    // the sale's movement
        QStringList assinadas; // the certificates of the notes sent so far
    };
    const Caso casos[] = {
        {nullptr, QString(), "NFCe", {QStringLiteral("a1")}},
        {"ATIVADO", QStringLiteral("False"), "", {QStringLiteral("a1")}},
        {"CAMINHOCERTIFICADO", PkiTeste::Arquivo(QStringLiteral("a1-renovado.pfx")), "", {QStringLiteral("a1")}},
        {"ATIVADO", QStringLiteral("True"), "NFCe", {QStringLiteral("a1"), QStringLiteral("renovado")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave ? c.chave : "(nada)");
        if (c.chave) {
            gravar(QByteArray(c.chave) == "ATIVADO" ? "NFCE" : "NFE", c.chave, c.valor);
        }
        // The receipt's window closed leaves none active: the counter's window is made active again.
        QApplication::setActiveWindow(janela.get());
        Entrar(f->edtLancamento, QStringLiteral("1*789"));
        ASSERT_EQ(f->ItensVenda()->rowCount(), 1) << Textos().join(QLatin1Char('|')).toStdString();
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // "Deseja pagar?", the receipt
        f->edtLancamento->setFocus();
        QTest::keyClick(f->edtLancamento, Qt::Key_F6);
        Processar();
        EXPECT_EQ(f->ItensVenda()->rowCount(), 0) << Textos().join(QLatin1Char('|')).toStdString();
        const qint64 venda = UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT MAX(idVenda) FROM vendas")).toLongLong();
        EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT COALESCE(MAX(IF(m.tpNota = 'NFCe', 'NFCe', '')), "
                                                            "'') FROM movimentacao m WHERE m.idVenda = %1")
                                                 .arg(venda))
                      .toString(),
                  QString::fromLatin1(c.tpNota))
            << Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(assinaturas(), c.assinadas);
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());
    gravar("NFE", "CAMINHOCERTIFICADO", PkiTeste::Arquivo(QStringLiteral("a1.pfx")));
}

// ---- The cash-functions and card menus.

class FuncoesADMTest : public FechamentoVendaBalcaoTest
{
protected:
    void SetUp() override
    {
        FechamentoVendaBalcaoTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
        Exec(QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (2, 'C', 'COFRE')"));
        Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                            "('SUP', 'SUPRIMENTOS', 'L', 'C'), ('SAN', 'SANGRIAS', 'L', 'D'), "
                            "('2.01', 'ALUGUEL', 'L', 'D'), ('2.02', 'LUZ', 'L', 'D')"));
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave IN ('VALORCAIXASUPRIMENTO', "
                            "'CODCONTASCAIXADESPESA', 'SENHADESCONTO')"));
        Config(Cfg::InfoGeral_codContasCaixaSuprimento, "SUP");
        Config(Cfg::InfoGeral_codContasCaixaSangria, "SAN");
        Config(Cfg::InfoGeral_idCaixaSuprimentoSangria, "2");
        Config(Cfg::InfoGeral_BatimentoDoCaixa, false);
        NomeOperadorLogado = QStringLiteral("maria");
        // The cash book's rows of the register's session are a minute old.
        TControleCaixa::GetInstance()->Relogio = [] { return QDateTime::currentDateTime().addSecs(60); };
    }
    void TearDown() override
    {
        TfrmVendaBalcao::ExecutarLancamento = nullptr;
        TfrmVendaBalcao::ExecutarReimpressao = nullptr;
        if (TControleCaixa::Exists()) {
            TControleCaixa::GetInstance()->Relogio = nullptr;
        }
        FechamentoVendaBalcaoTest::TearDown();
        Config(Cfg::InfoGeral_ControleDoCaixa, false);
        NomeOperadorLogado.clear();
    }
    static void Entrada(TfrmVendaBalcao *f, const char *nome)
    {
        QAction *a = f->findChild<QAction *>(QString::fromLatin1(nome));
        ASSERT_NE(a, nullptr) << nome;
        a->trigger();
    }
    static QStringList Visiveis(const QMenu *m)
    {
        QStringList r;
        for (const QAction *a : m->actions()) {
            if (a->isVisible()) {
                r << a->text();
            }
        }
        return r;
    }
    static int SessaoCaixa2(int operador)
    {
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (getId('entrada_operadores'), 2, %1, NOW())")
                 .arg(operador));
        return 0;
    }
};

TEST_F(FuncoesADMTest, TheVisibilityTableIsFixedAtCreationAndTheKeysFollowTheButton)
{
    REQUIRE_TEST_DB();
    const QStringList caixa = {QStringLiteral("Abertura de Caixa"), QStringLiteral("Fechamento de Caixa"),
                               QStringLiteral("Visualizar Caixa"),  QStringLiteral("Suprimento"),
                               QStringLiteral("Sangria"),           QStringLiteral("Despesa")};
    struct Case
    {
        bool controle, nfce;
        int sat;
        bool botao;
        QStringList entradas;
    };
    const Case cases[] = {
        {true, false, 0, true, caixa},
        {true, true, 0, true, caixa + QStringList{QStringLiteral("Reimprimir Venda")}},
        {true, false, 1, true, caixa + QStringList{QStringLiteral("Reimprimir Venda")}},
        {false, true, 0, true, {QStringLiteral("Reimprimir Venda")}},
        {false, false, 2, true, {QStringLiteral("Reimprimir Venda")}},
        {false, false, 0, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.controle << c.nfce << c.sat);
        Config(Cfg::InfoGeral_ControleDoCaixa, c.controle);
        Config(Cfg::NFCe_ativado, c.nfce);
        TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(c.sat);
        TfrmVendaBalcao *f = Abrir();
        ASSERT_NE(f, nullptr);
        // The settings as they were at creation.
        Config(Cfg::InfoGeral_ControleDoCaixa, !c.controle);
        EXPECT_EQ(f->btnFuncoesADM->isVisibleTo(f), c.botao);
        EXPECT_EQ(Visiveis(f->pFuncoesADM), c.entradas);
        // F9 and the command "A" open the menu only with the button.
        QTest::keyClick(f->edtLancamento, Qt::Key_F9);
        EXPECT_EQ(f->pFuncoesADM->isVisible(), c.botao);
        f->pFuncoesADM->hide();
        Entrar(f->edtLancamento, QStringLiteral("A"));
        EXPECT_EQ(f->pFuncoesADM->isVisible(), c.botao);
        f->pFuncoesADM->hide();
        EXPECT_EQ(f->ItensVenda()->rowCount(), 0) << "the command is no code";
        if (c.botao) {
            // A button the operator's rights disable lets neither act.
            f->btnFuncoesADM->setEnabled(false);
            QTest::keyClick(f->edtLancamento, Qt::Key_F9);
            Entrar(f->edtLancamento, QStringLiteral("A"));
            EXPECT_FALSE(f->pFuncoesADM->isVisible());
        }
        // No card client: no TEF button, and F10 does nothing.
        EXPECT_FALSE(f->btnTEF->isVisibleTo(f));
        QTest::keyClick(f->edtLancamento, Qt::Key_F10);
        EXPECT_FALSE(f->pTef->isVisible());
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        f->Fechar();
        Processar();
    }
    Config(Cfg::NFCe_ativado, false);
    TConfigSATBlo::GetInstance(dm->ZConnection)->Sat()->SetEquipamentoSAT(0);
}

TEST_F(FuncoesADMTest, OpeningAsksForTheSupplyOnlyWhenTheRegisterOpened)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA FECHADO"));
    QStringList dialogos;
    TfrmVendaBalcao::ExecutarLancamento = [&](TfrmLancamentoCaixa &d) {
        dialogos << d.windowTitle();
        return int(QDialog::Rejected);
    };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Entrada(f, "AberturadeCaixa1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Deseja fazer o suprimento?")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    EXPECT_EQ(dialogos, QStringList{QStringLiteral("Suprimento")});
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM entrada_operadores WHERE idCaixa = 1 AND idOprAbertura = 1 AND "
                     "dtHrSaida IS NULL"),
              1);
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA ABERTO"));
    // Open for another operator: the controller refuses and nothing is asked.
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Sessao(2);
    presenter->shown.clear();
    Entrada(f, "AberturadeCaixa1");
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Execute o Fechamento para a troca de Operador")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(dialogos.size(), 1);
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA FECHADO"));
}

TEST_F(FuncoesADMTest, ClosingTheLastOpenRegisterWaitsForTheOpenSales)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Sessao(1);
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, razaoSocial) VALUES (500, 'ESP', 'A', 'X')"));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    presenter->shown.clear();
    Entrada(f, "FechamentodeCaixa1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("O Caixa não pode ser fechado porque ainda há vendas em aberto.")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    // With another register open the sale can be closed there: the question, then the closing.
    SessaoCaixa2(2);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Entrada(f, "FechamentodeCaixa1");
    EXPECT_EQ(presenter->shown.value(0).text, QStringLiteral("Deseja executar o fechamento do caixa?"))
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM entrada_operadores WHERE idCaixa = 1 AND idOprFechamento = 1 AND "
                     "dtHrSaida IS NOT NULL"),
              1)
        << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA FECHADO"));
    presenter->shown.clear();
    Entrada(f, "FechamentodeCaixa1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("O Caixa já está fechado.")});
}

TEST_F(FuncoesADMTest, SupplyAndExpenseDialogsPostRememberAndPrint)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Sessao(1);
    Exec(QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, codContasCaixa, "
                        "caixa, idCaixa, codTipoPg) VALUES (getId('livro_caixa'), NOW(), NOW(), 'C', 40, '1.01', 1, "
                        "1, '01')"));
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impEpsonPOS));
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    // What each opening shows, then what the test types; Enter in the named field runs OK.
    QStringList vistos;
    std::function<void(TfrmLancamentoCaixa &)> digitar;
    TfrmVendaBalcao::ExecutarLancamento = [&](TfrmLancamentoCaixa &d) {
        d.show();
        EXPECT_NE(d.findChild<QPushButton *>(QStringLiteral("BtnOk")), nullptr);
        EXPECT_NE(d.findChild<QPushButton *>(QStringLiteral("BtnCancel")), nullptr);
        if (auto *s = qobject_cast<TfrmSuprimento *>(&d)) {
            vistos << s->windowTitle() + QLatin1Char('|') + s->cbTipoSuprimento->currentText() + QLatin1Char('|') +
                          s->edtValor->text() + (d.focusWidget() == s->edtValor ? QStringLiteral("*") : QString());
        } else if (auto *e = qobject_cast<TfrmLancaDespesa *>(&d)) {
            vistos << e->windowTitle() + QLatin1Char('|') + e->cbContaCaixa->currentText() + QLatin1Char('|') +
                          e->cbTipoDespesa->currentText() + QLatin1Char('|') + e->edtDescricao->text() +
                          (d.focusWidget() == e->edtDescricao ? QStringLiteral("*") : QString()) + QLatin1Char('|') +
                          e->edtValor->text();
        }
        if (digitar) {
            digitar(d);
        }
        return d.result();
    };
    digitar = [](TfrmLancamentoCaixa &d) {
        auto &s = static_cast<TfrmSuprimento &>(d);
        s.edtValor->selectAll();
        QTest::keyClicks(s.edtValor, QStringLiteral("2a5,5x"));
        EXPECT_EQ(s.edtValor->text(), QStringLiteral("25,5"));
        QTest::keyClick(s.cbTipoSuprimento, Qt::Key_Return);
        EXPECT_EQ(s.result(), int(QDialog::Accepted));
    };
    presenter->shown.clear();
    Entrada(f, "Suprimento1");
    EXPECT_TRUE(presenter->shown.isEmpty()) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM livro_caixa WHERE codContasCaixa IN ('SUP', 'SAN') AND valor = 25.5"), 2);
    // The amount of the last supply comes back; Esc posts nothing.
    digitar = [](TfrmLancamentoCaixa &d) {
        QTest::keyClick(static_cast<TfrmSuprimento &>(d).edtValor, Qt::Key_Escape);
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    };
    Entrada(f, "Suprimento1");

    digitar = [](TfrmLancamentoCaixa &d) {
        auto &e = static_cast<TfrmLancaDespesa &>(d);
        e.cbContaCaixa->SetIndexByCode(QStringLiteral("2.02"), -1);
        QTest::keyClicks(e.edtDescricao, QStringLiteral("conta de luz"));
        e.edtValor->setText(QStringLiteral("30"));
        QTest::keyClick(e.edtDescricao, Qt::Key_Return);
        EXPECT_EQ(e.result(), int(QDialog::Accepted));
        EXPECT_EQ(e.vLimiteDespesa, Currency(65) + Currency::fromBrazilian(QStringLiteral("0,5")));
    };
    Entrada(f, "Despesa1");
    EXPECT_TRUE(presenter->shown.isEmpty()) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM livro_caixa WHERE tipo = 'D' AND codContasCaixa = '2.02' AND valor = 30 AND "
                     "historico = 'CONTA DE LUZ' AND idCaixa = 1"),
              1);
    digitar = nullptr;
    Entrada(f, "Despesa1");
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Suprimento|[01]  DINHEIRO|0*"),
                                   QStringLiteral("Suprimento|[01]  DINHEIRO|25,5*"),
                                   QStringLiteral("Lançamento de Despesas||[01]  DINHEIRO|*|0"),
                                   QStringLiteral("Lançamento de Despesas|[2.02]  LUZ|[01]  DINHEIRO|*|0")}));
    const QByteArray bytes = rede.Encerrar(2);
    EXPECT_TRUE(bytes.contains("SUPRIMENTO")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("R$ 25,50"));
    EXPECT_TRUE(bytes.contains("DESPESA"));
    EXPECT_TRUE(bytes.contains("CONTA DE LUZ"));
    EXPECT_TRUE(bytes.contains("R$ 30,00"));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
}

TEST_F(FuncoesADMTest, WithdrawalAndReportUnderTheSupervisorPassword)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    // The register closed: the controller's message, nothing else.
    presenter->shown.clear();
    Entrada(f, "Sangria1");
    EXPECT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("está fechado"))) << presenter->lastText().toStdString();
    Sessao(1);
    // A wrong password: its message as an error of the window.
    SetCfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaDesconto, QStringLiteral("1234"), true);
    for (const char *entrada : {"Sangria1", "VisualizarCaixa1"}) {
        SCOPED_TRACE(entrada);
        presenter->shown.clear();
        presenter->passwords = {QStringLiteral("9999")};
        Entrada(f, entrada);
        ASSERT_EQ(presenter->shown.size(), 2) << Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(presenter->shown[0].kind, QStringLiteral("password"));
        EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Venda Balcão"));
        EXPECT_EQ(presenter->shown[0].text, QString::fromLatin1(entrada) == QLatin1String("Sangria1")
                                                ? QStringLiteral("Digite a senha para realizar a sangria.")
                                                : QStringLiteral("Digite a senha para visualizar o Caixa."));
        EXPECT_EQ(presenter->shown[1].text, QStringLiteral("Senha errada."));
        EXPECT_EQ(presenter->shown[1].caption, QStringLiteral("Venda Balcão"));
    }
    // Without a shop password nothing is asked: the controller's withdrawal form and report open.
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave = 'SENHADESCONTO'"));
    QStringList modais;
    const auto fecharModal = [&] {
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            modais << QString::fromLatin1(w->metaObject()->className());
            if (auto *s = qobject_cast<TfrmSangria *>(w)) {
                modais << QString::number(s->fFechamentoCaixa) + QLatin1Char('|') + CurrencyToText(s->ValorTotal);
            }
            static_cast<QDialog *>(w)->reject();
        });
    };
    presenter->shown.clear();
    fecharModal();
    Entrada(f, "Sangria1");
    fecharModal();
    Entrada(f, "VisualizarCaixa1");
    EXPECT_EQ(modais, (QStringList{QStringLiteral("TfrmSangria"), QStringLiteral("0|0"),
                                   QStringLiteral("TfrmVisualizarCaixa")}));
    EXPECT_TRUE(presenter->shown.isEmpty()) << Textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(FuncoesADMTest, ReprintOfACFeTakesItsFileThroughTheKeyRule)
{
    REQUIRE_TEST_DB();
    UfrmVendaBalcaoTeste_Sat::Registro.clear();
    TfrmVendaBalcao::ObterSat = [] { return UfrmVendaBalcaoTeste_Sat::Obter(); };
    TConfigSATBlo *sat = TConfigSATBlo::GetInstance(dm->ZConnection);
    QTemporaryDir xml;
    const QString chave = QStringLiteral("35240114200166000166590000000010000012345678");
    const QString arquivo = CFeAutorizado(xml, chave);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Visiveis(f->pFuncoesADM), QStringList{QStringLiteral("Reimprimir Venda")});
    struct Case
    {
        int resultado;
        QString chave, mes;
        QString mensagem;
        QStringList impressos;
    };
    const Case cases[] = {
        {QDialog::Rejected, chave, QStringLiteral("202401"), QString(), {}},
        {QDialog::Accepted, chave, QStringLiteral("202401"), QString(), {QStringLiteral("ImprimirCFe:") + arquivo}},
        {QDialog::Accepted, chave, QStringLiteral("202402"), QStringLiteral("Arquivo XML não encontrado"), {}},
        {QDialog::Accepted,
         QStringLiteral("../../../../etc/passwd"),
         QStringLiteral("202401"),
         QStringLiteral("Chave do CFe inválida."),
         {}},
        {QDialog::Accepted, chave, QStringLiteral("../../"), QStringLiteral("Mês de emissão do CFe inválido."), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chave.toStdString() + " " + c.mes.toStdString());
        UfrmVendaBalcaoTeste_Sat::Registro.clear();
        TfrmVendaBalcao::ExecutarReimpressao = [&](TfrmReimprimirCFe &d) {
            EXPECT_EQ(d.TipoEmissao, TTipoEmissaoDocumento::CFe);
            EXPECT_EQ(d.Conector, dm->ZConnection);
            d.Chave = c.chave;
            d.Data = c.mes;
            return c.resultado;
        };
        presenter->shown.clear();
        Entrada(f, "ReimprimirVenda1");
        EXPECT_EQ(Textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(UfrmVendaBalcaoTeste_Sat::Registro, c.impressos);
    }
    f->Fechar();
    Processar();
    // An NFC-e workstation loads the note by key from its emitter.
    sat->Sat()->SetEquipamentoSAT(0);
    Config(Cfg::NFCe_ativado, true);
    TfrmVendaBalcao::ObterEmissorNFCe = [](TConexao &) -> TEmissorNFe * { return nullptr; };
    f = Abrir();
    ASSERT_NE(f, nullptr);
    TfrmVendaBalcao::ExecutarReimpressao = [](TfrmReimprimirCFe &d) {
        EXPECT_EQ(d.TipoEmissao, TTipoEmissaoDocumento::NFCe);
        d.Chave = QStringLiteral("35240112345678000195650010000000011000000011");
        d.Data = QStringLiteral("202401");
        return int(QDialog::Accepted);
    };
    presenter->shown.clear();
    Entrada(f, "ReimprimirVenda1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("O emissor de NFC-e não está configurado.")});
    // The emitter of the folder exchange finds no archived note for the key: its message, no print.
    const TEmpresa empresa = Empresa;
    QTemporaryDir pasta;
    PeerUniNFeTeste::PrepararEmpresa(pasta.path());
    TfrmVendaBalcao::ObterEmissorNFCe = [](TConexao &c) -> TEmissorNFe * {
        return TEmissorUniNFe::GetInstance(toNFCe, c, toEmissao);
    };
    // An emitter that cannot be made says why.
    SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, QString(), true);
    presenter->shown.clear();
    Entrada(f, "ReimprimirVenda1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Informe a pasta dos schemas da NFe.")});
    SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas(), true);
    presenter->shown.clear();
    Entrada(f, "ReimprimirVenda1");
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Arquivo não encontrado.")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    EXPECT_EQ(presenter->shown.value(0).flags & 0xF0, MsgFlags::Error);
    f->Fechar();
    Processar();
    TEmissorNFe::DeleteInstance();
    Empresa = empresa;
    Config(Cfg::NFCe_ativado, false);
}

TEST_F(FuncoesADMTest, TheCardMenuRunsItsCallsAndSwallowsTheirErrors)
{
    REQUIRE_TEST_DB();
    TefVendaTeste tef;
    TefAtual = tef.dpos.get();
    // The cancel is refused by the card client ("Transação não efetuada.").
    tef.Cenario({QStringLiteral("retorno.TransacaoCancelamentoPagamento=11")});
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->btnTEF->isVisibleTo(f));
    EXPECT_EQ(Visiveis(f->pTef),
              (QStringList{QStringLiteral("Reimprimir Transação"), QStringLiteral("Resgate de Prêmio"),
                           QStringLiteral("Cancelar Transação")}));
    QTest::keyClick(f->edtLancamento, Qt::Key_F10);
    EXPECT_TRUE(f->pTef->isVisible());
    f->pTef->hide();
    presenter->shown.clear();
    Entrada(f, "ResgatedePremio1");
    EXPECT_EQ(tef.Chamadas(QStringLiteral("TransacaoResgatePremio")).size(), 1);
    Entrada(f, "CancelarTransacao1");
    EXPECT_EQ(tef.Chamadas(QStringLiteral("TransacaoCancelamentoPagamento")).size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the normal cursor is back";
    Entrada(f, "ReimprimirTransacao1");
    EXPECT_EQ(tef.Chamadas(QStringLiteral("TransacaoReimpressaoCupom")).size(), 1);
    EXPECT_TRUE(Textos().filter(QStringLiteral("Transação não efetuada")).isEmpty())
        << Textos().join(QLatin1Char('|')).toStdString();
    f->Fechar();
    Processar();
    TefAtual = nullptr;
}

TEST_F(FuncoesADMTest, AFailedPostingKeepsTheDialogOpenWithWhatWasTyped)
{
    REQUIRE_TEST_DB();
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Sessao(1);
    CaixaBalcao::TLancamentosCaixa falha;
    falha.Suprimento = [](const QString &, Currency, int, int, int, const QString &, const QString &) -> bool {
        throw Exception(QStringLiteral("TControleCaixa.LancaSuprimentoSangria\rImpressora desligada"));
    };
    CaixaBalcao::SetLancamentosCaixa(falha);
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    bool aberto = false;
    TfrmVendaBalcao::ExecutarLancamento = [&](TfrmLancamentoCaixa &d) {
        auto &s = static_cast<TfrmSuprimento &>(d);
        s.show();
        s.edtValor->setText(QStringLiteral("12,34"));
        QTest::mouseClick(s.BtnOk, Qt::LeftButton);
        aberto = s.isVisible() && s.result() == 0;
        EXPECT_EQ(s.edtValor->text(), QStringLiteral("12,34"));
        return int(QDialog::Rejected);
    };
    presenter->shown.clear();
    Entrada(f, "Suprimento1");
    CaixaBalcao::SetLancamentosCaixa({});
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Textos(), QStringList{QStringLiteral(
                            "TfrmSangria.BtnOkClick\rTControleCaixa.LancaSuprimentoSangria\rImpressora desligada")});
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Suprimento"));
}

// A day at the counter with the blind count: a cash sale, a sale on term (crediário) and a boleto
// sale to a registered customer (F5), each closed with F6 in the close-sale dialog; the register's close asks the count
// for the cash alone, the drawer matches, and the cash book of the session holds the cash that came in and went to the
// safe, nothing of the two receivables and no surplus or shortage.
TEST_F(FuncoesADMTest, TheBlindCountAfterCashTermAndBoletoSalesBooksOnlyTheCash)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                        "('04', 'CREDIARIO', 'N', 0, 5), ('05', 'BOLETO', 'N', 0, 15)"));
    Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                        "('BE', 'SOBRA DE CAIXA', 'L', 'C'), ('BS', 'FALTA DE CAIXA', 'L', 'D')"));
    struct Limpeza
    {
        ~Limpeza()
        {
            Exec(QStringLiteral("DELETE FROM contas WHERE codTipoPg IN ('04', '05')"));
            Exec(QStringLiteral("DELETE FROM tipo_pg WHERE codTipoPg IN ('04', '05')"));
            Config(Cfg::InfoGeral_BatimentoDoCaixa, false);
        }
    } limpeza;
    Config(Cfg::InfoGeral_codContasCaixaBatEntrada, "BE");
    Config(Cfg::InfoGeral_codContasCaixaBatSaida, "BS");
    Config(Cfg::InfoGeral_BatimentoDoCaixa, true);
    Config(Cfg::InfoGeral_InformarMotivoDiferenca, true);
    Config(Cfg::InfoGeral_ControleDoCaixa, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    // The register opened, sold at and closed on the one clock, as a day at the counter runs.
    TControleCaixa::GetInstance()->Relogio = nullptr;
    TfrmVendaBalcao *f = Abrir();
    ASSERT_NE(f, nullptr);
    TfrmVendaBalcao::ExecutarLancamento = [](TfrmLancamentoCaixa &) { return int(QDialog::Rejected); };
    presenter->answers = {MsgResult::No}; // "Deseja fazer o suprimento?"
    Entrada(f, "AberturadeCaixa1");
    ASSERT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA ABERTO")) << Textos().join(QLatin1Char('|')).toStdString();

    // Each sale: ten units of 4,00, paid in the dialog as the operator types it.
    struct Venda
    {
        const char *nome;
        const char *prazo; // the term row's payment type; null: the cash box
    };
    const Venda vendas[] = {{"cash", nullptr}, {"on term", "CREDIARIO"}, {"boleto", "BOLETO"}};
    // What is due later is owed by the sale's customer: the term sales name her first.
    TfrmVendaBalcao::ExecutarBusca = [](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("ANA"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    for (const Venda &v : vendas) {
        SCOPED_TRACE(v.nome);
        if (v.prazo) {
            f->edtLancamento->setFocus();
            QTest::keyClick(f->edtLancamento, Qt::Key_F5);
            ASSERT_TRUE(f->Venda()->GetDados()->Cliente);
            ASSERT_EQ(f->Venda()->GetDados()->Cliente->Idpessoa(), 50);
        }
        Entrar(f->edtLancamento, QStringLiteral("10*789"));
        ASSERT_EQ(f->LabelTotal->text(), QStringLiteral("40,00"));
        bool pago = false;
        TfrmVendaBalcao::ExecutarFechamento = [&](TfrmFinalizaVendaBalcao &d) {
            d.show();
            const auto digitar = [](QLineEdit *e, const QString &texto) {
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, texto);
            };
            if (v.prazo) {
                digitar(d.edtValRec[0], QStringLiteral("0"));
                const int tipo = d.cbTipoPG[0]->findText(QString::fromLatin1(v.prazo), Qt::MatchContains);
                EXPECT_GE(tipo, 0) << v.prazo;
                d.cbTipoPG[0]->setCurrentIndex(tipo);
                digitar(d.edtValPrazo[0], QStringLiteral("40,00"));
            } else {
                digitar(d.edtValRec[0], QStringLiteral("40,00"));
            }
            EXPECT_EQ(d.edtTroco->text(), QStringLiteral("0,00"));
            QTest::mouseClick(d.BtnPagar, Qt::LeftButton);
            pago = d.result() == QDialog::Accepted;
            return d.result();
        };
        presenter->shown.clear();
        presenter->defaultAnswer = MsgResult::No; // no receipt, no promissory note
        presenter->answers = {MsgResult::Yes};    // "Deseja pagar?"
        f->edtLancamento->setFocus();
        QTest::keyClick(f->edtLancamento, Qt::Key_F6);
        EXPECT_TRUE(pago) << Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f->ItensVenda()->rowCount(), 0) << Textos().join(QLatin1Char('|')).toStdString();
    }
    presenter->defaultAnswer = MsgResult::Ok;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM vendas WHERE status = 'F'"), 3);
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', codTipoPg, status, "
                                                        "valor, COALESCE(idPessoa, 0)) ORDER BY codTipoPg SEPARATOR "
                                                        "'|') FROM contas WHERE tipo = 'C'"))
                  .toString(),
              QStringLiteral("01 P 40.00 0|04 A 40.00 50|05 A 40.00 50"));

    // The close: the count, then the whole drawer to the safe.
    QStringList pedidos;
    bool sangrou = false;
    std::deque<std::function<void(QWidget *)>> respostas;
    respostas.push_back([&pedidos](QWidget *w) {
        auto *b = qobject_cast<TfrmBatimentoCaixa *>(w);
        if (!b) {
            ADD_FAILURE() << "not the count: " << w->objectName().toStdString();
            w->close();
            return;
        }
        TBatimentoCaixaModel *m = b->cdsBatimentoCaixa;
        for (int r = 0; r < m->rowCount(); ++r) {
            pedidos << m->index(r, TBatimentoCaixaModel::colCodTipoPg).data().toString();
            m->setData(m->index(r, TBatimentoCaixaModel::colValorInformado),
                       r == 0 ? QStringLiteral("40,00") : QStringLiteral("0,00"));
        }
        for (int i = 0; i < 3 && b->isVisible(); ++i) {
            QTest::mouseClick(b->BtnSalvar, Qt::LeftButton);
        }
        if (b->isVisible()) {
            ADD_FAILURE() << "the count stayed open";
            b->reject();
        }
    });
    respostas.push_back([&sangrou](QWidget *w) {
        auto *s = qobject_cast<TfrmSangria *>(w);
        if (!s) {
            ADD_FAILURE() << "not the withdrawal: " << w->objectName().toStdString();
            w->close();
            return;
        }
        EXPECT_EQ(s->ValorTotal, Currency(40));
        QTest::mouseClick(s->BtnOk, Qt::LeftButton);
        sangrou = true;
    });
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&respostas] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->property("batimentoRespondida").toBool() || respostas.empty()) {
            return;
        }
        modal->setProperty("batimentoRespondida", true);
        auto r = std::move(respostas.front());
        respostas.pop_front();
        r(modal);
    });
    vigia.start();
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja executar o fechamento do caixa?"
    Entrada(f, "FechamentodeCaixa1");
    vigia.stop();
    EXPECT_TRUE(sangrou) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->lblAviso->text(), QStringLiteral("CAIXA FECHADO")) << Textos().join(QLatin1Char('|')).toStdString();
    // Asked for the cash only; the term and the boleto are receivables, the card type too.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("01")});
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM livro_caixa WHERE codContasCaixa IN ('BE', 'BS')"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM livro_caixa WHERE codTipoPg IN ('04', '05')"), 0);
    // The cash book of the register: the 40,00 that came in is the 40,00 counted, and went to the safe.
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CONCAT_WS('|', SUM(IF(tipo = 'C', valor, 0)), "
                                                        "SUM(IF(tipo = 'D', valor, 0))) FROM livro_caixa WHERE "
                                                        "idCaixa = 1"))
                  .toString(),
              QStringLiteral("40.00|40.00"));
    EXPECT_EQ(UfrmVendaBalcaoTeste_Valor(QStringLiteral("SELECT CAST(SUM(valor) AS CHAR) FROM livro_caixa WHERE "
                                                        "idCaixa = 2 AND tipo = 'C'"))
                  .toString(),
              QStringLiteral("40.00"));
}

} // namespace Teste_UfrmVendaBalcao
