#include "sales/RegrasPlanoVendas.h"

#include <QStringList>

namespace RegrasPlanoVendas {

int ContarParcelas(QString &intervalo)
{
    if (intervalo.isEmpty()) {
        return 0;
    }
    const QChar barra = QLatin1Char('\\');
    if (intervalo.endsWith(barra)) {
        intervalo.chop(1);
    }
    if (intervalo.startsWith(barra)) {
        intervalo.remove(0, 1);
    }
    const int separadores = int(intervalo.count(barra));
    if (separadores > 0) {
        return separadores + 1;
    }
    bool ok = false;
    const int n = intervalo.toInt(&ok);
    return ok && n > 0 ? 1 : 0;
}

QString IntervaloDeParcelas(int n)
{
    QStringList partes;
    for (int i = 0; i < n; ++i) {
        partes << QStringLiteral("30");
    }
    return partes.join(QLatin1Char('\\'));
}

bool AceitaNoIntervalo(const QString &texto, QChar c)
{
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) {
        return true;
    }
    return c == QLatin1Char('\\') && !texto.isEmpty() && !texto.endsWith(QLatin1Char('\\'));
}

QString Validar(const QString &nome, Currency entradaMin, const QString &intervalo)
{
    if (nome.trimmed().isEmpty()) {
        return QStringLiteral("Informe o nome do plano de vendas.");
    }
    if (entradaMin < Currency(100) && intervalo.isEmpty()) {
        return QStringLiteral("A quantidade de parcelas é obrigatória para planos com entrada INFERIOR a 100%");
    }
    if (entradaMin == Currency(100) && !intervalo.isEmpty()) {
        return QStringLiteral("A quantidade de parcelas deve ser igual a ZERO se a entrada for IGUAL a 100%");
    }
    return QString();
}

} // namespace RegrasPlanoVendas
