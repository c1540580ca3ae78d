// A shop's first day on a fresh server, through the main window with the table of screens as the
// program binds it: the start check migrates the empty database, the first run fills it from the
// base catalogues that come with the program, the first administrator registers and is asked
// for the company at once, and the settings screen then shows the company read-only; then the
// first customer (in São Paulo) and supplier, the payment type, the registers and the cash
// accounts with the free settings that use them, the first product (with an NCM of the base
// catalogue), a stock adjustment of 20 units of it, the receipt printer (a listener of the test),
// the register opened, the first counter sale paid in cash with change, a grooming service booked
// on a ticket and paid at the counter, and the register closed with its blind count. Each step's
// screen is saved as a picture in the build folder ("primeiro-dia").
#include "InicioProgramaTeste.h"
#include "../devices/DispositivosFalsos.h"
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
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAjusteItem.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "devices/UMiniImpressora.h"
#include "devices/ui/UfrmBatimentoCaixa.h"
#include "devices/ui/UfrmSangria.h"
#include "finance/ui/UfchCaixas.h"
#include "finance/ui/UfchContasCaixa.h"
#include "petshop/ui/uFchPets.h"
#include "petshop/ui/uFchRap.h"
#include "petshop/ui/uFmdRap.h"
#include "petshop/ui/uLstRap.h"
#include "registries/ui/UTipoPg.h"
#include "sales/LancamentoItem.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "shell/ui/UfrmConfiguracoesLivres.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/DBGridEx.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <memory>

