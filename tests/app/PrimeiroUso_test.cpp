// A shop's first day on a fresh server, through the main window with the table of screens as the
// program binds it: the start check migrates the empty database, the first run fills it from the
// base catalogues that come with the program, the first administrator registers and is asked
// for the company at once, and the settings screen then shows the company read-only; then the
// first customer (in São Paulo), the first product (with an NCM of the base catalogue) and a
// stock adjustment of 20 units of it are typed into their screens and stored.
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
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAjusteItem.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/DBGridEx.h"

#include <QAction>
#include <QCheckBox>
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
    void Produto();
    void Ajuste();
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

    // The first customer, in São Paulo.
    ASSERT_NO_FATAL_FAILURE(Cliente());
    // The first product, with an NCM of the base catalogue.
    ASSERT_NO_FATAL_FAILURE(Produto());
    // 20 units of it counted in a stock adjustment.
    ASSERT_NO_FATAL_FAILURE(Ajuste());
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
    auto *cidade = f->findChild<QPushButton *>(QStringLiteral("btnCidade"));
    ASSERT_NE(nullptr, cidade);
    EXPECT_TRUE(Busca([cidade] { QTest::mouseClick(cidade, Qt::LeftButton); }, QStringLiteral("Sao Paulo"),
                      "Cod. Cidade", QStringLiteral("3550308")));
    EXPECT_EQ(QStringLiteral("São Paulo"), f->findChild<QLineEdit *>(QStringLiteral("dbeCidade"))->text());
    Preenche(f, "dbeCEP", QStringLiteral("01001000"));
    Preenche(f, "dbeLogradouro", QStringLiteral("Praca da Se"));
    Preenche(f, "dbeNumero", QStringLiteral("12"));
    Preenche(f, "dbeBairro", QStringLiteral("Se"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    QStringList ditas;
    for (const ShownMessage &m : presenter->shown) {
        ditas << m.text;
    }
    EXPECT_EQ("Deseja inserir outro registro?", ditas.join(QLatin1Char('|')).toStdString());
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
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    QStringList ditas;
    for (const ShownMessage &m : presenter->shown) {
        ditas << m.text;
    }
    EXPECT_EQ("Deseja inserir outro registro?", ditas.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', nome, idgrupoProduto, ncm, un, valCompra, valVenda) FROM "
                                   "`%1`.produtos")
                        .arg(Schema())).toStdString(),
              std::string("RACAO PREMIUM 10KG|1|23091000|UN|20.000|39.900"));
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

} // namespace
