// What the screen tests of the accounts jobs add to JobsTeste: a main window whose child-window
// area is the manager's parent, no rights catalogue, the register controller on the data
// module's connection, and readers of what another workstation sees once a job has committed.
#pragma once

#include "JobsTeste.h"
#include "core/ui/UMDI.h"
#include "devices/UControleCaixa.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace JobsTeste {

class TelaFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        TControleCaixa::GetInstance(dm->ZConnection);
    }

    void TearDown() override
    {
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        Processar();
        janela.reset();
        area = nullptr;
        TControleCaixa::DeleteInstance();
        Fixture::TearDown();
    }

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
        if (t) {
            t->show();
            Processar();
        }
        return t;
    }

    static QPushButton *Botao(QWidget *w, const char *nome)
    {
        return w->findChild<QPushButton *>(QString::fromLatin1(nome));
    }

    // Chooses the item of a combo whose code is `codigo`; false when there is none.
    static bool Escolher(QComboBox *combo, const QString &codigo)
    {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(QLatin1Char('[') + codigo + QLatin1Char(']'))) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }

    // A value as another workstation reads it (what was committed).
    static QVariant Gravado(const QString &sql)
    {
        QSqlQuery q(OutraEstacao());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static QStringList GravadoLinhas(const QString &sql) { return LinhasDe(OutraEstacao(), sql); }

    QStringList Mensagens() const
    {
        QStringList l;
        for (const ShownMessage &m : presenter->shown) {
            l << m.text;
        }
        return l;
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
};

} // namespace JobsTeste
