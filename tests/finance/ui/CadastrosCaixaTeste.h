// What the tests of the registers', cash chart's and cost centres' screens share: the accounts
// dialogs' schema and data with a main window for the child-window manager, made the active
// window so that leaving an edit writes it, the search dialogs answered with a typed text, and
// helpers that type into a control and read a committed row.
#pragma once

#include "RelatorioFinanceiroTeste.h"
#include "core/ui/UlstAuxiliar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace FinanceiroTeste {

class CadastrosFixture : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        TUserControl::LimparCatalogoExtras();
        QApplication::setActiveWindow(janela.get());
        // The lists read their shared dataset again after the test's data.
        for (TDataSet *q : {dm->zqCaixas, dm->zqContasCaixa, dm->zqCentroCusto}) {
            if (q && q->Active()) {
                q->Close();
            }
        }
    }

    // The search dialog as the user would run it: the text typed, the first row chosen.
    int Buscar(TlstAuxiliar &d)
    {
        titulos << d.windowTitle();
        d.edtConsulta->setText(textoBusca);
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    }
    template <class T> T *Tela() { return MDI.FormCriado<T>(); }
    // Focuses the edit and types the text over what it showed.
    static void Digita(QWidget *w, const char *nome, const QString &texto)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QStringList Mensagens() const
    {
        QStringList l;
        for (const ShownMessage &m : presenter->shown) {
            l << m.text;
        }
        return l;
    }

    QString textoBusca;
    QStringList titulos;
};

} // namespace FinanceiroTeste
