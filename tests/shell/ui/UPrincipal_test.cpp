// The main window against the private server: the start from an empty server (start check with
// the real migration) to the logged-in window, the login watch and the logout, the replication
// monitor with an injected clock, the SPED reminder, the close rules with the TEF day end and the
// automatic backup, and the screenshot of the window after the login.
#include "InicioProgramaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/ui/MainMenuEx.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/ui/UMDI.h"
#include "core/ui/UTButtonCategory.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "database/UDefZUVO.h"
#include "app/UTelas.h"
#include "devices/UControleCaixa.h"
#include "shell/ui/UPrincipal.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfrmLogin.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace Teste_UPrincipal {

namespace {


// A SAT driver as the device code hands it to the shell: SatAtual and the menu's operations.
struct SatAtualTeste : ISatAtual, ISatMenu
{
    QString AtualizarSoftwareSAT() override { return QString(); }
    void ExtrairLogs(const QString &) override {}
    void ComunicarSertificado(const QString &) override {}
    void BloquearSat() override {}
    void DesbloquearSat() override {}
    void TesteFimAFim() override {}
    QString ConsultarSat() override { return QString(); }
    TStatusOperacionalSat GetStatusOperacional() override { return {}; }
    TRespostaSat GetResposta() override { return {}; }
};

struct TefTeste : ITefAtual
{
    int *dias;
    bool falha;
    TefTeste(int *d, bool f) : dias(d), falha(f) {}
    void FinalizarDia() override
    {
        ++*dias;
        if (falha) {
            throw Exception(QStringLiteral("pinpad desligado"));
        }
    }
};

// A screen that will not close (an edit not saved).
class TelaTeimosa : public QWidget
{
protected:
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

bool Espera(const std::function<bool()> &cond, int ms = 8000)
{
    return InicioPrograma_Espera(cond, ms);
}

class UPrincipalTest : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_principal"); }

    // The start of the program on an empty server: company file, start check with the real
    // migration and the update lock, generated statements. Once per program.
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        QCoreApplication::setApplicationName(QStringLiteral("Kelmora"));
        TfrmPrincipal::RegistrarTelas = RegistrarTelas;
        home = new QTemporaryDir;
        const QString arquivo = InicioPrograma_ArquivoEmpresa(*home, Schema());

