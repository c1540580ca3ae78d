#include "taxfiles/UProgressoEFD.h"

#include "core/ufrmStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace UProgressoEFD {

void TProgressoJanela::Iniciar(const QString &caption, const QString &titulo, const QString &detalhe, int maximo)
{
    ShowProgress(caption, titulo, detalhe, maximo);
    if (m_pausaInicial > 0) {
        // The window stays painted while the start pause runs.
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < m_pausaInicial) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
}

void TProgressoJanela::Mostrar(const QString &titulo, const QString &detalhe)
{
    ShowProgress(QString(), titulo, detalhe, 0);
}

void TProgressoJanela::Avancar()
{
    StepProgress(m_pausaPasso);
}

void TProgressoJanela::Fechar()
{
    HideProgress();
}

} // namespace UProgressoEFD
