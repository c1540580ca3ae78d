// The main menu on a plain host window (menu bar, category panel, multiple-document area) with
// the real user control: the tree, the items and buttons an operator's rights enable, the
// opening modes set before a screen is built, the guards, a second press, the counter sale's
// keys, the tokens, the new-company screen and the SAT/MF-e operations without a device.
#include "MenuPrincipalTeste.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/ui/MainMenuEx.h"
#include "core/UConfig.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UTButtonCategory.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfrmNovaEmpresa.h"
#include "shell/ui/UfrmSobre.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace Teste_UMenuPrincipal {

// Screens standing in for those of later subsystems; the guards know them by class name.
QString g_tipoContaNoConstrutor;
bool g_baixadasNoConstrutor = false;
int g_telasCriadas = 0;

class TlstContas : public QWidget
{
    Q_OBJECT
public:
    TlstContas()
    {
        g_tipoContaNoConstrutor = TipoContaAtual;
        ++g_telasCriadas;
    }
};

class TrptContas : public QWidget
{
    Q_OBJECT
public:
    TrptContas()
    {
        g_tipoContaNoConstrutor = TipoContaAtual;
        g_baixadasNoConstrutor = ContasBaixadasAtual;
        ++g_telasCriadas;
    }
};

class TlstPessoas : public QWidget
{
    Q_OBJECT
public:
    TlstPessoas() { ++g_telasCriadas; }
};

class TlstProtudos : public QWidget
{
    Q_OBJECT
};

// The counter sale exists: its stand-in has a name of its own, so that the two classes never meet
// in one program.
class TfrmVendaBalcaoFalsa : public QWidget
{
    Q_OBJECT
};

class TlstMovimentacaoNFe : public QWidget
{
    Q_OBJECT
};

class TlstTransferenciaLoja : public QWidget
{
    Q_OBJECT
};

class TlstServicos : public QWidget
{
    Q_OBJECT
};

class TfmdVendas : public QWidget
{
    Q_OBJECT
};

namespace {

// A fake device that answers the status report.
class SatFalso : public ISatMenu
{
public:
    QString AtualizarSoftwareSAT() override { return QStringLiteral("atualizado"); }
    void ExtrairLogs(const QString &) override {}
    void ComunicarSertificado(const QString &) override {}
    void BloquearSat() override {}
    void DesbloquearSat() override {}
    void TesteFimAFim() override {}
    QString ConsultarSat() override { return QStringLiteral("consultado"); }
    TStatusOperacionalSat GetStatusOperacional() override
    {
        TStatusOperacionalSat s;
        s.NSERIE = QStringLiteral("900004019");
        s.DH_CFe = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
        s.DH_ULTIMA = QDateTime(QDate(2024, 3, 6), QTime(10, 11, 12));
        return s;
    }
    TRespostaSat GetResposta() override { return {8000, QStringLiteral("Bloqueado")}; }
};

class UMenuPrincipalTest : public MenuPrincipalTeste
{
protected:
    void SetUp() override
    {
        MenuPrincipalTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL'"));
        window.show();
        g_tipoContaNoConstrutor.clear();
        g_telasCriadas = 0;
        TipoContaAtual.clear();
    }

    template <class T> void Vincula(const char *item)
    {
        m->RegistrarTela(QString::fromLatin1(item), NomeClasse(T::staticMetaObject),
                         [] { MDI.CriaForm<T>(); });
    }

    // An operator with exactly these menu rights, logged in, and the menu rebuilt.
    void OperadorCom(const QSet<QString> &direitos)
    {
        Admin();
        const int id = Operador(QStringLiteral("ANA"), QStringLiteral("Ana#Senha-31"));
        ASSERT_FALSE(uc->GravarDireitos(id, direitos, {}).HasError);
        uc->Logout();
        ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ANA"), QStringLiteral("Ana#Senha-31")));
        m->Atualizar();
    }

    bool Ligado(const char *item) const { return m->Item(QString::fromLatin1(item))->isEnabled(); }

    QStringList Botoes(int categoria) const
    {
        QStringList out;
        for (QToolButton *b : botoes->Categorias().at(categoria)->Items()) {
            if (b->isEnabled()) {
                out << b->text();
            }
        }
        return out;
    }

    int Telas() const { return int(area->subWindowList().size()); }

    QString Raw(const QString &chave)
    {
        return Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = '%1'")
                         .arg(chave))
            .toString();
    }
};