namespace Teste_PrimeiroUso {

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
        vigia.reset();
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
    // The record screens write an edit into their row when the edit loses the focus, and a
    // focus moves only inside the active window: the main window is made active again (a
    // window closed before, a dialog, leaves none active on the offscreen platform), the edit
    // gets the focus and the text is typed over what it showed.
    void Ativar() const
    {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        PrimeiroUso_Espera([this] { return w->isActiveWindow(); }, 2000);
    }
    void Preenche(QWidget *ficha, const char *nome, const QString &texto) const
    {
        auto *e = ficha->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        Ativar();
        e->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(e->hasFocus()) << nome;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    // A menu item, a list's Incluir: the new record screen.
    QWidget *NovaFicha(const char *menu, const char *ficha) const
    {
        Ativar();
        QAction *a = w->findChild<QAction *>(QString::fromLatin1(menu));
        EXPECT_NE(nullptr, a) << menu;
        if (!a) {
            return nullptr;
        }
        a->trigger();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow *> antes = w->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        auto *add = antes.isEmpty() ? nullptr : antes.last()->widget()->findChild<QPushButton *>(QStringLiteral("BtnAdd"));
        EXPECT_NE(nullptr, add) << menu;
        if (!add) {
            return nullptr;
        }
        QTest::mouseClick(add, Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget *f = w->MdiArea()->subWindowList(QMdiArea::CreationOrder).last()->widget();
        EXPECT_EQ(QString::fromLatin1(ficha), f->objectName()) << presenter->lastText().toStdString();
        return f->objectName() == QLatin1String(ficha) ? f : nullptr;
    }
    // The modal window of that name, once it is up.
    static QWidget *Modal(const char *nome)
    {
        QWidget *m = nullptr;
        PrimeiroUso_Espera([&] {
            m = QApplication::activeModalWidget();
            return m && m->objectName() == QLatin1String(nome);
        });
        return m && m->objectName() == QLatin1String(nome) ? m : nullptr;
    }
    // A search dialog as the user runs it once `abrir` has opened it: the filter typed over its
    // grid and searched with Enter, the row whose `coluna` reads `valor` reached with the arrow
    // keys, Enter. False when the dialog, the search or the row failed.
    static bool Busca(const std::function<void()> &abrir, const QString &filtro, const char *coluna,
                      const QString &valor)
    {
        bool escolhida = false;
        QObject vez; // a dialog that never came leaves no call behind
        QTimer::singleShot(0, &vez, [&] {
            auto *busca = qobject_cast<TlstAuxiliar *>(Modal("lstAuxiliar"));
            if (!busca) {
                return;
            }
            QTest::keyClicks(busca->DBGrid1, filtro);
            QTest::keyClick(busca->DBGrid1, Qt::Key_Return);
            TDataSet *d = busca->zrqAuxiliar;
            PrimeiroUso_Espera([&] { return !busca->Timer1->isActive() && d->Active() && !d->IsEmpty(); });
            int linha = 0;
            for (int i = 1; d->Active() && i <= d->RecordCount() && linha == 0; ++i) {
                d->SetRecNo(i);
                if (d->FieldByName(QString::fromUtf8(coluna))->AsString() == valor) {
                    linha = i;
                }
            }
            if (linha == 0) {
                ADD_FAILURE() << "no row with " << coluna << " " << valor.toStdString() << " among "
                              << (d->Active() ? d->RecordCount() : -1) << " rows of "
                              << busca->zrqAuxiliar->SQLText().toStdString();
                busca->reject();
                return;
            }
            d->SetRecNo(1);
            busca->DBGrid1->setCurrentIndex(busca->dsrAuxiliar->index(0, 0));
            for (int i = 1; i < linha; ++i) {
                QTest::keyClick(busca->DBGrid1, Qt::Key_Down);
            }
            escolhida = d->FieldByName(QString::fromUtf8(coluna))->AsString() == valor;
            QTest::keyClick(busca->DBGrid1, Qt::Key_Return);
        });
        abrir();
        return escolhida;
    }
    static void Escolhe(QWidget *ficha, const char *nome, const QString &codigo)
    {
        auto *c = ficha->findChild<QComboBox *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, c) << nome;
        int i = 0;
        while (i < c->count() && !c->itemText(i).startsWith(QLatin1Char('[') + codigo + QLatin1Char(']'))) {
            ++i;
        }
        ASSERT_LT(i, c->count()) << nome << " " << codigo.toStdString();
        c->setCurrentIndex(i);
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

    void Cliente();
    void Fornecedor();
    void TipoPagamento();
    void Caixas();
    void ContasCaixa();
    void ConfigurarCaixa();
    void Produto();
    void Ajuste();
    void Impressora();
    void AbrirCaixa();
    void Venda();
    void Servico();
    void FecharCaixa();

    // The address in São Paulo of a person record: the city from its search, the street.
    void EnderecoEmSaoPaulo(QWidget *f, const char *logradouro, const char *numero, const char *bairro) const
    {
        auto *cidade = f->findChild<QPushButton *>(QStringLiteral("btnCidade"));
        ASSERT_NE(nullptr, cidade);
        EXPECT_TRUE(Busca([cidade] { QTest::mouseClick(cidade, Qt::LeftButton); }, QStringLiteral("Sao Paulo"),
                          "Cod. Cidade", QStringLiteral("3550308")));
        EXPECT_EQ(QStringLiteral("São Paulo"), f->findChild<QLineEdit *>(QStringLiteral("dbeCidade"))->text());
        Preenche(f, "dbeCEP", QStringLiteral("01001000"));
        Preenche(f, "dbeLogradouro", QString::fromUtf8(logradouro));
        Preenche(f, "dbeNumero", QString::fromUtf8(numero));
        Preenche(f, "dbeBairro", QString::fromUtf8(bairro));
    }
    // A record screen's Salvar answered "no other record": what was said on the way.
    QString Salvar(QWidget *f) const
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        auto *ok = f->findChild<QPushButton *>(QStringLiteral("BtnOk"));
        EXPECT_NE(nullptr, ok);
        if (ok) {
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        return Ditas();
    }
    QString Ditas() const
    {
        QStringList ditas;
        for (const ShownMessage &m : presenter->shown) {
            ditas << m.text;
        }
        return ditas.join(QLatin1Char('|'));
    }
    static void Marca(QWidget *f, const char *nome, bool marcado)
    {
        auto *c = f->findChild<QCheckBox *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, c) << nome;
        if (c->isChecked() != marcado) {
            QTest::mouseClick(c, Qt::LeftButton);
        }
        ASSERT_EQ(marcado, c->isChecked()) << nome;
    }
    static void EscolheIndice(QWidget *f, const char *nome, int indice)
    {
        auto *c = f->findChild<QComboBox *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, c) << nome;
        ASSERT_LT(indice, c->count()) << nome;
        c->setCurrentIndex(indice);
    }
    // The screen of this step as a picture in the build folder, numbered in the day's order.
    void Foto(const char *nome, QWidget *tela = nullptr)
    {
        const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/../primeiro-dia");
        if (fotos == 0) {
            QDir(pasta).removeRecursively(); // the pictures of an earlier run
        }
        QDir().mkpath(pasta);
        QCoreApplication::processEvents();
        QWidget *alvo = tela ? tela : w.get();
        const QString arquivo =
            QStringLiteral("%1/%2-%3.png").arg(pasta).arg(++fotos, 2, 10, QLatin1Char('0')).arg(QLatin1String(nome));
        EXPECT_TRUE(alvo->grab().save(arquivo)) << arquivo.toStdString();
    }
    // The modal windows of a step, answered in order as each comes up.
    void Responder(std::function<void(QWidget *)> resposta)
    {
        if (!vigia) {
            vigia = std::make_unique<QTimer>();
            vigia->setInterval(10);
            QObject::connect(vigia.get(), &QTimer::timeout, [this] {
                // A window is answered once; a later one may come at the address of one gone.
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || modal->property("primeiroDiaRespondida").toBool() || respostas.empty()) {
                    return;
                }
                modal->setProperty("primeiroDiaRespondida", true);
                auto r = std::move(respostas.front());
                respostas.pop_front();
                r(modal);
            });
            vigia->start();
        }
        respostas.push_back(std::move(resposta));
    }
    TfrmVendaBalcao *VendaBalcao() const { return Tela<TfrmVendaBalcao>(); }
    // Closes every screen of the main window.
    void FecharTelas() const
    {
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        PrimeiroUso_Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }

    static inline QTemporaryDir *home = nullptr;
    static inline TDM1 *dm = nullptr;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TfrmPrincipal> w;
    // The receipt printer of the shop: a listener answering the status query of its model.
    std::unique_ptr<TImpressoraRede> impressora;
    std::unique_ptr<QTimer> vigia;
    std::deque<std::function<void(QWidget *)>> respostas;
    int fotos = 0;
};