        ScriptedPresenter::Install();
        dm = new TDM1;
        LigarDefinicaoEAtualizador(*dm);
        dm->EscolherEmpresa = [arquivo](QString &a) {
            a = arquivo;
            return true;
        };
        dm->ObterControleCaixa = [](TConexao &c) { TControleCaixa::GetInstance(&c); };
        dm->ChkBanco();
        if (StartupOk) {
            dm->CriaUpdateSQL();
        }
    }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
        TControleCaixa::DeleteInstance();
        TConfigIni::DeleteInstance();
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
        }
        delete home;
        qunsetenv("KELMORA_HOME");
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk) << "the start check failed";
        presenter = &ScriptedPresenter::Install();
        TConfigIni *ini = TConfigIni::GetInstance();
        ini->SetBackupAutomatico(false);
        ini->SetTelaInicial(0);
        ini->SetSincronizar(false);
        ini->TEF()->SetAtivarTEF(false);
        Exec(QStringLiteral("DELETE FROM sql_sync"));
        IdOperadorLogado.clear();
        NomeOperadorLogado.clear();
        dm->ZConnection->Commit();
    }
    void TearDown() override
    {
        if (w) {
            w->TimerChkSincronizacao->stop();
            w.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FabricaTef = nullptr;
        FabricaSat = nullptr;
        if (dm) {
            dm->TimerSPED->stop();
            dm->ZConnection->Rollback();
        }
    }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    static QVariant Valor(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // The window shown, its start timer run: the login window is open.
    void Abrir()
    {
        w = std::make_unique<TfrmPrincipal>(*dm);
        w->VerificarAtualizacao = [this] { ++atualizacoes; };
        w->resize(1024, 768);
        w->show();
        ASSERT_TRUE(Espera([this] { return Login() != nullptr; }));
    }
    TfrmLoginWindow *Login() const
    {
        for (QWidget *t : w->TelasAbertas()) {
            if (auto *l = qobject_cast<TfrmLoginWindow *>(t)) {
                return l;
            }
        }
        return nullptr;
    }
    void Digita(QWidget *janela, const char *nome, const QString &texto)
    {
        auto *e = janela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // Logs in through the login window (the first administrator on an empty table) and waits
    // for the login watch.
    void Entrar(const QString &login, const QString &senha)
    {
        TfrmLoginWindow *l = Login();
        ASSERT_NE(nullptr, l);
        if (l->PrimeiroAdministrador()) {
            Digita(l, "edtNome", QStringLiteral("Administrador"));
            Digita(l, "edtConfirmaSenha", senha);
        }
        Digita(l, "edtUsuario", login);
        Digita(l, "edtSenha", senha);
        QTest::mouseClick(l->findChild<QPushButton *>(QStringLiteral("btnEntrar")), Qt::LeftButton);
        ASSERT_TRUE(Espera([this] { return w->LoginConcluido() && !w->Timer1->isActive(); }));
    }
    void EntrarAdmin()
    {
        if (Login()->PrimeiroAdministrador()) {
            Digita(Login(), "edtConfirmaSenha", QStringLiteral("Adm!n#77"));
        }
        Entrar(QStringLiteral("ADMIN"), QStringLiteral("Adm!n#77"));
    }
    QAction *Acao(const char *nome) { return w->findChild<QAction *>(QString::fromLatin1(nome)); }

    static inline QTemporaryDir *home = nullptr;
    static inline TDM1 *dm = nullptr;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TfrmPrincipal> w;
    int atualizacoes = 0;
};

TEST_F(UPrincipalTest, FromAnEmptyServerToTheLoggedInMainWindow)
{
    // The start check migrated the empty server; the first-run settings are written.
    EXPECT_GT(
        Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(Schema()))
            .toInt(),
        90);
    Exec(QStringLiteral("DELETE FROM empresa"));
    Exec(QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, uf, crt) VALUES "
                        "('PET SHOP AMIGO LTDA', 'AMIGO', '12.345.678/0001-95', 'EX', 1)"));
    dm->ZConnection->Commit();
    TConfigIni::GetInstance()->SetTelaInicial(1);
    int vendaDireta = 0;

    w = std::make_unique<TfrmPrincipal>(*dm);
    w->VerificarAtualizacao = [this] { ++atualizacoes; };
    w->AbrirVendaDireta = [&vendaDireta] { ++vendaDireta; };
    EXPECT_EQ(QStringLiteral("PET SHOP AMIGO LTDA"), Empresa.RazaoSocial);
    EXPECT_EQ(QStringLiteral("12345678000195"), Empresa.CNPJ);
    EXPECT_EQ(1, Empresa.CRT);
    EXPECT_FALSE(Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE chave = 'TPEMISSAO'")).isNull());
    EXPECT_EQ(w.get(), frmPrincipal);
    EXPECT_TRUE(w->TimerProcessosPendentes->isActive());
    EXPECT_FALSE(w->Timer1->isActive());

    w->resize(1024, 768);
    w->show();
    ASSERT_TRUE(Espera([this] { return Login() != nullptr; }));
    EXPECT_EQ(QStringLiteral("Kelmora ") + GetFileVersion(), w->windowTitle());
    EXPECT_EQ(QStringLiteral("PET SHOP AMIGO LTDA"), w->StatusPanel(0)->text());
    EXPECT_EQ(w->MdiArea(), MDI.FormPai());
    EXPECT_EQ(1, atualizacoes);
    EXPECT_TRUE(w->Timer1->isActive());
    // Before the login nothing but the login window: no start screen, every entry off.
    EXPECT_EQ(1, w->TelasAbertas().size());
    EXPECT_EQ(0, vendaDireta);
    EXPECT_FALSE(Acao("Acesso1")->isEnabled());
    EXPECT_FALSE(Acao("Backup1")->isEnabled());
    EXPECT_TRUE(w->CategoryButtonsEx()->Categorias().first()->Items().isEmpty());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT @IdUser")).isNull());

    ASSERT_TRUE(Login()->PrimeiroAdministrador());
    EntrarAdmin();

    EXPECT_TRUE(w->TelasAbertas().isEmpty());
    EXPECT_EQ(QStringLiteral(" Operador: Administrador"), w->StatusPanel(1)->text());
    const QString id =
        Valor(QStringLiteral("SELECT idOperador FROM acesso_operadores WHERE login = 'ADMIN'")).toString();
    EXPECT_EQ(id, IdOperadorLogado);
    EXPECT_EQ(id, Valor(QStringLiteral("SELECT @IdUser")).toString());
    EXPECT_EQ(QStringLiteral("Administrador"), Valor(QStringLiteral("SELECT @User")).toString());
    EXPECT_TRUE(Acao("Acesso1")->isEnabled());
    EXPECT_TRUE(Acao("Backup1")->isEnabled());
    QStringList botoes;
    for (QToolButton *b : w->CategoryButtonsEx()->Categorias().first()->Items()) {
        botoes << b->toolTip();
    }
    EXPECT_EQ((QStringList{QStringLiteral("Trocar Senha"), QStringLiteral("Login / Logout"), QStringLiteral("Fechar")}),
              botoes);
    EXPECT_EQ(1, vendaDireta); // the start screen, once the login has completed

    // The users screen from the menu opens as a child window.
    Acao("Acesso1")->trigger();
    ASSERT_EQ(1, w->TelasAbertas().size());
    EXPECT_STREQ("TfrmUsuarios", w->TelasAbertas().first()->metaObject()->className());
    w->TelasAbertas().first()->close();
    Espera([this] { return w->TelasAbertas().isEmpty(); });

    // The picture of the window after the login, for the README.
    QCoreApplication::processEvents();
    const QString pasta = qEnvironmentVariableIsEmpty("KELMORA_SCREENSHOT_DIR")
                              ? QCoreApplication::applicationDirPath()
                              : qEnvironmentVariable("KELMORA_SCREENSHOT_DIR");
    EXPECT_TRUE(w->grab().save(QDir(pasta).filePath(QStringLiteral("principal.png"))));
    TConfigIni::GetInstance()->SetTelaInicial(0);
}