TEST_F(UMenuPrincipalTest, TheTreeHasItsMenusInOrderEveryItemNamedOnceAndTheThreeKeys)
{
    REQUIRE_TEST_DB();
    QStringList tops;
    for (const TMenuItemEx *top : menu->Items()) {
        tops << top->text();
    }
    EXPECT_EQ(QStringList({"Acesso", "Cadastro", "Clínica", "Processos", "Almoxarifado", "Vendas", "Rota", "Serviços",
                           "Estoque", "Financeiro", "SAT/MFe", "Manutenção"}),
              tops);

    QSet<QString> nomes;
    for (const TMenuItemEx *item : m->Itens()) {
        ASSERT_FALSE(item->objectName().isEmpty()) << item->text().toStdString();
        EXPECT_FALSE(nomes.contains(item->objectName())) << item->objectName().toStdString();
        nomes.insert(item->objectName());
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString(); // nothing before the rights
    }
    EXPECT_EQ(185, nomes.size()); // with the POS terminals under "Financeiro" > "Base"

    struct Case
    {
        const char *item;
        const char *caption;
        const char *atalho;
    };
    const Case cases[] = {
        {"CriacaoRapidadeProcessos1", "Criação Rápida de Processos", "F8"},
        {"ContasaReceber1", "Contas a &Receber", "F11"},
        {"PesquisadeProdutos1", "Pesquisa de Produtos", "F12"},
        {"APagar1", "A Pagar", ""},
        {"Gertec1", "Gertec", ""},
        {"TributacaoPISCOFINS1", "Tributação PIS\\COFINS", ""},
    };
    for (const Case &c : cases) {
        const TMenuItemEx *item = m->Item(QString::fromLatin1(c.item));
        ASSERT_NE(nullptr, item) << c.item;
        EXPECT_EQ(QString::fromUtf8(c.caption), item->text());
        EXPECT_EQ(QString::fromLatin1(c.atalho), item->shortcut().toString());
    }
    EXPECT_FALSE(m->Item(QStringLiteral("Estoqueporlocal1"))->isVisible());
    // The session report is opened from its item, so the item shows.
    EXPECT_TRUE(m->Item(QStringLiteral("FechamentodoCaixa1"))->isVisible());
    EXPECT_FALSE(m->Item(QStringLiteral("mnuServicos"))->isVisible());
    m->ControleMenu();
    EXPECT_TRUE(m->Item(QStringLiteral("mnuServicos"))->isVisible());
    EXPECT_TRUE(Ligado("mnuManutencao"));
    EXPECT_TRUE(Ligado("AtualizarSistema1"));

    // The two extra rights the catalogue names.
    EXPECT_EQ(2, TUserControl::CatalogoExtras().size());
    EXPECT_THROW(m->RegistrarTela(QStringLiteral("NaoExiste1"), QString(), [] {}), Exception);
}

TEST_F(UMenuPrincipalTest, AnOperatorSeesExactlyTheItemsAndButtonsHeHasTheRightTo)
{
    REQUIRE_TEST_DB();
    Vincula<TlstContas>("ContasaPagar1");
    Vincula<TrptContas>("APagar1");
    Vincula<TlstPessoas>("Pessoas1");
    Vincula<TlstProtudos>("Produtos1");
    // A right to the payables report only, and one to an item that opens no screen yet.
    OperadorCom({QStringLiteral("APagar1"), QStringLiteral("Pessoas1"), QStringLiteral("Produtos1"),
                 QStringLiteral("Pets1"), QStringLiteral("Fechar1")});

    struct Case
    {
        const char *item;
        bool ligado;
    };
    const Case cases[] = {
        {"APagar1", true},           {"Relatorios5", true},   {"mnuFinanceiro", true}, {"ContasaPagar1", false},
        {"ContasaReceber1", false},  {"Pessoas1", true},      {"Produtos1", true},     {"Pets1", false},
        {"Fechar1", true},           {"LoginLogout1", false}, {"mnuClinica", false},   {"mnuManutencao", true},
        {"AtualizarSistema1", true}, {"Backup1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.ligado, Ligado(c.item)) << c.item;
    }
    ASSERT_EQ(4, botoes->Categorias().size());
    EXPECT_EQ(QStringList({"Acesso", "Cadastro", "Estoque", "Financeiro"}),
              QStringList({botoes->Categorias()[0]->Caption(), botoes->Categorias()[1]->Caption(),
                           botoes->Categorias()[2]->Caption(), botoes->Categorias()[3]->Caption()}));
    EXPECT_EQ(QStringList({"Fechar"}), Botoes(0));
    EXPECT_EQ(QStringList({"Pessoas", "Produtos"}), Botoes(1));
    EXPECT_TRUE(Botoes(2).isEmpty());
    EXPECT_TRUE(Botoes(3).isEmpty()); // no payables button from the report's right

    // The button runs its item.
    QTest::mouseClick(botoes->findChild<QToolButton *>(QStringLiteral("btnPessoas1")), Qt::LeftButton);
    EXPECT_NE(nullptr, MDI.FindForm(QStringLiteral("TlstPessoas")));

    // Logged off, and rights that cannot be read: nothing but the maintenance menu.
    uc->Logout();
    m->Atualizar();
    EXPECT_FALSE(Ligado("Pessoas1"));
    m->Direitos = [](const QString &) -> bool { throw Exception(QStringLiteral("sem conexão")); };
    m->AplicarDireitos();
    for (const TMenuItemEx *item : m->Itens()) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    }
}

