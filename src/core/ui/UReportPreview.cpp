#include "core/ui/UReportPreview.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <utility>

namespace {

TReportPreviewHook &UReportPreview_Hook()
{
    static TReportPreviewHook hook;
    return hook;
}

} // namespace

TReportPreviewHook SetReportPreviewHook(TReportPreviewHook hook)
{
    return std::exchange(UReportPreview_Hook(), std::move(hook));
}

QPrintPreviewDialog *CreateReportPreview(TReport &report, QWidget *parent)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    report.SetupDevice(*printer);
    printer->setDocName(report.Titulo);
    auto *dlg = new QPrintPreviewDialog(printer, parent);
    dlg->setObjectName(QStringLiteral("ReportPreview"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dlg, &QObject::destroyed, [printer] { delete printer; });
    dlg->setWindowTitle(report.Titulo);
    // An error must not cross the dialog's event loop: it is shown there.
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [&report](QPrinter *p) {
        try {
            report.Prepare(*p);
            report.Render(*p);
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), QStringLiteral("Erro"), MsgFlags::Error);
        }
    });
    // PDF is the save form the preview offers first.
    if (auto *bar = dlg->findChild<QToolBar *>()) {
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("actSalvarPDF"));
        pdf->setToolTip(QStringLiteral("Salvar em PDF"));
        QObject::connect(pdf, &QAction::triggered, dlg, [dlg, &report] {
            const QString file =
                QFileDialog::getSaveFileName(dlg, QStringLiteral("Salvar em PDF"),
                                             report.Titulo + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
            if (!file.isEmpty()) {
                try {
                    report.ExportPDF(file);
                } catch (const Exception &e) {
                    ShowMessageBox(e.message(), QStringLiteral("Erro"), MsgFlags::Error);
                }
            }
        });
    }
    dlg->setWindowState(dlg->windowState() | Qt::WindowMaximized);
    return dlg;
}

bool PrintReport(TReport &report, QWidget *parent, const QString &caption, bool modal)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (!report.CheckRows()) {
            QApplication::restoreOverrideCursor();
            return false;
        }
        QPrinter probe(QPrinter::HighResolution);
        report.SetupDevice(probe);
        report.Prepare(probe);
        QApplication::restoreOverrideCursor();
        if (const TReportPreviewHook &hook = UReportPreview_Hook()) {
            hook(report, parent, modal);
            return true;
        }
        QPrintPreviewDialog *dlg = CreateReportPreview(report, parent);
        if (modal) {
            dlg->exec();
        } else {
            dlg->show();
        }
        return true;
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + caption + QStringLiteral(".\r") + e.message());
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + caption + QStringLiteral(".\r") +
                        QString::fromUtf8(e.what()));
    }
}
