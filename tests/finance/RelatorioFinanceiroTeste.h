// What the report screen tests of the accounts share: FinanceiroTeste's schema and data, a main
// window for the child-window manager, the preview replaced by a PDF read back with pdftotext,
// and a helper that finds a printed line.
#pragma once

#include "FinanceiroTeste.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace FinanceiroTeste {

class RelatorioFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(dir.isValid());
        SetUserControlAtual(nullptr);
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        MDI.SetFormPai(janela.get());
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            const QString pdf = dir.filePath(QStringLiteral("relatorio%1.pdf").arg(++previas));
            QPdfWriter writer(pdf);
            writer.setResolution(150);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
            texto = TextoPdf(pdf);
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        janela.reset();
        Fixture::TearDown();
    }
    static QString TextoPdf(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The printed line holding `marca`, blanks squeezed; empty when none.
    QString Linha(const QString &marca) const
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.contains(marca)) {
                return l.simplified();
            }
        }
        return QString();
    }
    // The printed line that begins with `inicio`, blanks squeezed; empty when none.
    QString LinhaInicio(const QString &inicio) const
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.simplified().startsWith(inicio)) {
                return l.simplified();
            }
        }
        return QString();
    }
    template <class T> T *AbrirRelatorio()
    {
        MDI.CriaForm<T>();
        auto *r = MDI.FormCriado<T>();
        EXPECT_NE(nullptr, r);
        if (r) {
            r->show();
            QCoreApplication::processEvents();
        }
        return r;
    }
    // Prints through the screen's button; the text is empty when nothing was previewed.
    template <class T> void Imprimir(T *r)
    {
        texto.clear();
        r->BtnPrint->click();
    }

    QTemporaryDir dir;
    int previas = 0;
    QString texto;
    TReportPreviewHook anterior;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
};

} // namespace FinanceiroTeste
