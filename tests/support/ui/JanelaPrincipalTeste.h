// The main window as the program builds it, for the screen tests: the category buttons beside
// the child-window area (the child-window manager's parent) and, once a test opens a screen from
// the menu, the menu bar with the main menu, the table of screens bound and every item allowed.
// Screens are brought to the front as a click on their child window does, and the whole window
// can lose the focus to another program and get it back.
#pragma once

#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class TConexao;

class TJanelaPrincipalTeste
{
public:
    // Builds the frame inside `janela`, which stays the caller's and is shown and made active.
    explicit TJanelaPrincipalTeste(QMainWindow &janela) : m_janela(janela)
    {
        janela.setObjectName(QStringLiteral("frmPrincipal"));
        auto *centro = new QWidget(&janela);
        auto *linha = new QHBoxLayout(centro);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);
        m_botoes = new TCategoryButtonsEx(centro);
        m_botoes->setObjectName(QStringLiteral("CategoryButtonsEx"));
        m_botoes->setFixedWidth(90);
        m_area = new QMdiArea(centro);
        m_area->setObjectName(QStringLiteral("MdiArea"));
        m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        linha->addWidget(m_botoes);
        linha->addWidget(m_area, 1);
        janela.setCentralWidget(centro);
        janela.resize(1024, 768);
        janela.show();
        QApplication::setActiveWindow(&janela);
        MDI.SetFormPai(m_area);
    }

    // The menu and the table of screens on a window a fixture built itself around `area` (which
    // is already the manager's parent).
    TJanelaPrincipalTeste(QMainWindow &janela, QMdiArea *area) : m_janela(janela), m_area(area)
    {
        m_botoes = new TCategoryButtonsEx(&janela);
        m_botoes->setObjectName(QStringLiteral("CategoryButtonsEx"));
        m_botoes->hide();
    }

    ~TJanelaPrincipalTeste()
    {
        for (QMdiSubWindow *sw : m_area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (m_menu) {
            TfrmPermissoes::SetMenuPrincipal(nullptr);
            delete m_menu.data();
        }
        delete m_outra;
    }

    QMdiArea *Area() const { return m_area; }

    // The main menu on the menu bar with the table of screens bound (built on the first call;
    // hooks of the table a test replaces are set after it). `conexao` is the one its items use
    // (the data module's when null).
    TMenuPrincipal &Menu(TConexao *conexao = nullptr)
    {
        if (!m_menu) {
            auto *barra = new TMainMenuEx(&m_janela);
            barra->setObjectName(QStringLiteral("MainMenu"));
            m_janela.setMenuBar(barra);
            m_menu = new TMenuPrincipal(&m_janela, barra, m_botoes);
            m_menu->Conexao = conexao;
            m_menu->Direitos = [](const QString &) { return true; };
            m_menu->Montar();
            RegistrarTelas(*m_menu);
            m_menu->AplicarDireitos();
            // The screens' buttons allowed too: without a logged-in operator a catalogued control
            // is closed, so the catalogue the table filled is emptied (a test of rights registers
            // its own after this).
            TUserControl::LimparCatalogoExtras();
        }
        return *m_menu;
    }

    // Clicks the menu item, as the operator does, and gives back the screen of class T it opened
    // or brought to the front (nullptr when none).
    template <class T> T *AbrirPeloMenu(const char *item, TConexao *conexao = nullptr)
    {
        TMenuPrincipal &m = Menu(conexao);
        TMenuItemEx *acao = m.Item(QString::fromLatin1(item));
        EXPECT_NE(nullptr, acao) << item;
        if (!acao) {
            return nullptr;
        }
        EXPECT_TRUE(acao->isEnabled()) << item;
        acao->trigger();
        QCoreApplication::processEvents();
        return Tela<T>();
    }

    // The open screen of class T (nullptr when none).
    template <class T> T *Tela() const
    {
        return qobject_cast<T *>(MDI.FindForm(QString::fromLatin1(T::staticMetaObject.className())));
    }

    // The child window the area shows in front.
    QWidget *Ativa() const
    {
        QMdiSubWindow *sw = m_area->activeSubWindow();
        return sw ? sw->widget() : nullptr;
    }

    // Brings a screen to the front, as a click on its child window (or on its item of the
    // window menu) does.
    void Ativar(QWidget *tela)
    {
        auto *sw = tela ? qobject_cast<QMdiSubWindow *>(tela->parentWidget()) : nullptr;
        ASSERT_NE(nullptr, sw);
        m_area->setActiveSubWindow(sw);
        QCoreApplication::processEvents();
    }

    // The operator goes to another program and comes back: the main window loses the focus and
    // gets it again.
    void SairEVoltar()
    {
        if (!m_outra) {
            m_outra = new QWidget;
            m_outra->setObjectName(QStringLiteral("outroPrograma"));
            m_outra->resize(200, 100);
        }
        m_outra->show();
        QApplication::setActiveWindow(m_outra);
        QCoreApplication::processEvents();
        m_outra->hide();
        QApplication::setActiveWindow(&m_janela);
        QCoreApplication::processEvents();
    }

    // Lets released screens go.
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QMainWindow &m_janela;
    TCategoryButtonsEx *m_botoes = nullptr;
    QMdiArea *m_area = nullptr;
    QPointer<TMenuPrincipal> m_menu;
    QWidget *m_outra = nullptr;
};