TEST_F(PrimeiroUsoTest, AShopsFirstDayFromTheFirstAdministratorToTheRegistersClose)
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
    Foto("empresa");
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

    // The first customer, in São Paulo, and the first supplier.
    ASSERT_NO_FATAL_FAILURE(Cliente());
    ASSERT_NO_FATAL_FAILURE(Fornecedor());
    // Cash, the registers, the cash accounts and the settings that put them to use.
    ASSERT_NO_FATAL_FAILURE(TipoPagamento());
    ASSERT_NO_FATAL_FAILURE(Caixas());
    ASSERT_NO_FATAL_FAILURE(ContasCaixa());
    ASSERT_NO_FATAL_FAILURE(ConfigurarCaixa());
    // The first product, with an NCM of the base catalogue.
    ASSERT_NO_FATAL_FAILURE(Produto());
    // 20 units of it counted in a stock adjustment.
    ASSERT_NO_FATAL_FAILURE(Ajuste());
    // The receipt printer, the register opened, the first sale.
    ASSERT_NO_FATAL_FAILURE(Impressora());
    ASSERT_NO_FATAL_FAILURE(AbrirCaixa());
    ASSERT_NO_FATAL_FAILURE(Venda());
    // A grooming service booked on a ticket and paid at the counter.
    ASSERT_NO_FATAL_FAILURE(Servico());
    // The day's end: the register closed with its blind count.
    ASSERT_NO_FATAL_FAILURE(FecharCaixa());
}

// A natural person typed into the person record: the kind, the CPF, the name, the city from its
// search, the address; Salvar, no other record.
void PrimeiroUsoTest::Cliente()
{
    QWidget *f = NovaFicha("Pessoas1", "TfchPessoas");
    ASSERT_NE(nullptr, f);
    auto *tipo = f->findChild<TDBRadioGroupEx *>(QStringLiteral("dbrgTipo"));
    ASSERT_NE(nullptr, tipo);
    QList<QRadioButton *> tipos = tipo->findChildren<QRadioButton *>();
    ASSERT_FALSE(tipos.isEmpty());
    // On its circle, as a user clicks it: the button takes clicks on its circle and caption only.
    QTest::mouseClick(tipos.first(), Qt::LeftButton, {}, QPoint(6, tipos.first()->height() / 2)); // Física
    ASSERT_TRUE(tipos.first()->isChecked());
    auto *cliente = f->findChild<QCheckBox *>(QStringLiteral("dbcbCliente"));
    ASSERT_NE(nullptr, cliente);
    if (!cliente->isChecked()) {
        QTest::mouseClick(cliente, Qt::LeftButton);
    }
    Preenche(f, "dbeCpfCnpj", QStringLiteral("52998224725"));
    Preenche(f, "dbeRazaoSocial", QStringLiteral("Maria da Silva"));
    Preenche(f, "dbeTel", QStringLiteral("(11)3333-4444"));
    ASSERT_NO_FATAL_FAILURE(EnderecoEmSaoPaulo(f, "Praca da Se", "12", "Se"));
    Foto("cliente");
    EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', tpCliente, tipo, cpfCnpj, razaoSocial, tel, codCidade, "
                                   "c.uf, c.cidade, cep, logradouro, numero, bairro) FROM `%1`.pessoas JOIN "
                                   "`%1`.cidades c USING (codCidade) WHERE cpfCnpj = '52998224725'")
                        .arg(Schema())).toStdString(),
              std::string("S|F|52998224725|MARIA DA SILVA|(11)3333-4444|3550308|SP|São Paulo|01001000|"
                             "PRACA DA SE|12|SE"));
    FecharTelas();
}

// A product typed into the product record: name, group and NCM from their searches, prices;
// Salvar, no other record.
void PrimeiroUsoTest::Produto()
{
    QWidget *f = NovaFicha("Produtos1", "TfchProdutos");
    ASSERT_NE(nullptr, f);
    // A new product shows no status chosen: "Ativo" is chosen on its circle.
    auto *status = f->findChild<TDBRadioGroupEx *>(QStringLiteral("dbrgStatus"));
    ASSERT_NE(nullptr, status);
    QRadioButton *ativo = status->findChildren<QRadioButton *>().value(0);
    ASSERT_NE(nullptr, ativo);
    QTest::mouseClick(ativo, Qt::LeftButton, {}, QPoint(6, ativo->height() / 2));
    ASSERT_TRUE(ativo->isChecked());
    Preenche(f, "dbeNome", QStringLiteral("Racao Premium 10kg"));
    Preenche(f, "dbeCodBarras", QStringLiteral("7891000100103"));
    auto *grupo = f->findChild<QPushButton *>(QStringLiteral("btnGrupo"));
    ASSERT_NE(nullptr, grupo);
    EXPECT_TRUE(Busca([grupo] { QTest::mouseClick(grupo, Qt::LeftButton); }, QStringLiteral("GERAL"), "Descrição",
                      QStringLiteral("GERAL")));
    auto *ncm = f->findChild<QPushButton *>(QStringLiteral("btnNcm"));
    ASSERT_NE(nullptr, ncm);
    EXPECT_TRUE(Busca([ncm] { QTest::mouseClick(ncm, Qt::LeftButton); }, QStringLiteral("23091000"), "NCM",
                      QStringLiteral("23091000")));
    EXPECT_EQ(QStringLiteral("23091000"), f->findChild<QLineEdit *>(QStringLiteral("dbeNcm"))->text());
    Preenche(f, "dbeValCompra", QStringLiteral("20"));
    Preenche(f, "dbeValVenda", QStringLiteral("39,9"));
    // The taxes of a shop in the simple regime, on the entry and exit tabs.
    const std::pair<const char *, const char *> impostos[] = {
        {"cbCstICMSEnt", "102"}, {"cbCstPISEnt", "70"}, {"cbCstCOFINSEnt", "70"},
        {"cbCstICMS", "102"},    {"cbCstPIS", "49"},    {"cbCstCOFINS", "49"}};
    for (const auto &[combo, codigo] : impostos) {
        ASSERT_NO_FATAL_FAILURE(Escolhe(f, combo, QString::fromLatin1(codigo)));
    }
    Foto("produto");
    EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', nome, idgrupoProduto, ncm, un, valCompra, valVenda, codBarras) "
                                   "FROM `%1`.produtos")
                        .arg(Schema())).toStdString(),
              std::string("RACAO PREMIUM 10KG|1|23091000|UN|20.000|39.900|7891000100103"));
    FecharTelas();
}