TEST_F(UMenuPrincipalTest, ASecondPressBringsTheOpenScreenToTheFrontAndCreatesNothing)
{
    REQUIRE_TEST_DB();
    Vincula<TlstPessoas>("Pessoas1");
    Vincula<TlstProtudos>("Produtos1");
    Admin();
    m->Atualizar();
    m->Item(QStringLiteral("Pessoas1"))->trigger();
    m->Item(QStringLiteral("Produtos1"))->trigger();
    ASSERT_EQ(2, Telas());
    EXPECT_EQ(QStringLiteral("TlstProtudos"), area->activeSubWindow()->widget()->objectName());
    m->Item(QStringLiteral("Pessoas1"))->trigger();
    EXPECT_EQ(2, Telas());
    EXPECT_EQ(1, g_telasCriadas);
    EXPECT_EQ(QStringLiteral("TlstPessoas"), area->activeSubWindow()->widget()->objectName());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UMenuPrincipalTest, TheOpeningModeIsSetBeforeTheScreenIsBuilt)
{
    REQUIRE_TEST_DB();
    Vincula<TlstContas>("ContasaPagar1");
    Vincula<TlstContas>("ContasaReceber1");
    for (const char *i : {"APagar1", "AReceber1", "Pagas1", "Recebidas1"}) {
        Vincula<TrptContas>(i);
    }
    Admin();
    m->Atualizar();
    struct Case
    {
        const char *item;
        const char *tipo;
        bool baixadas;
    };
    const Case cases[] = {
        {"ContasaPagar1", "D", false}, {"ContasaReceber1", "C", false}, {"APagar1", "D", false},
        {"AReceber1", "C", false},     {"Pagas1", "D", true},           {"Recebidas1", "C", true},
    };
    for (const Case &c : cases) {
        TipoContaAtual = QStringLiteral("X");
        ContasBaixadasAtual = !c.baixadas;
        g_tipoContaNoConstrutor.clear();
        m->Item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(QString::fromLatin1(c.tipo), g_tipoContaNoConstrutor) << c.item;
        if (QString::fromLatin1(c.item).contains(QStringLiteral("Contas"))) {
            EXPECT_NE(nullptr, MDI.FindForm(QStringLiteral("TlstContas"))) << c.item;
        } else {
            EXPECT_EQ(c.baixadas, g_baixadasNoConstrutor) << c.item;
        }
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UMenuPrincipalTest, OneAccountsListAtATime)
{
    REQUIRE_TEST_DB();
    Vincula<TlstContas>("ContasaPagar1");
    Vincula<TlstContas>("ContasaReceber1");
    Vincula<TlstPessoas>("Baixaporretornobancario1");
    Admin();
    m->Atualizar();
    m->Item(QStringLiteral("ContasaPagar1"))->trigger();
    ASSERT_EQ(1, Telas());
    for (const char *item : {"ContasaReceber1", "ContasaPagar1", "Baixaporretornobancario1"}) {
        presenter->shown.clear();
        m->Item(QString::fromLatin1(item))->trigger();
        ASSERT_EQ(1, presenter->shown.size()) << item;
        EXPECT_EQ(QStringLiteral("Uma janela de contas está aberta."), presenter->shown[0].text);
        EXPECT_EQ(QStringLiteral("Kelmora 0.1"), presenter->shown[0].caption);
        EXPECT_EQ(MsgFlags::Information, presenter->shown[0].flags);
    }
    EXPECT_EQ(QStringLiteral("D"), TipoContaAtual); // the refused press changed nothing
    EXPECT_EQ(1, Telas());
    EXPECT_EQ(1, g_telasCriadas);

    // Without an operator the bank return refuses too.
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IdOperadorLogado.clear();
    presenter->shown.clear();
    m->Item(QStringLiteral("Baixaporretornobancario1"))->trigger();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), presenter->shown[0].text);
    EXPECT_EQ(0, Telas());
}

