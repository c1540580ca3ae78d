// A shop's first day on a fresh server, through the main window with the table of screens as the
// program binds it: the start check migrates the empty database, the first run fills it from the
// base catalogues that come with the program, the first administrator registers and is asked
// for the company at once, and the settings screen then shows the company read-only.
#include "InicioProgramaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "app/UTelas.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "devices/UControleCaixa.h"
#include "registries/ui/UfchPessoas.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UlstPessoas.h"
#include "registries/ui/UlstProtudos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmCadastroEmpresa.h"
#include "shell/ui/UfrmConfiguracoes.h"
#include "shell/ui/UfrmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

bool PrimeiroUso_Espera(const std::function<bool()> &cond, int ms = 15000)
{
    return InicioPrograma_Espera(cond, ms);
}

class PrimeiroUsoTest : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_loja"); }
    static QString Base() { return TestDb::Connection().database.toLower() + QStringLiteral("_base"); }

    // The program's start on an empty server, its data folder the repository's.
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        QCoreApplication::setApplicationName(QStringLiteral("Kelmora"));
        TfrmPrincipal::RegistrarTelas = RegistrarTelas;
        home = new QTemporaryDir;
        qputenv("KELMORA_DATA_DIR", QByteArray(KELMORA_SOURCE_DIR "/data"));
        qputenv("KELMORA_BASE_SISTEMA", Base().toUtf8());
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Base()));
        const QString arquivo = InicioPrograma_ArquivoEmpresa(*home, Schema());
        TConfigIni *ini = TConfigIni::GetInstance();
        ini->SetBackupAutomatico(false);
        ini->SetTelaInicial(0);
        ini->SetSincronizar(false);
        ini->TEF()->SetAtivarTEF(false);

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
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Base()));
        }
        delete home;
        qunsetenv("KELMORA_HOME");
        qunsetenv("KELMORA_DATA_DIR");
        qunsetenv("KELMORA_BASE_SISTEMA");
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk) << "the start check failed";
        presenter = &ScriptedPresenter::Install();
    }
    void TearDown() override
    {
        TfrmConfiguracoes::ExecutarPesquisa = nullptr;
        if (w) {
            w->TimerChkSincronizacao->stop();
            w.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (dm) {
            dm->TimerSPED->stop();
            dm->ZConnection->Rollback();
        }
    }

    // A value read on a connection of the test's own: what another workstation sees.
    static QString Valor(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    QString Empresa_(const char *expressao) const
    {
        return Valor(QStringLiteral("SELECT %1 FROM `%2`.empresa").arg(QString::fromLatin1(expressao), Schema()));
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
    template <class T> T *Tela() const
    {
        for (QWidget *t : w->TelasAbertas()) {
            if (auto *f = qobject_cast<T *>(t)) {
                return f;
            }
        }
        return nullptr;
    }
    static void Digita(QWidget *janela, const char *nome, const QString &texto)
    {
        auto *e = janela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->clear();
        QTest::keyClicks(e, texto);
    }
    static void Clica(QWidget *janela, const char *nome)
    {
        auto *b = janela->findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The main window shown, the first administrator registered through the login window.
    void PrimeiroAdministrador()
    {
        w = std::make_unique<TfrmPrincipal>(*dm);
        w->VerificarAtualizacao = [] {};
        w->resize(1366, 768);
        w->show();
        ASSERT_TRUE(PrimeiroUso_Espera([this] { return Login() != nullptr; }));
        TfrmLoginWindow *l = Login();
        ASSERT_TRUE(l->PrimeiroAdministrador());
        Digita(l, "edtNome", QStringLiteral("Administrador"));
        Digita(l, "edtUsuario", QStringLiteral("ADMIN"));
        Digita(l, "edtSenha", QStringLiteral("Adm!n#77"));
        Digita(l, "edtConfirmaSenha", QStringLiteral("Adm!n#77"));
        Clica(l, "btnEntrar");
        ASSERT_TRUE(PrimeiroUso_Espera([this] { return w->LoginConcluido() && !w->Timer1->isActive(); }));
    }

    static inline QTemporaryDir *home = nullptr;
    static inline TDM1 *dm = nullptr;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TfrmPrincipal> w;
};


TEST_F(PrimeiroUsoTest, TheFirstRunFillsTheCataloguesAndTheFirstAdministratorEntersTheCompany)
{
    PrimeiroAdministrador();
    // The first run copied the base catalogues.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(uf, ' ', cidade) FROM `%1`.cidades WHERE codCidade = '3550308'")
                        .arg(Schema())),
              QStringLiteral("SP São Paulo"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.ncm").arg(Schema())), QStringLiteral("10504"));

    // No company yet: its form is the first screen.
    TfrmCadastroEmpresa *f = Tela<TfrmCadastroEmpresa>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Cadastro da Empresa"), f->windowTitle());
    EXPECT_EQ(Empresa_("COUNT(*)"), QStringLiteral("0"));
    auto *crt = f->findChild<QComboBox *>(QStringLiteral("cbCRT"));
    ASSERT_NE(nullptr, crt);

    // Every field as it should be; each case spoils one, before the city is chosen in the last.
    const auto preencher = [&] {
        Digita(f, "edtRazaoSocial", QStringLiteral("Pet Shop Bom Dia Ltda"));
        Digita(f, "edtNomeFantasia", QStringLiteral("Bom Dia"));
        Digita(f, "edtCNPJ", QStringLiteral("12.abc.345/01de-35"));
        Digita(f, "edtIE", QStringLiteral("110.042.490.114"));
        crt->setCurrentIndex(0);
        Digita(f, "edtLogradouro", QStringLiteral("Praca da Se"));
        Digita(f, "edtNumero", QStringLiteral("100"));
        Digita(f, "edtBairro", QStringLiteral("Se"));
        Digita(f, "edtCEP", QStringLiteral("01001-000"));
    };
    struct Caso
    {
        const char *nome;
        std::function<void()> estragar;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"no city", [] {}, "Selecione a cidade da empresa"},
        {"no legal name", [&] { Digita(f, "edtRazaoSocial", QString()); }, "Informe a Razão Social."},
        {"no trade name", [&] { Digita(f, "edtNomeFantasia", QString()); }, "Informe o Nome Fantasia."},
        {"a check digit off", [&] { Digita(f, "edtCNPJ", QStringLiteral("12.ABC.345/01DE-36")); },
         "O CNPJ não foi validado."},
        {"a check digit of the registration off", [&] { Digita(f, "edtIE", QStringLiteral("110.042.490.115")); },
         "IE Inválido."},
        {"no tax regime", [&] { crt->setCurrentIndex(-1); }, "Selecione o Código de Regime Tributário."},
        {"a short postal code", [&] { Digita(f, "edtCEP", QStringLiteral("0100100")); },
         "Informe o CEP com 8 dígitos."},
    };
    bool cidade = false;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        preencher();
        c.estragar();
        presenter->shown.clear();
        Clica(f, "BtnOk");
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Empresa_("COUNT(*)"), QStringLiteral("0"));
        EXPECT_EQ(f, Tela<TfrmCadastroEmpresa>());
        if (!cidade) {
            // The city search as the user runs it, the row of São Paulo chosen.
            TfrmConfiguracoes::ExecutarPesquisa = [](TlstAuxiliar &dlg) {
                dlg.Open();
                dlg.SetFiltro(QStringLiteral("3550308"), true);
                return dlg.zrqAuxiliar->RecordCount() == 1;
            };
            Clica(f, "btnCidade");
            cidade = true;
        }
    }

    preencher();
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ASSERT_TRUE(PrimeiroUso_Espera([this] { return Tela<TfrmCadastroEmpresa>() == nullptr; }));
    EXPECT_EQ(Empresa_("CONCAT_WS('|', razaoSocial, nomeFantasia, cnpj, ie, crt, codCidade, uf, cidade, "
                       "logradouro, numero, bairro, cep)"),
              QStringLiteral("PET SHOP BOM DIA LTDA|BOM DIA|12ABC34501DE35|110.042.490.114|1|3550308|SP|São Paulo|"
                             "PRACA DA SE|100|SE|01001000"));
    EXPECT_EQ(QStringLiteral("12ABC34501DE35"), Empresa.CNPJ);
    EXPECT_EQ(QStringLiteral("PET SHOP BOM DIA LTDA"), w->StatusPanel(0)->text());

    // The settings screen shows the names and the CNPJ read-only, and saves now.
    presenter->passwords = {GetDailySupportPassword()}; // the support code the settings ask for
    w->findChild<QAction *>(QStringLiteral("Configuracoes1"))->trigger();
    auto *cfg = Tela<TfrmConfiguracoes>();
    ASSERT_NE(nullptr, cfg);
    PrimeiroUso_Espera([cfg] { return cfg->isVisible(); });
    const std::pair<const char *, const char *> lidos[] = {
        {"edtRazaoSocial", "PET SHOP BOM DIA LTDA"}, {"edtNomeFantasia", "BOM DIA"}, {"edtCNPJ", "12ABC34501DE35"}};
    for (const auto &[nome, texto] : lidos) {
        auto *e = cfg->findChild<TEditEx *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        EXPECT_TRUE(e->isReadOnly()) << nome;
        EXPECT_EQ(QString::fromUtf8(texto), e->text()) << nome;
    }
    presenter->shown.clear();
    EXPECT_TRUE(cfg->Salvar()) << presenter->lastText().toStdString();

    // The next login of the administrator asks for nothing more.
    w->LoginLogout1Click();
    ASSERT_TRUE(PrimeiroUso_Espera([this] { return Login() != nullptr; }));
    Digita(Login(), "edtUsuario", QStringLiteral("ADMIN"));
    Digita(Login(), "edtSenha", QStringLiteral("Adm!n#77"));
    Clica(Login(), "btnEntrar");
    ASSERT_TRUE(PrimeiroUso_Espera([this] { return Login() == nullptr && !w->Timer1->isActive(); }));
    EXPECT_EQ(nullptr, Tela<TfrmCadastroEmpresa>());
}

} // namespace