// The stock adjustment: an item with the product from its search and 20 counted, Salvar, then
// the adjustment applied, its packing list shown and closed.
void PrimeiroUsoTest::Ajuste()
{
    Ativar();
    w->findChild<QAction *>(QStringLiteral("Ajuste1"))->trigger();
    QCoreApplication::processEvents();
    auto *ajuste = Tela<TfrmAjuste>();
    ASSERT_NE(nullptr, ajuste);
    bool salvo = false;
    QObject vez;
    QTimer::singleShot(0, &vez, [&] {
        auto *item = qobject_cast<TfrmAjusteItem *>(Modal("frmAjusteItem"));
        if (!item) {
            return;
        }
        EXPECT_TRUE(Busca([item] { QTest::mouseClick(item->btnProduto, Qt::LeftButton); },
                          QStringLiteral("RACAO"), "Nome", QStringLiteral("RACAO PREMIUM 10KG")));
        item->edtQuantidade->setFocus();
        item->edtQuantidade->selectAll();
        QTest::keyClicks(item->edtQuantidade, QStringLiteral("20"));
        QTest::mouseClick(item->BtnOk, Qt::LeftButton);
        salvo = item->result() == QDialog::Accepted;
        if (!salvo) {
            item->reject();
        }
    });
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    ASSERT_TRUE(salvo) << presenter->lastText().toStdString();
    ASSERT_EQ(1, ajuste->Linhas.size());

    QStringList romaneios;
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            romaneios << m->windowTitle();
            m->close();
        }
    });
    fechar.start(50);
    presenter->answers = {MsgResult::Yes};
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    fechar.stop();
    EXPECT_EQ(1, romaneios.size()) << romaneios.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(PrimeiroUso_Espera([this] { return Tela<TfrmAjuste>() == nullptr; })) << presenter->lastText().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), SUM(i.qtde)) FROM `%1`.itens i JOIN "
                                   "`%1`.movimentacao m USING (idMovimentacao) JOIN `%1`.produtos p USING (idProduto) "
                                   "WHERE m.tpNota = 'AJU' AND p.ncm = '23091000'")
                        .arg(Schema())).toStdString(),
              std::string("1|20.000"));
}

// A company typed into the person record: the kind, the CNPJ, the supplier mark, the address.
void PrimeiroUsoTest::Fornecedor()
{
    QWidget *f = NovaFicha("Pessoas1", "TfchPessoas");
    ASSERT_NE(nullptr, f);
    auto *tipo = f->findChild<TDBRadioGroupEx *>(QStringLiteral("dbrgTipo"));
    ASSERT_NE(nullptr, tipo);
    QList<QRadioButton *> tipos = tipo->findChildren<QRadioButton *>();
    ASSERT_GE(tipos.size(), 2);
    QTest::mouseClick(tipos[1], Qt::LeftButton, {}, QPoint(6, tipos[1]->height() / 2)); // Jurídica
    ASSERT_TRUE(tipos[1]->isChecked());
    ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbCliente", false));
    ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbFornecedor", true));
    Preenche(f, "dbeCpfCnpj", QStringLiteral("11222333000181"));
    Preenche(f, "dbeRazaoSocial", QStringLiteral("Distribuidora Pet Sul Ltda"));
    Preenche(f, "dbeTel", QStringLiteral("(11)4004-1000"));
    ASSERT_NO_FATAL_FAILURE(EnderecoEmSaoPaulo(f, "Rua Vergueiro", "1000", "Liberdade"));
    Foto("fornecedor");
    EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', tpFornecedor, tipo, cpfCnpj, razaoSocial, codCidade) FROM "
                                   "`%1`.pessoas WHERE cpfCnpj = '11222333000181'")
                        .arg(Schema())).toStdString(),
              std::string("S|J|11222333000181|DISTRIBUIDORA PET SUL LTDA|3550308"));
    FecharTelas();
}

// The payment type of cash, code "01", paid in cash on the consumer invoices.
void PrimeiroUsoTest::TipoPagamento()
{
    QWidget *f = NovaFicha("TiposdePG1", "TfchTipoPg");
    ASSERT_NE(nullptr, f);
    Preenche(f, "edtCodTipoPg", QStringLiteral("01"));
    Preenche(f, "edtDescricao", QStringLiteral("Dinheiro"));
    ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbParcelado", 1));
    ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbTPag", 0));
    EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', codTipoPg, descricao, parcelado, tPag) FROM `%1`.tipo_pg")
                        .arg(Schema())).toStdString(),
              std::string("01|DINHEIRO|N|1"));
    FecharTelas();
}

// The counter's register and the safe that takes the withdrawals.
void PrimeiroUsoTest::Caixas()
{
    for (const char *nome : {"Caixa 1", "Cofre"}) {
        SCOPED_TRACE(nome);
        QWidget *f = NovaFicha("Caixas1", "TfchCaixas");
        ASSERT_NE(nullptr, f);
        Preenche(f, "descricao", QString::fromLatin1(nome));
        EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
        FecharTelas();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', idCaixa, tipo, descricao) ORDER BY idCaixa "
                                   "SEPARATOR '|') FROM `%1`.caixas")
                        .arg(Schema())).toStdString(),
              std::string("1 C CAIXA 1|2 C COFRE"));
}