TEST_F(UMenuPrincipalTest, TheStockTransferAndServiceListsAreGuardedAndSetTheirMode)
{
    REQUIRE_TEST_DB();
    Vincula<TlstMovimentacaoNFe>("EntradanoEstoque1");
    Vincula<TlstMovimentacaoNFe>("SaidanoEstoque1");
    Vincula<TlstTransferenciaLoja>("Entradas1");
    Vincula<TlstTransferenciaLoja>("Saidas1");
    Vincula<TlstServicos>("EntradadeServicos1");
    Vincula<TlstServicos>("SaidadeServicos1");
    Vincula<TlstPessoas>("Ajuste1");
    Admin();
    m->Atualizar();
    struct Case
    {
        const char *primeiro;
        const char *segundo;
        const char *mensagem; // "" for a silent refusal
        std::function<QString()> modo;
        const char *esperado;
    };
    const Case cases[] = {
        {"SaidanoEstoque1", "EntradanoEstoque1", "Uma janela do estoque já está aberta.",
         [] { return TipoMovimentoAtual; }, "S"},
        {"EntradanoEstoque1", "Ajuste1", "", [] { return TipoMovimentoAtual; }, "E"},
        {"Entradas1", "Saidas1", "Uma janela da Transferência já está aberta.", [] { return TipoMovimentoAtual; }, "E"},
        {"SaidadeServicos1", "EntradadeServicos1", "Uma janela do serviço já está aberta.",
         [] { return ServicoSaida ? QStringLiteral("saída") : QStringLiteral("entrada"); }, "saída"},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        m->Item(QString::fromLatin1(c.primeiro))->trigger();
        ASSERT_EQ(1, Abertas().size()) << c.primeiro;
        m->Item(QString::fromLatin1(c.segundo))->trigger();
        EXPECT_EQ(1, Abertas().size()) << c.segundo;
        EXPECT_EQ(QString::fromUtf8(c.esperado), c.modo()) << c.segundo;
        if (*c.mensagem) {
            ASSERT_EQ(1, presenter->shown.size()) << c.segundo;
            EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown[0].text);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << c.segundo;
        }
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UMenuPrincipalTest, TheCounterSaleTakesF8AndF11AndGivesThemBack)
{
    REQUIRE_TEST_DB();
    Vincula<TfrmVendaBalcaoFalsa>("VendaBalcao1");
    Vincula<TlstContas>("ContasaReceber1");
    Admin();
    m->Atualizar();
    TMenuItemEx *rapida = m->Item(QStringLiteral("CriacaoRapidadeProcessos1"));
    TMenuItemEx *receber = m->Item(QStringLiteral("ContasaReceber1"));

    m->Item(QStringLiteral("VendaBalcao1"))->trigger();
    ASSERT_NE(nullptr, MDI.FindForm(QStringLiteral("TfrmVendaBalcaoFalsa")));
    EXPECT_TRUE(rapida->shortcut().isEmpty());
    EXPECT_TRUE(receber->shortcut().isEmpty());
    EXPECT_EQ(QStringLiteral("F12"), m->Item(QStringLiteral("PesquisadeProdutos1"))->shortcut().toString());
    m->Item(QStringLiteral("VendaBalcao1"))->trigger(); // a second press takes nothing twice
    EXPECT_TRUE(receber->shortcut().isEmpty());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy disparos(receber, &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_EQ(0, disparos.count());

    MDI.FindForm(QStringLiteral("TfrmVendaBalcaoFalsa"))->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(nullptr, MDI.FindForm(QStringLiteral("TfrmVendaBalcaoFalsa")));
    EXPECT_EQ(QStringLiteral("F8"), rapida->shortcut().toString());
    EXPECT_EQ(QStringLiteral("F11"), receber->shortcut().toString());
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_EQ(1, disparos.count());
    EXPECT_NE(nullptr, MDI.FindForm(QStringLiteral("TlstContas")));
}

TEST_F(UMenuPrincipalTest, TokensAreStoredScrambledAndStayTheSame)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    struct Case
    {
        const char *item;
        const char *chave;
        const char *titulo;
    };
    const Case cases[] = {
        {"TokenCliente1", "SENHACLIENTE", "Token para liberação do Cliente:\r"},
        {"TokenDesconto1", "SENHADESCONTO", "Token para liberação do Desconto:\r"},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        m->Item(QString::fromLatin1(c.item))->trigger();
        ASSERT_EQ(1, presenter->shown.size()) << c.item;
        const ShownMessage msg = presenter->shown[0];
        EXPECT_EQ(QStringLiteral("timed"), msg.kind);
        EXPECT_EQ(tmAvisoAutomatico, msg.flags);
        EXPECT_EQ(QStringLiteral("Kelmora 0.1"), msg.caption);
        const QString titulo = QString::fromUtf8(c.titulo);
        ASSERT_TRUE(msg.text.startsWith(titulo)) << msg.text.toStdString();
        const QString token = msg.text.mid(titulo.size());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(token).hasMatch()) << token.toStdString();
        const QString gravado = Raw(QString::fromLatin1(c.chave));
        EXPECT_NE(token, gravado);
        EXPECT_FALSE(gravado.contains(token));
        EXPECT_EQ(token, UnscrambleText(gravado, GetScrambleKey(), 2));

        m->Item(QString::fromLatin1(c.item))->trigger();
        ASSERT_EQ(2, presenter->shown.size());
        EXPECT_EQ(msg.text, presenter->shown[1].text);
        EXPECT_EQ(gravado, Raw(QString::fromLatin1(c.chave)));
    }
}