TEST_F(UPrincipalTest, LogoutClearsTheSessionThenAnotherOperatorLogsIn)
{
    Abrir();
    EntrarAdmin();
    TOperador op;
    op.nomeExibicao = QStringLiteral("Paulo");
    op.login = QStringLiteral("PAULO");
    ASSERT_FALSE(w->UserControl1()->SalvarOperador(op, QStringLiteral("Paulo:31")).HasError);
    const QString idAdmin = IdOperadorLogado;

    // A screen that refuses to close keeps the operator logged in.
    MDI.CriaForm(QStringLiteral("TelaTeimosa"), [] { return new TelaTeimosa; });
    w->LoginLogout1Click();
    EXPECT_EQ(MsgFlags::Warning, presenter->shown.last().flags);
    EXPECT_EQ(QStringLiteral("O logout não foi feito.\rFeche as telas abertas e tente novamente."),
              presenter->lastText());
    EXPECT_TRUE(w->UserControl1()->Logado());
    EXPECT_EQ(idAdmin, Valor(QStringLiteral("SELECT @IdUser")).toString());
    EXPECT_EQ(nullptr, Login());
    delete w->TelasAbertas().first()->parentWidget();

    // The screens of the operator leaving close through their own close.
    Acao("TrocarSenha1")->trigger();
    ASSERT_EQ(1, w->TelasAbertas().size());
    w->LoginLogout1Click();
    EXPECT_TRUE(Valor(QStringLiteral("SELECT @IdUser")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT @User")).isNull());
    EXPECT_FALSE(w->UserControl1()->Logado());
    ASSERT_NE(nullptr, Login());
    EXPECT_EQ(1, w->TelasAbertas().size());
    EXPECT_FALSE(Acao("Acesso1")->isEnabled());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(idAdmin, IdOperadorLogado); // until the next login completes

    Entrar(QStringLiteral("PAULO"), QStringLiteral("Paulo:31"));
    const QString idPaulo =
        Valor(QStringLiteral("SELECT idOperador FROM acesso_operadores WHERE login = 'PAULO'")).toString();
    EXPECT_EQ(idPaulo, IdOperadorLogado);
    EXPECT_EQ(idPaulo, Valor(QStringLiteral("SELECT @IdUser")).toString());
    EXPECT_EQ(QStringLiteral("Paulo"), Valor(QStringLiteral("SELECT @User")).toString());
    EXPECT_EQ(QStringLiteral(" Operador: Paulo"), w->StatusPanel(1)->text());
    EXPECT_FALSE(Acao("Acesso1")->isEnabled()); // Paulo has no rights
    EXPECT_TRUE(w->CategoryButtonsEx()->Categorias().first()->Items().isEmpty());
}

TEST_F(UPrincipalTest, WithoutInternetTheTaxTableIsLeftForTheNextStartWithoutAMessage)
{
    Exec(QStringLiteral("DELETE FROM empresa"));
    Exec(QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, uf, crt) VALUES ('LOJA', 'LOJA', "
                        "'12345678000195', 'SP', 1)"));
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave = 'IBPTAXSEMESTRE'"));
    // Nobody listens on the port of the download address.
    SetCfgText(*dm->ZConnection, Cfg::InfoGeral_IBPTaxURL, QStringLiteral("http://127.0.0.1:1/tabela.csv"), true);
    w = std::make_unique<TfrmPrincipal>(*dm);
    EXPECT_EQ(QStringLiteral("SP"), Empresa.UF);
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(-1, CfgInt(*dm->ZConnection, Cfg::InfoGeral_IBPTaxSemestre));
    Exec(QStringLiteral("UPDATE empresa SET uf = 'EX'"));
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave = 'IBPTAXURL'"));
    dm->ZConnection->Commit();
}

TEST_F(UPrincipalTest, TheLogoutButtonRebuildsThePanelItSitsOn)
{
    Abrir();
    EntrarAdmin();
    QToolButton *logout = nullptr;
    for (QToolButton *b : w->CategoryButtonsEx()->Categorias().first()->Items()) {
        if (b->toolTip() == QStringLiteral("Login / Logout")) {
            logout = b;
        }
    }
    ASSERT_NE(nullptr, logout);
    QTest::mouseClick(logout, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->UserControl1()->Logado());
    EXPECT_NE(nullptr, Login());
    EXPECT_EQ(1, w->findChildren<TCategoryButtonsEx *>().size());
}

TEST_F(UPrincipalTest, PendingProcessesAreAskedAboutOnlyForALoggedInOperator)
{
    Abrir();
    EntrarAdmin();
    int abertas = 0;
    w->AbrirManutencaoProcessos = [&abertas] { ++abertas; };
    Exec(QStringLiteral("DELETE FROM processos"));
    Exec(QStringLiteral("INSERT INTO processos (idProprietario, descricao) VALUES (%1, 'NOVO')").arg(IdOperadorLogado));
    dm->ZConnection->Commit();
    presenter->answers = {MsgResult::Yes};
    w->TimerProcessosPendentesTimer();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Você possui processos pendentes.\r\rDeseja visualizar os processos?"),
              presenter->lastText());
    EXPECT_EQ(QStringLiteral("Processos"), presenter->shown.last().caption);
    EXPECT_EQ(1, abertas);

    presenter->shown.clear();
    w->LoginLogout1Click();
    w->TimerProcessosPendentesTimer(); // logged out: nothing opens for the operator who left
    EXPECT_TRUE(presenter->shown.isEmpty());
    Exec(QStringLiteral("DELETE FROM processos"));
    dm->ZConnection->Commit();
}