// The cash accounts the sales, the supplies and withdrawals and the blind count post to.
void PrimeiroUsoTest::ContasCaixa()
{
    struct Conta
    {
        const char *codigo;
        const char *descricao;
        int lancamento;    // item of "Tipo Lançamento": 1 credit, 2 debit
        int transferencia; // item of "Transferencia": 1 for the moves between registers
    };
    const Conta contas[] = {{"1.01", "Vendas", 1, 0},
                            {"1.02", "Suprimentos", 1, 1},
                            {"1.03", "Sobras de caixa", 1, 0},
                            {"2.01", "Sangrias", 2, 1},
                            {"2.02", "Faltas de caixa", 2, 0}};
    for (const Conta &c : contas) {
        SCOPED_TRACE(c.codigo);
        QWidget *f = NovaFicha("PlanodeContasdoCaixa1", "TfchContasCaixa");
        ASSERT_NE(nullptr, f);
        Preenche(f, "DBENumReg", QString::fromLatin1(c.codigo));
        Preenche(f, "descricao", QString::fromLatin1(c.descricao));
        ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbTipo", 1)); // [L] Lançamento
        ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbTipoLancamento", c.lancamento));
        ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbDrg", 1)); // [N] Não
        ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbDrgBase", 0));
        ASSERT_NO_FATAL_FAILURE(EscolheIndice(f, "cbTransferencia", c.transferencia));
        EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
        FecharTelas();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', codContasCaixa, tipoLancamento, "
                                   "tpTransferencia) ORDER BY codContasCaixa SEPARATOR '|') FROM `%1`.contas_caixa")
                        .arg(Schema())).toStdString(),
              std::string("1.01 C 0|1.02 C 1|1.03 C 0|2.01 D 1|2.02 D 0"));
}

// The free settings: the register control and the blind count on, this workstation's register,
// the safe, and the accounts of each kind of entry.
void PrimeiroUsoTest::ConfigurarCaixa()
{
    Ativar();
    QAction *a = w->findChild<QAction *>(QStringLiteral("ConfiguracoesLivres1"));
    ASSERT_NE(nullptr, a);
    a->trigger();
    QCoreApplication::processEvents();
    auto *cfg = Tela<TfrmConfiguracoesLivres>();
    ASSERT_NE(nullptr, cfg) << presenter->lastText().toStdString();
    PrimeiroUso_Espera([cfg] { return cfg->isVisible(); });
    auto *controle = cfg->findChild<QCheckBox *>(QStringLiteral("cbControleDoCaixa"));
    ASSERT_NE(nullptr, controle);
    controle->setChecked(true);
    auto *batimento = cfg->findChild<QCheckBox *>(QStringLiteral("cbBatimentoDoCaixa"));
    ASSERT_NE(nullptr, batimento);
    batimento->setChecked(true);
    const std::pair<const char *, const char *> escolhas[] = {
        {"cbCaixaPadrao", "1"},          {"cbCaixaSuprimentoSangria", "2"}, {"cbContaCaixaVenda", "1.01"},
        {"cbContaCaixaSuprimento", "1.02"}, {"cbContaCaixaBatEntrada", "1.03"}, {"cbContaCaixaSangria", "2.01"},
        {"cbContaCaixaBatSaida", "2.02"}};
    for (const auto &[combo, codigo] : escolhas) {
        ASSERT_NO_FATAL_FAILURE(Escolhe(cfg, combo, QString::fromLatin1(codigo)));
    }
    presenter->shown.clear();
    ASSERT_TRUE(cfg->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, IdCaixaAtual);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(chave, '=', valor) ORDER BY chave SEPARATOR '|') FROM "
                                   "`%1`.configuracoes WHERE chave IN ('CONTROLEDOCAIXA', 'CODCONTASCAIXAVENDA', "
                                   "'IDCAIXASUPRIMENTOSANGRIA')")
                        .arg(Schema())).toStdString(),
              std::string("CODCONTASCAIXAVENDA=1.01|CONTROLEDOCAIXA=True|IDCAIXASUPRIMENTOSANGRIA=2"));
    FecharTelas();
}

