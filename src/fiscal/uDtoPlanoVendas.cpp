#include "fiscal/uDtoPlanoVendas.h"

#include <QChar>
#include <QStringList>

int TPlanoVendasDto::GetQtdeParcelas() const
{
    return Intervalo.isEmpty() ? 0 : int(Intervalo.count(QLatin1Char('\\'))) + 1;
}

QList<int> TPlanoVendasDto::GetIntervalo() const
{
    QList<int> dias;
    if (Intervalo.isEmpty()) {
        return dias;
    }
    const QStringList pecas = Intervalo.split(QLatin1Char('\\'));
    dias.reserve(pecas.size());
    for (const QString &peca : pecas) {
        bool ok = false;
        const int n = peca.toInt(&ok);
        dias.append(ok ? n : 30);
    }
    return dias;
}
