// What the tests of the base screens share: the main window as the program builds it (its
// child-window area the manager's parent; the menu with the table of screens on the first opening
// by menu, JanelaPrincipalTeste.h), a connection on the test program's database (rolled back after each test),
// scripted dialogs, no logged-in operator and an empty rights catalogue, and small helpers to
// open screens, find, type into and click their controls, and send keys to a control.
#pragma once

#include "ConexaoTeste.h"
#include "JanelaPrincipalTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "ImpressaoQt.h"

class TelaBaseTeste : public ::testing::Test
{
protected:
    // Tables of the test, created once per test on the helper's own connection.
    virtual void prepare() {}

    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        prepare();
        presenter = &ScriptedPresenter::Install();
        conexao = MakeTestConexao();
        conexao->Connect();
        Conexao() = conexao.get();
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        principal = std::make_unique<TJanelaPrincipalTeste>(*janela);
        area = principal->Area();
    }

    void TearDown() override
    {
        if (!TestDb::Available()) {
            return;
        }
        principal.reset();
        if (conexao->Connected()) {
            conexao->Rollback();
        }
        janela.reset();
        Conexao() = nullptr;
        TUserControl::LimparCatalogoExtras();
    }

    // The test's connection, for the descendants under test.
    static TConexao *&Conexao()
    {
        static TConexao *c = nullptr;
        return c;
    }

    // Lets released screens go.
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T> T *Abrir()
    {
        MDI.CriaForm<T>();
        T *t = MDI.FormCriado<T>();
        EXPECT_NE(nullptr, t) << presenter->lastText().toStdString();
        QApplication::setActiveWindow(janela.get());
        return t;
    }
    // The screen as the operator opens it: a click on its item of the main menu (the table of
    // screens bound on the first call); the screen of class T opened or brought to the front.
    template <class T> T *AbrirPeloMenu(const char *item)
    {
        // The items work on the data module's connection where the test made one.
        T *t = principal->AbrirPeloMenu<T>(item, DM1 ? nullptr : Conexao());
        EXPECT_NE(nullptr, t) << item << ": " << presenter->lastText().toStdString();
        return t;
    }
    // Another screen brought to the front, and the main window leaving for another program and
    // coming back.
    void Ativar(QWidget *tela) { principal->Ativar(tela); }
    void SairEVoltar() { principal->SairEVoltar(); }

    template <class T> bool Aberto()
    {
        Processar();
        return MDI.FindForm<T>();
    }

    static QPushButton *Botao(QWidget *w, const char *nome)
    {
        return w->findChild<QPushButton *>(QString::fromLatin1(nome));
    }
    static void Clica(QWidget *w, const char *nome)
    {
        QPushButton *b = Botao(w, nome);
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Focuses the control and types the text over what it showed.
    static void Digita(QWidget *w, const char *nome, const QString &texto)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    static QString Texto(QWidget *w, const char *nome)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // A double click on a cell of a grid.
    static void DuploClique(QTableView *grade, int linha, int coluna = 0)
    {
        const QPoint p = grade->visualRect(grade->model()->index(linha, coluna)).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, p);
    }
    // A key sent to a control that has the focus.
    static void Tecla(QWidget *foco, Qt::Key key)
    {
        foco->setFocus();
        QTest::keyClick(foco, key);
    }

    // A value seen on the test's (uncommitted) transaction, and one seen by another workstation.
    QVariant NaTransacao(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static QVariant Gravado(const QString &sql) { return ScalarOnSecond(sql); }

    // Ways a save fails to reach the database. From now on the server refuses a plain COMMIT of
    // the test's connection (it works inside a distributed transaction), until AceitarCommit.
    void RecusarCommit()
    {
        conexao->Commit();
        NaTransacao(QStringLiteral("XA START 'kelmora_teste'"));
    }
    void AceitarCommit()
    {
        NaTransacao(QStringLiteral("XA END 'kelmora_teste'"));
        NaTransacao(QStringLiteral("XA ROLLBACK 'kelmora_teste'"));
    }
    // The server ends the session of the test's connection, as when the link drops (run from
    // another connection); the connection is left to reconnect.
    static void DerrubarSessao(qint64 idSessao) { TestDb::Exec(QStringLiteral("KILL CONNECTION %1").arg(idSessao)); }
    qint64 IdSessao() { return NaTransacao(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(); }

    // The texts of the dialogs shown so far.
    QStringList Mensagens() const
    {
        QStringList l;
        for (const ShownMessage &m : presenter->shown) {
            l << m.text;
        }
        return l;
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<QMainWindow> janela;
    std::unique_ptr<TJanelaPrincipalTeste> principal;
    QMdiArea *area = nullptr;
};