// The receipt printer on the settings' printer page: its model and the network port the
// listener of the test answers on; receipts printed without asking.
void PrimeiroUsoTest::Impressora()
{
    impressora = std::make_unique<TImpressoraRede>(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    presenter->passwords = {GetDailySupportPassword()};
    Ativar();
    w->findChild<QAction *>(QStringLiteral("Configuracoes1"))->trigger();
    auto *cfg = Tela<TfrmConfiguracoes>();
    ASSERT_NE(nullptr, cfg);
    PrimeiroUso_Espera([cfg] { return cfg->isVisible(); });
    ASSERT_NO_FATAL_FAILURE(Escolhe(cfg, "cbFabricante", QStringLiteral("4"))); // Epson POS
    auto *porta = cfg->findChild<QComboBox *>(QStringLiteral("cbPorta"));
    ASSERT_NE(nullptr, porta);
    const QString endereco = QStringLiteral("tcp:") + impressora->Endereco();
    porta->lineEdit()->selectAll();
    QTest::keyClicks(porta->lineEdit(), endereco);
    ASSERT_EQ(endereco, porta->currentText());
    auto *sem = cfg->findChild<QCheckBox *>(QStringLiteral("cbImpComprovante"));
    ASSERT_NE(nullptr, sem);
    sem->setChecked(true);
    presenter->shown.clear();
    ASSERT_TRUE(cfg->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(endereco, TConfigIni::GetInstance()->MiniImpressora()->Porta());
    EXPECT_EQ(int(TImpressoras::impEpsonPOS), TConfigIni::GetInstance()->MiniImpressora()->Fabricante());
    FecharTelas();
}

// The counter-sale window from the menu, the register opened from its cash menu, no supply.
void PrimeiroUsoTest::AbrirCaixa()
{
    Ativar();
    w->findChild<QAction *>(QStringLiteral("VendaBalcao1"))->trigger();
    QCoreApplication::processEvents();
    TfrmVendaBalcao *v = VendaBalcao();
    ASSERT_NE(nullptr, v) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("CAIXA FECHADO"), v->lblAviso->text());
    QAction *abrir = v->findChild<QAction *>(QStringLiteral("AberturadeCaixa1"));
    ASSERT_NE(nullptr, abrir);
    presenter->shown.clear();
    presenter->answers = {MsgResult::No}; // "Deseja fazer o suprimento?"
    abrir->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ("Deseja fazer o suprimento?", Ditas().toStdString());
    EXPECT_EQ(QStringLiteral("CAIXA ABERTO"), v->lblAviso->text());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.entrada_operadores WHERE idCaixa = 1 AND dtHrSaida IS "
                                   "NULL")
                        .arg(Schema())),
              QStringLiteral("1"));
}

// Two units by the barcode, F6, 100,00 received in cash: 20,20 of change, the receipt printed.
void PrimeiroUsoTest::Venda()
{
    TfrmVendaBalcao *v = VendaBalcao();
    ASSERT_NE(nullptr, v);
    Ativar();
    v->edtLancamento->setFocus();
    QTest::keyClicks(v->edtLancamento, QStringLiteral("2*7891000100103"));
    QTest::keyClick(v->edtLancamento, Qt::Key_Return);
    ASSERT_EQ(1, v->ItensVenda()->rowCount()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("79,80"), v->LabelTotal->text());
    Foto("venda");
    QString troco;
    bool pago = false;
    Responder([&](QWidget *m) {
        auto *d = qobject_cast<TfrmFinalizaVendaBalcao *>(m);
        if (!d) {
            ADD_FAILURE() << "not the close-sale dialog: " << m->objectName().toStdString();
            m->close();
            return;
        }
        d->edtValRec[0]->setFocus();
        d->edtValRec[0]->selectAll();
        QTest::keyClicks(d->edtValRec[0], QStringLiteral("100"));
        troco = d->edtTroco->text();
        Foto("pagamento", d);
        QTest::mouseClick(d->BtnPagar, Qt::LeftButton);
        pago = d->result() == QDialog::Accepted;
    });
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja pagar?"
    QTest::keyClick(v->edtLancamento, Qt::Key_F6);
    ASSERT_TRUE(pago) << Ditas().toStdString();
    EXPECT_EQ(QStringLiteral("20,20"), troco);
    EXPECT_EQ(0, v->ItensVenda()->rowCount()) << Ditas().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(status), MAX(tipo), MAX(vTotal)) FROM "
                                   "`%1`.vendas")
                        .arg(Schema())).toStdString(),
              std::string("1|F|NOR|79.800"));
    // The stock of another workstation's eyes: 20 counted, 2 sold.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(SUM(e.estoque) AS CHAR) FROM `%1`.produtos_estoque e JOIN "
                                   "`%1`.produtos p USING (idProduto) WHERE p.codBarras = '7891000100103'")
                        .arg(Schema())),
              QStringLiteral("18.000"));
    // The register's session took the sale in cash, on the sale account.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), SUM(valor), MAX(codTipoPg)) FROM "
                                   "`%1`.livro_caixa WHERE idCaixa = 1 AND codContasCaixa = '1.01' AND tipo = 'C'")
                        .arg(Schema())).toStdString(),
              std::string("1|79.80|01"));
    // The receipt, as the printer got it.
    PrimeiroUso_Espera([this] { return impressora->Recebido().contains("20,20"); }, 5000);
    const QByteArray recibo = impressora->Recebido();
    EXPECT_TRUE(recibo.contains("RACAO PREMIUM 10KG")) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains("79,80")) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains("20,20")) << recibo.toStdString();
}

