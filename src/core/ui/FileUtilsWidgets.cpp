#include "core/ui/FileUtilsWidgets.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QUrl>

void SetStatusLabel(QLabel *label)
{
    if (!label) {
        SetStatusTextSink(nullptr);
        return;
    }
    SetStatusTextSink([shown = QPointer<QLabel>(label)](const QString &text) {
        if (!shown) {
            return;
        }
        try {
            // Painted at once: the start never waits on its own status line.
            shown->setText(text);
            shown->repaint();
            QCoreApplication::processEvents();
        } catch (const std::exception &e) {
            ShowMessageBox(text + QLatin1Char('\r') + QString::fromUtf8(e.what()), QString(), 0);
        }
    });
}

void UnpackUpdateArchive(const QString &packagePath, const QString &targetFolder)
{
    QWidget *main = QApplication::activeWindow();
    QDialog window(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    window.setObjectName(QStringLiteral("frmDescompactando"));
    window.setFixedHeight(80);
    window.setMinimumWidth(260);
    QLabel label(&window);
    label.setObjectName(QStringLiteral("lblStatus"));
    label.move(10, 10);
    window.show();
    if (main) {
        window.move(main->geometry().center() - window.rect().center());
    }
    UnpackUpdateArchive(packagePath, targetFolder, [&label](const QString &text) {
        label.setText(text);
        label.adjustSize();
        QCoreApplication::processEvents();
    });
}

void ShowMapPage(QWidget *, const QStringList &markerLines, const QString &title)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(WriteMapPage(markerLines, title)));
}