// "Nova Empresa" opens its screen (what it makes is tested in the started program, tests/app);
// a second press brings the same screen forward.
TEST_F(UMenuPrincipalTest, NovaEmpresaOpensItsScreenOnce)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    ASSERT_TRUE(Ligado("NovaEmpresa1"));
    m->Item(QStringLiteral("NovaEmpresa1"))->trigger();
    m->Item(QStringLiteral("NovaEmpresa1"))->trigger();
    EXPECT_EQ(QStringList{QStringLiteral("TfrmNovaEmpresa")}, Abertas());
    auto *tela = qobject_cast<TfrmNovaEmpresa *>(MDI.FindForm(QStringLiteral("TfrmNovaEmpresa")));
    ASSERT_NE(nullptr, tela);
    EXPECT_EQ(QStringLiteral("Nova Empresa"), tela->windowTitle());
    for (const char *nome : {"edtNome", "edtBanco"}) {
        EXPECT_NE(nullptr, tela->findChild<QLineEdit *>(QLatin1String(nome))) << nome;
    }
    EXPECT_NE(nullptr, tela->findChild<QPushButton *>(QStringLiteral("btnCriar")));
}

TEST_F(UMenuPrincipalTest, DeviceOperationsWithoutADeviceSaySoAndTheStatusReportShowsItsMoments)
{
    REQUIRE_TEST_DB();
    Admin();
    m->Atualizar();
    struct Case
    {
        const char *item;
        const char *prefixo;
    };
    const Case cases[] = {
        {"AtualizarSATMFe1", "TfrmPrincipal.AtualizarSAT: \rSAT/MFe não inicializado\r"},
        {"ExtrairLogs1", "TfrmPrincipal.ExtrairLogs: \rSAT/MFe não inicializado\r"},
        {"ComunicarCertificado1", "TfrmPrincipal.ComunicarCertificado: \rSAT/MFe não inicializado\r"},
        {"Bloquear1", "TfrmPrincipal.Bloquear: \rSAT/MFe não inicializado\r"},
        {"Desbloquear1", "TfrmPrincipal.Desbloquear: \rSAT/MFe não inicializado\r"},
        {"TesteFimaFim1", "TfrmPrincipal.TesteFimaFim: \rSAT/MFe não inicializado\r"},
        {"ConsultarSATMFe1", "TfrmPrincipal.ConsultarSATMFe: \rSAT/MFe não inicializado\r"},
        {"ConsultarStatusOperacional1", "ConsultarStatusOperacional: \r"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(Ligado(c.item)) << c.item;
        presenter->shown.clear();
        m->Item(QString::fromLatin1(c.item))->trigger();
        ASSERT_EQ(1, presenter->shown.size()) << c.item;
        EXPECT_EQ(QString::fromUtf8(c.prefixo) + QStringLiteral("SAT/MFe não inicializado"), presenter->shown[0].text);
        EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    }

    SatFalso sat;
    m->Sat = &sat;
    presenter->shown.clear();
    m->Item(QStringLiteral("ConsultarStatusOperacional1"))->trigger();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Retorno do status operacional"), presenter->shown[0].caption);
    const QStringList linhas = presenter->shown[0].text.split(QLatin1Char('\r'));
    EXPECT_EQ(QStringLiteral("RETORNO DO STATUS OPERACIONAL"), linhas.value(1));
    EXPECT_TRUE(linhas.contains(QStringLiteral("DH_ULTIMA......: 06/03/2024 10:11:12")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("DH_CFe.........: 05/03/2024 09:08:07")));

    // A No answer does nothing; Yes shows the device's answer.
    presenter->shown.clear();
    presenter->answers = {MsgResult::No, MsgResult::Yes};
    m->Item(QStringLiteral("Bloquear1"))->trigger();
    m->Item(QStringLiteral("Bloquear1"))->trigger();
    ASSERT_EQ(3, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("08000 Bloqueado"), presenter->shown[2].text);
}

TEST_F(UMenuPrincipalTest, SettingsOpenByTheRightWithoutAPassword)
{
    REQUIRE_TEST_DB();
    m->RegistrarTela(QStringLiteral("Configuracoes1"), QStringLiteral("TlstPessoas"),
                     [] { MDI.CriaForm<TlstPessoas>(); });
    OperadorCom({QStringLiteral("Configuracoes1")});
    ASSERT_TRUE(Ligado("Configuracoes1"));
    m->Item(QStringLiteral("Configuracoes1"))->trigger();
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(1, Telas());
}

TEST_F(UMenuPrincipalTest, ButtonsFailWithTheirPrefixAndFechar)
{
    REQUIRE_TEST_DB();
    TMainMenuEx vazio;
    TMenuPrincipal semMenu(&window, &vazio, botoes);
    try {
        semMenu.MontaBotao();
        FAIL() << "no failure";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("CriaBotoesItem de menu inexistente: TrocarSenha1"), e.message());
    }

    Admin();
    m->Atualizar();
    ASSERT_TRUE(window.isVisible());
    m->Item(QStringLiteral("Fechar1"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

// Every door asks for the item's right: the menu's own call (what the reminders and the hooks
// of the table of screens run), and a screen of the table opened from another screen, in the
// mode it is opened in.
TEST_F(UMenuPrincipalTest, EveryDoorRefusesAnItemWithoutItsRight)
{
    REQUIRE_TEST_DB();
    Vincula<TlstContas>("ContasaPagar1");
    Vincula<TlstContas>("ContasaReceber1");
    Vincula<TlstPessoas>("Pessoas1");
    OperadorCom({QStringLiteral("ContasaReceber1")});
    presenter->shown.clear();
    for (const char *item : {"Pessoas1", "ContasaPagar1", "Backup1", "TokenCliente1"}) {
        SCOPED_TRACE(item);
        presenter->shown.clear();
        m->Executar(QString::fromLatin1(item));
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
        EXPECT_EQ(0, Telas());
    }
    // From another screen: the payables need their own right, the receivables open.
    presenter->shown.clear();
    TipoContaAtual = QStringLiteral("D");
    MDI.CriaForm<TlstContas>();
    EXPECT_EQ(nullptr, MDI.FormCriado());
    EXPECT_EQ(0, Telas());
    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
    MDI.CriaForm<TlstPessoas>();
    EXPECT_EQ(0, Telas());
    presenter->shown.clear();
    TipoContaAtual = QStringLiteral("C");
    MDI.CriaForm<TlstContas>();
    EXPECT_NE(nullptr, MDI.FormCriado());
    EXPECT_EQ(1, Telas());
    EXPECT_TRUE(presenter->shown.isEmpty());
    // A screen outside the table (a record screen of a list) is its list's business.
    class TfchAlgo : public QWidget
    {
    };
    MDI.CriaForm(QStringLiteral("TfchAlgo"), [] { return new TfchAlgo; });
    EXPECT_EQ(2, Telas());
}

// An administrator on another workstation removes a right, then locks the operator: each holds
// at the next screen opened here, without a new login; the locked operator's session ends.
TEST_F(UMenuPrincipalTest, ARightRemovedAndALockOnAnotherWorkstationHoldAtTheNextScreen)
{
    REQUIRE_TEST_DB();
    Vincula<TlstPessoas>("Pessoas1");
    Vincula<TlstProtudos>("Produtos1");
    Vincula<TlstContas>("ContasaReceber1");
    OperadorCom({QStringLiteral("Pessoas1"), QStringLiteral("Produtos1"), QStringLiteral("ContasaReceber1")});
    int logouts = 0;
    m->LoginLogout = [&] { ++logouts; };
    const int id = uc->IdOperador();
    m->Executar(QStringLiteral("Pessoas1"));
    ASSERT_EQ(1, Telas());

    Exec(QStringLiteral("DELETE FROM acesso_menu WHERE idOperador = %1 AND menu = 'Produtos1'").arg(id));
    presenter->shown.clear();
    m->Executar(QStringLiteral("Produtos1"));
    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
    EXPECT_EQ(1, Telas());
    EXPECT_TRUE(uc->Logado());

    // Locked: the next screen opened, even a record screen of a list outside the table, ends
    // the session.
    Exec(QStringLiteral("UPDATE acesso_operadores SET status = 1 WHERE idOperador = %1").arg(id));
    presenter->shown.clear();
    MDI.CriaForm(QStringLiteral("TfchAlgo"), [] {
        ADD_FAILURE() << "built";
        return new QWidget;
    });
    EXPECT_EQ(1, Telas());
    EXPECT_FALSE(uc->Logado());
    EXPECT_EQ(1, logouts);
    EXPECT_EQ(QStringLiteral("Sua sessão foi encerrada: o operador foi bloqueado pelo administrador."),
              presenter->lastText());
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados WHERE idOperador = %1").arg(id)));
    presenter->shown.clear();
    m->Executar(QStringLiteral("Pessoas1"));
    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
}

// The sale screen is also the order list's record screen: from the list the order list's right
// opens it, as a direct sale it needs its own.
TEST_F(UMenuPrincipalTest, TheOrderListsRightOpensItsSaleButNotADirectSale)
{
    REQUIRE_TEST_DB();
    Vincula<TfmdVendas>("VendaDireta1");
    OperadorCom({QStringLiteral("Pedidos1")});
    presenter->shown.clear();
    VendaDiretaAtiva = true;
    MDI.CriaForm<TfmdVendas>();
    EXPECT_EQ(0, Telas());
    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
    VendaDiretaAtiva = false;
    MDI.CriaForm<TfmdVendas>();
    EXPECT_EQ(1, Telas());
}

TEST(UfrmSobre, ShowsTheVersionAndTheHistory)
{
    TfrmSobre sobre;
    EXPECT_EQ(QStringLiteral("Kelmora"), sobre.findChild<QLabel *>(QStringLiteral("lblProduto"))->text());
    EXPECT_EQ(QStringLiteral("Versão Atual: ") + GetFileVersion(),
              sobre.findChild<QLabel *>(QStringLiteral("lblVersao"))->text());
    EXPECT_EQ(QStringLiteral("Sair"), sobre.findChild<QPushButton *>(QStringLiteral("btnSair"))->text());

    QStringList arvore;
    bool expandido = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dlg);
        auto *tv = dlg->findChild<QTreeWidget *>(QStringLiteral("tvVersoes"));
        ASSERT_NE(nullptr, tv);
        for (int i = 0; i < tv->topLevelItemCount(); ++i) {
            arvore << tv->topLevelItem(i)->text(0);
            for (int j = 0; j < tv->topLevelItem(i)->childCount(); ++j) {
                arvore << QStringLiteral("  ") + tv->topLevelItem(i)->child(j)->text(0);
            }
        }
        expandido = tv->topLevelItem(1)->isExpanded();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnSair")), Qt::LeftButton);
    });
    QTest::mouseClick(sobre.findChild<QPushButton *>(QStringLiteral("btnVersoes")), Qt::LeftButton);
    EXPECT_EQ(QStringList({"Versão 1.0.0.1 20/03/2019", "  Versão Inicial", "Versão 1.0.0.2 21/05/2019", "  "}),
              arvore);
    EXPECT_TRUE(expandido);
}

} // namespace

} // namespace Teste_UMenuPrincipal

#include "UMenuPrincipal_test.moc"