// A grooming service: the group of services and the service, the groomer, the customer's pet,
// and the service ticket that books the grooming in the schedule and is paid at the counter.
void PrimeiroUsoTest::Servico()
{
    {
        QWidget *f = NovaFicha("GrupodeProdutos1", "TfchGrupoProdutos");
        ASSERT_NE(nullptr, f);
        Preenche(f, "edtDescricao", QStringLiteral("Servicos"));
        ASSERT_NO_FATAL_FAILURE(Escolhe(f, "cbTipo", QStringLiteral("S")));
        auto *categoria = f->findChild<QPushButton *>(QStringLiteral("btnCategoria"));
        ASSERT_NE(nullptr, categoria);
        EXPECT_TRUE(Busca([categoria] { QTest::mouseClick(categoria, Qt::LeftButton); }, QStringLiteral("GERAL"),
                          "Descrição", QStringLiteral("GERAL")));
        EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
        FecharTelas();
    }
    {
        QWidget *f = NovaFicha("Produtos1", "TfchProdutos");
        ASSERT_NE(nullptr, f);
        QRadioButton *ativo =
            f->findChild<TDBRadioGroupEx *>(QStringLiteral("dbrgStatus"))->findChildren<QRadioButton *>().value(0);
        ASSERT_NE(nullptr, ativo);
        QTest::mouseClick(ativo, Qt::LeftButton, {}, QPoint(6, ativo->height() / 2));
        Preenche(f, "dbeNome", QStringLiteral("Banho e Tosa"));
        auto *grupo = f->findChild<QPushButton *>(QStringLiteral("btnGrupo"));
        ASSERT_NE(nullptr, grupo);
        EXPECT_TRUE(Busca([grupo] { QTest::mouseClick(grupo, Qt::LeftButton); }, QStringLiteral("SERVICOS"),
                          "Descrição", QStringLiteral("SERVICOS")));
        ASSERT_NO_FATAL_FAILURE(Escolhe(f, "cbTipoProduto", QStringLiteral("2"))); // Higiene
        Preenche(f, "dbeValCompra", QStringLiteral("25"));
        Preenche(f, "dbeValVenda", QStringLiteral("60"));
        EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
        FecharTelas();
    }
    {
        QWidget *f = NovaFicha("Pessoas1", "TfchPessoas");
        ASSERT_NE(nullptr, f);
        QRadioButton *fisica =
            f->findChild<TDBRadioGroupEx *>(QStringLiteral("dbrgTipo"))->findChildren<QRadioButton *>().value(0);
        ASSERT_NE(nullptr, fisica);
        QTest::mouseClick(fisica, Qt::LeftButton, {}, QPoint(6, fisica->height() / 2));
        ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbCliente", false));
        ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbFuncionario", true));
        ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbVendedor", true));
        ASSERT_NO_FATAL_FAILURE(Marca(f, "dbcbBanhador", true));
        Preenche(f, "dbeCpfCnpj", QStringLiteral("11144477735"));
        Preenche(f, "dbeRazaoSocial", QStringLiteral("Joao Banhista"));
        ASSERT_NO_FATAL_FAILURE(EnderecoEmSaoPaulo(f, "Rua Augusta", "200", "Consolacao"));
        EXPECT_EQ("Deseja inserir outro registro?", Salvar(f).toStdString());
        FecharTelas();
    }
    {
        Ativar();
        w->findChild<QAction *>(QStringLiteral("Pets1"))->trigger();
        QCoreApplication::processEvents();
        QWidget *lista = w->MdiArea()->subWindowList(QMdiArea::CreationOrder).value(0)->widget();
        ASSERT_NE(nullptr, lista);
        Clica(lista, "BtnAdd");
        QCoreApplication::processEvents();
        auto *pet = Tela<TfchPets>();
        ASSERT_NE(nullptr, pet) << presenter->lastText().toStdString();
        Preenche(pet, "edtNome", QStringLiteral("Thor"));
        Preenche(pet, "edtEspecie", QStringLiteral("Cao"));
        Preenche(pet, "edtRaca", QStringLiteral("Shih Tzu"));
        auto *dono = pet->findChild<QPushButton *>(QStringLiteral("btnAddProprietario"));
        ASSERT_NE(nullptr, dono);
        EXPECT_TRUE(Busca([dono] { QTest::mouseClick(dono, Qt::LeftButton); }, QStringLiteral("MARIA"),
                          "Razão Social", QStringLiteral("MARIA DA SILVA")));
        Foto("pet");
        Salvar(pet);
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', p.nome, pe.razaoSocial) FROM `%1`.pets p JOIN "
                                       "`%1`.pets_proprietarios pp USING (idPet) JOIN `%1`.pessoas pe USING (idPessoa)")
                            .arg(Schema())).toStdString(),
                  std::string("THOR|MARIA DA SILVA"))
            << Ditas().toStdString();
        FecharTelas();
    }

    // The ticket: seller and customer, then the grooming of the pet at 14:00 today.
    Ativar();
    w->findChild<QAction *>(QStringLiteral("RAPs1"))->trigger();
    QCoreApplication::processEvents();
    auto *lista = Tela<TlstRap>();
    ASSERT_NE(nullptr, lista) << presenter->lastText().toStdString();
    Clica(lista, "BtnAdd");
    QCoreApplication::processEvents();
    auto *rap = Tela<TfmdRap>();
    ASSERT_NE(nullptr, rap) << presenter->lastText().toStdString();
    EXPECT_TRUE(Busca([rap] { rap->edtVendedorPropertiesButtonClick(); }, QStringLiteral("JOAO"), "Nome",
                      QStringLiteral("JOAO BANHISTA")));
    EXPECT_TRUE(Busca([rap] { rap->edtClientePropertiesButtonClick(); }, QStringLiteral("MARIA"), "Razão Social",
                      QStringLiteral("MARIA DA SILVA")));
    rap->BtnAddClick();
    QCoreApplication::processEvents();
    auto *item = Tela<TfchRap>();
    ASSERT_NE(nullptr, item) << presenter->lastText().toStdString();
    EXPECT_TRUE(Busca([item] { item->edtPetPropertiesButtonClick(); }, QStringLiteral("THOR"), "Nome",
                      QStringLiteral("THOR")));
    EXPECT_TRUE(Busca([item] { item->edtProdutoPropertiesButtonClick(); }, QStringLiteral("BANHO"), "Nome",
                      QStringLiteral("BANHO E TOSA")));
    EXPECT_TRUE(Busca([item] { item->edtFuncionarioPropertiesButtonClick(); }, QStringLiteral("JOAO"), "Nome",
                      QStringLiteral("JOAO BANHISTA")));
    item->edtData->SetDate(QDate::currentDate());
    const int hora = item->cbHora->findText(QStringLiteral("[14:00:00]"), Qt::MatchStartsWith);
    ASSERT_GE(hora, 0) << item->cbHora->count() << " " << item->cbHora->itemText(0).toStdString();
    item->cbHora->setCurrentIndex(hora);
    presenter->shown.clear();
    item->BtnOkClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(nullptr, Tela<TfchRap>()) << Ditas().toStdString();
    Foto("ficha-servico", rap);

    // Saved and handed to the counter, where it is paid in cash.
    bool pago = false;
    Responder([&](QWidget *m) {
        auto *d = qobject_cast<TfrmFinalizaVendaBalcao *>(m);
        if (!d) {
            ADD_FAILURE() << "not the close-sale dialog: " << m->objectName().toStdString();
            m->close();
            return;
        }
        QTest::mouseClick(d->BtnPagar, Qt::LeftButton);
        pago = d->result() == QDialog::Accepted;
    });
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja finalizar a venda?"
    rap->BtnOkClick();
    QCoreApplication::processEvents();
    TfrmVendaBalcao *v = VendaBalcao();
    ASSERT_NE(nullptr, v) << Ditas().toStdString();
    ASSERT_EQ(1, v->ItensVenda()->rowCount()) << Ditas().toStdString();
    EXPECT_EQ(QStringLiteral("60,00"), v->LabelTotal->text());
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja pagar?"
    v->edtLancamento->setFocus();
    QTest::keyClick(v->edtLancamento, Qt::Key_F6);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pago) << Ditas().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', v.status, TIME_FORMAT(a.dataHora, '%H:%i')) FROM `%1`.vendas v JOIN "
                                   "`%1`.itens_vendas i USING (idVenda) JOIN `%1`.agenda_serv a ON a.idVendaItem = "
                                   "i.idVendaItem")
                        .arg(Schema())).toStdString(),
              std::string("F|14:00"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), SUM(valor)) FROM `%1`.livro_caixa WHERE idCaixa = "
                                   "1 AND codContasCaixa = '1.01'")
                        .arg(Schema())).toStdString(),
              std::string("2|139.80"));
}

