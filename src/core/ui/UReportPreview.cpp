#include "core/ui/UReportPreview.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPoint>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QToolBar>
#include <algorithm>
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

// A maximise request is not honoured everywhere (a dialog over the main window came up as a strip
// a few lines high, its page fitted whole at a few per cent): the window is also given a size of
// its own, and the page is fitted to the width, where a report is read. A roll (a receipt) fitted
// to a whole screen's width would be a few letters a line: its window is about the page's width.
void EnquadrarPreview(QPrintPreviewDialog &dlg, QWidget *parent)
{
    constexpr double UReportPreview_Rolo = 120; // mm: the widest roll of a counter printer is 112
    constexpr int UReportPreview_Folga = 160;   // px: the scroll bar and the margins around the page
    QScreen *tela = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const double larguraMm =
        dlg.printer() ? dlg.printer()->pageLayout().fullRect(QPageLayout::Millimeter).width() : 210.0;
    const bool rolo = larguraMm > 0 && larguraMm < UReportPreview_Rolo;
    if (tela) {
        const QRect livre = tela->availableGeometry();
        int largura = std::max(livre.width() * 9 / 10, std::min(livre.width(), 800));
        if (rolo) {
            const int pagina = int(larguraMm / 25.4 * tela->logicalDotsPerInchX()) + UReportPreview_Folga;
            largura = std::min(largura, std::max(pagina, std::min(livre.width(), 640)));
        }
        const QSize tamanho(largura, std::max(livre.height() * 9 / 10, std::min(livre.height(), 600)));
        dlg.resize(tamanho);
        dlg.move(livre.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2));
    }
    if (auto *pagina = dlg.findChild<QPrintPreviewWidget *>()) {
        pagina->fitToWidth();
    }
    // The toolbar's fit buttons show the mode in use.
    if (auto *botao = dlg.findChild<QAction *>(QStringLiteral("fitWidthAction"))) {
        botao->setChecked(true);
    }
    if (!rolo) {
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    }
}

QPrintPreviewDialog *CreateReportPreview(TReport &report, QWidget *parent)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    report.SetupDevice(*printer);
    printer->setDocName(report.Titulo);
    printer->setCopyCount(std::max(1, report.Copias));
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
    // One save button: the dialog's file type chooses the form, PDF first.
    if (auto *bar = dlg->findChild<QToolBar *>()) {
        QAction *save = bar->addAction(QStringLiteral("Salvar"));
        save->setObjectName(QStringLiteral("actSalvar"));
        save->setToolTip(QStringLiteral("Salvar em arquivo"));
        QObject::connect(save, &QAction::triggered, dlg, [dlg, &report] {
            QFileDialog fd(dlg, QStringLiteral("Salvar"));
            fd.setObjectName(QStringLiteral("dlgSalvarRelatorio"));
            fd.setAcceptMode(QFileDialog::AcceptSave);
            fd.setNameFilters(ReportSaveFilters());
            // The question is asked by SaveReportAs, for every file a save writes.
            fd.setOption(QFileDialog::DontConfirmOverwrite);
            fd.selectFile(report.Titulo + QStringLiteral(".pdf"));
            QObject::connect(&fd, &QFileDialog::filterSelected, &fd, [&fd, &report](const QString &filter) {
                fd.selectFile(report.Titulo + QLatin1Char('.') + ReportExportSuffix(ReportSaveFilterKind(filter)));
            });
            if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) {
                return;
            }
            const TReportExportKind kind = ReportSaveFilterKind(fd.selectedNameFilter());
            QString file = fd.selectedFiles().constFirst();
            if (QFileInfo(file).suffix().isEmpty()) {
                file += QLatin1Char('.') + ReportExportSuffix(kind);
            }
            SaveReportAs(report, file, kind);
        });
    }
    EnquadrarPreview(*dlg, parent);
    return dlg;
}

bool PrintReport(TReport &report, QWidget *parent, const QString &caption, bool modal, bool semLinhasMostra)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (semLinhasMostra) {
            report.OpenRows();
        } else if (!report.CheckRows()) {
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

namespace {

struct UReportPreview_Filter
{
    const char *text;
    TReportExportKind kind;
};

// WMF pictures have no use on this platform: pages are saved as SVG pictures instead.
const UReportPreview_Filter UReportPreview_Filters[] = {
    {"PDF (*.pdf)", TReportExportKind::PDF},
    {"CSV (*.csv)", TReportExportKind::CSV},
    {"Texto (*.txt)", TReportExportKind::Text},
    {"Planilha XML (*.xml)", TReportExportKind::XMLSpreadsheet},
    {"HTML (*.html *.htm)", TReportExportKind::HTML},
    {"Excel (*.xlsx)", TReportExportKind::XLSX},
    {"RTF (*.rtf)", TReportExportKind::RTF},
    {"Imagens SVG, uma por página (*.svg)", TReportExportKind::SVG},
};

} // namespace

QStringList ReportSaveFilters()
{
    QStringList out;
    for (const UReportPreview_Filter &f : UReportPreview_Filters) {
        out << QString::fromUtf8(f.text);
    }
    return out;
}

TReportExportKind ReportSaveFilterKind(const QString &filter)
{
    for (const UReportPreview_Filter &f : UReportPreview_Filters) {
        if (filter == QString::fromUtf8(f.text)) {
            return f.kind;
        }
    }
    return TReportExportKind::PDF;
}

bool SaveReportAs(TReport &report, const QString &fileName, TReportExportKind kind)
{
    try {
        QStringList files{fileName};
        if (kind == TReportExportKind::SVG) {
            files = report.SvgFiles(fileName);
        }
        for (const QString &f : files) {
            if (!ReportConfirmReplace(f)) {
                return false;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        report.Export(fileName, kind);
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), QStringLiteral("Erro"), MsgFlags::Error);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Erro"), MsgFlags::Error);
    }
    return false;
}
