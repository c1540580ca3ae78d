#include "shell/ui/UAplicacao.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UDataSet.h"

#include <QEvent>
#include <QString>
#include <exception>

namespace {

void UAplicacao_Relatar(const QObject *receiver, const QString &mensagem)
{
    const QString origem = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
    try {
        WriteErrorLog(QStringLiteral("Erro não tratado em ") + origem + QStringLiteral(": ") + mensagem, true);
    } catch (...) {
        // The message has been shown; a log that cannot be written must not end the program.
    }
}

} // namespace

TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject *receiver, QEvent *event)
{
    return Entregar(receiver, event);
}

bool TAplicacao::Entregar(QObject *receiver, QEvent *event)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        return false;
    }
    try {
        return app->QApplication::notify(receiver, event);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        UAplicacao_Relatar(receiver, e.message());
    } catch (const std::exception &e) {
        UAplicacao_Relatar(receiver, QString::fromUtf8(e.what()));
    } catch (...) {
        UAplicacao_Relatar(receiver, QStringLiteral("Erro desconhecido"));
    }
    return false;
}
