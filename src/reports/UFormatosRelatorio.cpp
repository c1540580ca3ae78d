#include "reports/UFormatosRelatorio.h"

#include "core/Exception.h"

#include <QLocale>
#include <QMetaType>
#include <QTime>

#include <limits>
#include <string>

QString TextoMascara(Currency valor, int minimo, int maximo, bool milhares)
{
    QString t = valor.toBrazilian(maximo, milhares);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula < 0) {
        return t;
    }
    while (t.size() - virgula - 1 > minimo && t.endsWith(QLatin1Char('0'))) {
        t.chop(1);
    }
    if (t.endsWith(QLatin1Char(','))) {
        t.chop(1);
    }
    return t;
}

QString TextoDataHora(const QDateTime &momento)
{
    if (momento.time() == QTime(0, 0)) {
        return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QDateTime InicioDoMes(const QDate &dia)
{
    return QDateTime(QDate(dia.year(), dia.month(), 1), QTime(0, 0));
}

QDateTime FimDoMes(const QDate &dia)
{
    return QDateTime(QDate(dia.year(), dia.month(), dia.daysInMonth()), QTime(23, 59, 59, 999));
}

QString Zeros(qint64 numero, int digitos)
{
    return QString::number(numero).rightJustified(digitos, QLatin1Char('0'));
}

QString TextoReais(Currency valor, int decimais)
{
    return QStringLiteral("R$") + valor.toBrazilian(decimais, true);
}