// The reminder offers the maintenance screen only to an operator with its right, and every ten
// minutes reads the operator again: one locked by an administrator meanwhile is logged off.
TEST_F(UPrincipalTest, TheReminderNeedsTheRightAndEndsALockedOperatorsSession)
{
    Abrir();
    EntrarAdmin();
    TOperador beto;
    beto.nomeExibicao = QStringLiteral("Beto");
    beto.login = QStringLiteral("BETO");
    beto.email = QStringLiteral("beto@loja.test");
    const TReturnInteger id = w->UserControl1()->SalvarOperador(beto, QStringLiteral("Beto#Senha-62"));
    ASSERT_FALSE(id.HasError) << id.Mensage.toStdString();
    ASSERT_FALSE(w->UserControl1()->GravarDireitos(id.Value, {QStringLiteral("Pessoas1")}, {}).HasError);
    w->LoginLogout1Click();
    Entrar(QStringLiteral("BETO"), QStringLiteral("Beto#Senha-62"));
    ASSERT_TRUE(w->UserControl1()->Logado());
    int abertas = 0;
    w->AbrirManutencaoProcessos = [&abertas] { ++abertas; };
    Exec(QStringLiteral("DELETE FROM processos"));
    Exec(QStringLiteral("INSERT INTO processos (idProprietario, descricao) VALUES (%1, 'NOVO')").arg(id.Value));
    dm->ZConnection->Commit();
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    w->TimerProcessosPendentesTimer();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(0, abertas);

    Exec(QStringLiteral("UPDATE acesso_operadores SET status = 1 WHERE idOperador = %1").arg(id.Value));
    dm->ZConnection->Commit();
    w->TimerProcessosPendentesTimer();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Sua sessão foi encerrada: o operador foi bloqueado pelo administrador."),
              presenter->lastText());
    EXPECT_FALSE(w->UserControl1()->Logado());
    EXPECT_NE(nullptr, Login());
    EXPECT_EQ(0, abertas);
    Exec(QStringLiteral("DELETE FROM processos"));
    dm->ZConnection->Commit();
}

