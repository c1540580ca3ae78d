// What the order and store-transfer screen tests share: a main window whose child-window area
// hosts the screens, an empty rights catalogue, the search answered with the row of a chosen
// key, and helpers to click, type into a field and let released screens go.
#pragma once

#include "ComprasTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace ComprasTeste {

class TelaFixture : public Fixture
{
protected:
    // The main window as the screens' parent, with no operator's rights in the way.
    void AbrirJanela()
    {
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
    }
    // Closes the screens left open and the main window.
    void FecharJanela()
    {
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        Processar();
        janela.reset();
        area = nullptr;
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T> static T *Tela() { return MDI.FormCriado<T>(); }
    // The search's row whose first column holds `chave` chosen; rejected when none does.
    static int Escolher(TlstAuxiliar &busca, int chave)
    {
        busca.Pesquisar(false);
        TDataSet *z = busca.zrqAuxiliar;
        for (int i = 0; i < z->RecordCount(); ++i) {
            if (z->RowValue(i, z->Fields(0)).toInt() == chave) {
                z->SetRecNo(i + 1);
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    }
    static void Clica(QWidget *w, const char *nome)
    {
        auto *b = w->findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void Digita(QWidget *w, const char *nome, const QString &texto)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        // Leaving the edit writes it into the row.
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))) {
            b->setFocus();
        }
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
};

} // namespace ComprasTeste
