// The program as a shop's user meets it: a suite schema migrated by the real start check from
// an empty server, the company in the company table, the main window with the table of screens,
// and the first administrator logged in through the login window. Screens open from the menu.
#pragma once

#include "InicioProgramaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "app/UTelas.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/ui/UMDI.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "devices/UControleCaixa.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmLogin.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace ProgramaTeste {

inline bool Espera(const std::function<bool()> &cond, int ms = 8000)
{
    return InicioPrograma_Espera(cond, ms);
}

class Fixture : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_programa"); }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        QCoreApplication::setApplicationName(QStringLiteral("Kelmora"));
        TfrmPrincipal::RegistrarTelas = RegistrarTelas;
        home = new QTemporaryDir;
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
            QSqlQuery q(dm->ZConnection->Db());
            q.exec(QStringLiteral("DELETE FROM empresa"));
            q.exec(QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, ie, uf, crt) VALUES "
                                  "('PET SHOP AMIGO LTDA', 'AMIGO', '11222333000181', 'ISENTO', 'SP', 1)"));
            dm->ZConnection->Commit();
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
        IdOperadorLogado.clear();
        NomeOperadorLogado.clear();
        dm->ZConnection->Commit();
        w = std::make_unique<TfrmPrincipal>(*dm);
        w->VerificarAtualizacao = [] {};
        w->resize(largura, altura);
        w->show();
        ASSERT_TRUE(Espera([this] { return Login() != nullptr; }));
        if (entrar) {
            Entrar();
        }
    }
    void TearDown() override
    {
        if (w) {
            for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
                sw->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            w->TimerChkSincronizacao->stop();
            w.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (dm) {
            dm->TimerSPED->stop();
            dm->ZConnection->Rollback();
        }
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
    static void Digita(QWidget *janela, const char *nome, const QString &texto)
    {
        auto *e = janela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    // The first administrator (registered on the first run), logged in.
    void Entrar()
    {
        TfrmLoginWindow *l = Login();
        ASSERT_NE(nullptr, l);
        const QString senha = QStringLiteral("Adm!n#77");
        if (l->PrimeiroAdministrador()) {
            Digita(l, "edtNome", QStringLiteral("Administrador"));
            Digita(l, "edtConfirmaSenha", senha);
        }
        Digita(l, "edtUsuario", QStringLiteral("ADMIN"));
        Digita(l, "edtSenha", senha);
        QTest::mouseClick(l->findChild<QPushButton *>(QStringLiteral("btnEntrar")), Qt::LeftButton);
        ASSERT_TRUE(Espera([this] { return w->LoginConcluido() && !w->Timer1->isActive(); }));
    }

    QAction *Acao(const char *nome) const { return w->findChild<QAction *>(QString::fromLatin1(nome)); }
    // Triggers a menu item, as a click on it does.
    void Menu(const char *nome)
    {
        QAction *a = Acao(nome);
        ASSERT_NE(nullptr, a) << nome;
        ASSERT_TRUE(a->isEnabled()) << nome;
        a->trigger();
        QCoreApplication::processEvents();
    }
    template <class T> T *Tela() const { return qobject_cast<T *>(MDI.FindForm(QString::fromLatin1(T::staticMetaObject.className()))); }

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
    QStringList Mensagens() const
    {
        QStringList l;
        for (const ShownMessage &m : presenter->shown) {
            l << m.text;
        }
        return l;
    }

    static inline QTemporaryDir *home = nullptr;
    static inline TDM1 *dm = nullptr;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TfrmPrincipal> w;
    // What the descendants change before SetUp: the window's size and whether to log in.
    int largura = 1366;
    int altura = 768;
    bool entrar = true;
};

} // namespace ProgramaTeste