TEST_F(UPrincipalTest, ReplicationMonitorCases)
{
    Abrir();
    const QDateTime alterado(QDate(2026, 3, 10), QTime(14, 0, 0));
    struct Case
    {
        const char *nome;
        int linhas;    // rows waiting in the journal
        int minutos;   // age of the oldest one
        int intervalo; // next check, ms
        int pendentes; // shown in panel 2
        bool aviso;    // the timed warning
    };
    const Case cases[] = {
        {"no rows: nothing changes", 0, 0, 3600000, 0, false},
        {"61 minutes: stalled", 2, 61, 600000, 2, true},
        {"no rows after a stall: panel keeps its state", 0, 0, 600000, 2, false},
        {"59 minutes: running", 3, 59, 3600000, 0, false},
    };
    for (const Case &c : cases) {
        Exec(QStringLiteral("DELETE FROM sql_sync"));
        for (int i = 0; i < c.linhas; ++i) {
            Exec(QStringLiteral("INSERT INTO sql_sync (ordem, alterado, tabela, transacao, versao, `sql`) VALUES "
                                "(%1, '%2', 'pessoas', 1, 1, 'SELECT 1')")
                     .arg(i)
                     .arg(alterado.addSecs(i * 30).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        }
        dm->ZConnection->Commit();
        w->Agora = [&] { return alterado.addSecs(c.minutos * 60); };
        presenter->shown.clear();
        w->TimerChkSincronizacaoTimer();
        EXPECT_TRUE(w->TimerChkSincronizacao->isActive()) << c.nome;
        EXPECT_EQ(c.intervalo, w->TimerChkSincronizacao->interval()) << c.nome;
        EXPECT_EQ(c.pendentes, w->RegistrosPendentes()) << c.nome;
        const QImage painel = w->StatusPanel(2)->grab().toImage();
        EXPECT_EQ(c.pendentes > 0, painel.pixelColor(2, 2) == TfrmPrincipal::CorSincronizacaoParada()) << c.nome;
        if (c.pendentes > 0) {
            EXPECT_EQ(QStringLiteral("SINCRONIZAÇÃO PARADA! 2 REGISTROS PENDENTES!"), w->StatusPanel(2)->text());
        }
        ASSERT_EQ(c.aviso ? 1 : 0, presenter->shown.size()) << c.nome;
        if (c.aviso) {
            const ShownMessage &m = presenter->shown.first();
            EXPECT_EQ(QStringLiteral("timed"), m.kind);
            EXPECT_EQ(QStringLiteral("Sincronização parada"), m.caption);
            EXPECT_EQ(QStringLiteral("A sincronização com o servidor on-line está parada.\rPor favor contacte o "
                                     "suporte técnico.\r2 Registros pendentes."),
                      m.text);
        }
    }
    Exec(QStringLiteral("DELETE FROM sql_sync"));
    dm->ZConnection->Commit();
}

TEST_F(UPrincipalTest, TheMonitorRunsOnlyInSynchronisedMode)
{
    for (bool sincronizar : {false, true}) {
        TConfigIni::GetInstance()->SetSincronizar(sincronizar);
        Abrir();
        EXPECT_EQ(sincronizar, w->TimerChkSincronizacao->isActive());
        EXPECT_EQ(3600000, w->TimerChkSincronizacao->interval());
        w.reset();
    }
}

TEST_F(UPrincipalTest, SpedReminderArmsFromTheThirdDayOfAMonthNotYetGenerated)
{
    struct Case
    {
        QDate hoje;
        const char *mesGerado;
        const char *obrigado;
        bool armado;
    };
    const Case cases[] = {
        {QDate(2026, 3, 3), "", "True", true},         {QDate(2026, 3, 2), "", "True", false},
        {QDate(2026, 3, 1), "", "True", false},        {QDate(2026, 3, 20), "03/2026", "True", false},
        {QDate(2026, 3, 20), "02/2026", "True", true}, {QDate(2026, 3, 20), "", "False", false},
    };
    for (const Case &c : cases) {
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave = 'MESSPED'"));
        if (*c.mesGerado) {
            SetCfgText(*dm->ZConnection, Cfg::InfoGeral_MesSPED, QString::fromLatin1(c.mesGerado));
        }
        SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("ObrigadoSPEDA"), QString::fromLatin1(c.obrigado), true,
                  *dm->ZConnection);
        dm->TimerSPED->stop();
        w = std::make_unique<TfrmPrincipal>(*dm);
        w->VerificarAtualizacao = [] {};
        w->Agora = [&c] { return QDateTime(c.hoje, QTime(9, 0)); };
        w->TimerInicioTimer();
        EXPECT_EQ(c.armado, dm->TimerSPED->isActive()) << c.hoje.toString().toStdString() << " " << c.mesGerado;
        w.reset();
    }
    dm->TimerSPED->stop();
}

TEST_F(UPrincipalTest, CloseRules)
{
    Abrir();
    struct Case
    {
        const char *nome;
        bool outraTela;
        int resposta;
        bool fecha;
        const char *texto;
        int flags;
    };
    const Case cases[] = {
        {"login window alone, No", false, MsgResult::No, false, "Deseja encerrar a aplicação?", MsgFlags::Question},
        {"another screen open", true, MsgResult::Yes, false,
         "O sistema não pode ser encerrado.\rUma ou mais telas estão abertas.", MsgFlags::Warning},
        {"login window alone, Yes", false, MsgResult::Yes, true, "Deseja encerrar a aplicação?", MsgFlags::Question},
    };
    for (const Case &c : cases) {
        QWidget *outra = nullptr;
        if (c.outraTela) {
            MDI.CriaForm(QStringLiteral("QWidget"), [] { return new QWidget; });
            outra = MDI.FormCriado();
        }
        presenter->shown.clear();
        presenter->answers = {c.resposta};
        EXPECT_EQ(c.fecha, w->close()) << c.nome;
        ASSERT_EQ(1, presenter->shown.size()) << c.nome;
        EXPECT_EQ(QString::fromUtf8(c.texto), presenter->lastText()) << c.nome;
        EXPECT_EQ(c.flags, presenter->shown.last().flags) << c.nome;
        if (outra) {
            outra->close();
            Espera([this] { return w->TelasAbertas().size() == 1; });
        }
    }
}

TEST_F(UPrincipalTest, NoScreenOpenAsksToo)
{
    Abrir();
    EntrarAdmin();
    presenter->answers = {MsgResult::No};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(QStringLiteral("Deseja encerrar a aplicação?"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Kelmora"), presenter->shown.last().caption);
}

TEST_F(UPrincipalTest, ClosingEndsTheTefDayIgnoringItsFailureAndMakesTheAutomaticBackup)
{
    TConfigIni::GetInstance()->TEF()->SetAtivarTEF(true);
    TConfigIni::GetInstance()->SetBackupAutomatico(true);
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'BACKUP' AND chave = 'DATA'"));
    dm->ZConnection->Commit();
    struct Case
    {
        const char *nome;
        bool falhaTef;
        bool logado;
        int janelas; // the day's manual backup window
    };
    const Case cases[] = {
        {"logged in, TEF fails", true, true, 1},
        {"nobody logged in", false, false, 0},
    };
    const QString arquivo = ProgramFolder() + QStringLiteral("Backup/") + dm->ZConnection->Database +
                            QStringLiteral("_autoBkp_ ") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                            QStringLiteral(".sql");
    for (const Case &c : cases) {
        QFile::remove(arquivo);
        int dias = 0;
        FabricaTef = [&](TConexao &) { return std::make_unique<TefTeste>(&dias, c.falhaTef); };
        Abrir();
        ASSERT_NE(nullptr, TefAtual) << c.nome;
        if (c.logado) {
            EntrarAdmin();
        }
        int janelas = 0;
        w->MostrarBackup = [&janelas] { ++janelas; };
        presenter->answers = {MsgResult::Yes};
        EXPECT_TRUE(w->close()) << c.nome;
        EXPECT_EQ(1, dias) << c.nome;
        EXPECT_TRUE(QFile::exists(arquivo)) << c.nome << " " << arquivo.toStdString();
        EXPECT_EQ(c.janelas, janelas) << c.nome;
        w.reset();
    }
    FabricaTef = nullptr;
}

TEST_F(UPrincipalTest, TheSatDriverOfTheFactoryIsSatAtualAndServesTheMenu)
{
    SatAtualTeste *criado = nullptr;
    FabricaSat = [&](TConexao &) {
        auto s = std::make_unique<SatAtualTeste>();
        criado = s.get();
        return std::unique_ptr<ISatAtual>(std::move(s));
    };
    Abrir();
    ASSERT_NE(nullptr, criado);
    EXPECT_EQ(static_cast<ISatAtual *>(criado), SatAtual);
    EXPECT_EQ(static_cast<ISatMenu *>(criado), w->MenuPrincipal()->Sat);
    w.reset();
    EXPECT_EQ(nullptr, SatAtual);

    // A factory that sets no equipment leaves both empty.
    FabricaSat = [](TConexao &) { return std::unique_ptr<ISatAtual>(); };
    Abrir();
    EXPECT_EQ(nullptr, SatAtual);
    EXPECT_EQ(nullptr, w->MenuPrincipal()->Sat);
}

TEST_F(UPrincipalTest, FourFailedLoginsEndTheProgramWithoutTheQuestion)
{
    Abrir();
    if (Login()->PrimeiroAdministrador()) {
        EntrarAdmin();
        w->LoginLogout1Click();
    }
    presenter->shown.clear();
    for (int i = 0; i < TUserControl::MaxTentativas; ++i) {
        Digita(Login(), "edtUsuario", QStringLiteral("ADMIN"));
        Digita(Login(), "edtSenha", QStringLiteral("errada"));
        QTest::mouseClick(Login()->findChild<QPushButton *>(QStringLiteral("btnEntrar")), Qt::LeftButton);
    }
    EXPECT_TRUE(Espera([this] { return !w->isVisible(); }));
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_NE(QStringLiteral("Deseja encerrar a aplicação?"), m.text);
    }
}

} // namespace

} // namespace Teste_UPrincipal
