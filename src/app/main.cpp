// The program's start. Until the application shell is in place it shows the main window only.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    QApplication::setApplicationVersion(QStringLiteral(KELMORA_VERSION));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelmora"));
    window.showMaximized();
    return app.exec();
}