// The register closed from the counter's cash menu: the blind count of the cash in the drawer,
// then all of it withdrawn to the safe, and the closing report at the printer.
void PrimeiroUsoTest::FecharCaixa()
{
    // The ticket's counter window closed with its sale: the counter is opened again.
    if (!VendaBalcao()) {
        Ativar();
        w->findChild<QAction *>(QStringLiteral("VendaBalcao1"))->trigger();
        QCoreApplication::processEvents();
    }
    TfrmVendaBalcao *v = VendaBalcao();
    ASSERT_NE(nullptr, v) << Ditas().toStdString();
    EXPECT_EQ(QStringLiteral("CAIXA ABERTO"), v->lblAviso->text());
    bool contou = false;
    bool sangrou = false;
    Responder([&](QWidget *m) {
        auto *f = qobject_cast<TfrmBatimentoCaixa *>(m);
        if (!f) {
            ADD_FAILURE() << "not the count: " << m->objectName().toStdString();
            m->close();
            return;
        }
        TBatimentoCaixaModel *c = f->cdsBatimentoCaixa;
        ASSERT_GE(c->rowCount(), 1);
        for (int i = 0; i < c->rowCount(); ++i) {
            c->setData(c->index(i, TBatimentoCaixaModel::colValorInformado),
                       i == 0 ? QStringLiteral("139,80") : QStringLiteral("0"));
        }
        Foto("batimento", f);
        // The amounts, then the check of the differences (none): each phase its Salvar.
        for (int i = 0; i < 3 && f->isVisible(); ++i) {
            QTest::mouseClick(f->BtnSalvar, Qt::LeftButton);
        }
        contou = f->result() == QDialog::Accepted;
        if (!contou) {
            ADD_FAILURE() << "the count stayed open: " << Ditas().toStdString();
            f->reject();
        }
    });
    Responder([&](QWidget *m) {
        auto *f = qobject_cast<TfrmSangria *>(m);
        if (!f) {
            ADD_FAILURE() << "not the withdrawal: " << m->objectName().toStdString();
            m->close();
            return;
        }
        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
        sangrou = true;
    });
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja executar o fechamento do caixa?"
    QAction *fechar = v->findChild<QAction *>(QStringLiteral("FechamentodeCaixa1"));
    ASSERT_NE(nullptr, fechar);
    fechar->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(contou) << Ditas().toStdString();
    EXPECT_TRUE(sangrou) << Ditas().toStdString();
    EXPECT_EQ(QStringLiteral("CAIXA FECHADO"), v->lblAviso->text()) << Ditas().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.entrada_operadores WHERE idCaixa = 1 AND dtHrSaida IS "
                                   "NOT NULL")
                        .arg(Schema())),
              QStringLiteral("1"));
    // No difference counted; the drawer's cash went to the safe.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.livro_caixa WHERE codContasCaixa IN ('1.03', '2.02')")
                        .arg(Schema())),
              QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', idCaixa, codContasCaixa, valor) ORDER BY "
                                   "idCaixa SEPARATOR '|') FROM `%1`.livro_caixa WHERE codContasCaixa IN ('1.02', "
                                   "'2.01')")
                        .arg(Schema())).toStdString(),
              std::string("1 2.01 139.80|2 1.02 139.80"));
    impressora->Encerrar();
    EXPECT_TRUE(impressora->Recebido().contains("FECHAMENTO DO CAIXA"));
    Foto("caixa-fechado");
}

} // namespace

} // namespace Teste_PrimeiroUso
