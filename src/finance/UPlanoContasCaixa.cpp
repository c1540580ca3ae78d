/*
 * Tests account codes as plain text, once on strings in memory and once as an SQL condition, so
 * the two forms of the hierarchy test have to change together.
 */
#include "finance/UPlanoContasCaixa.h"

bool CaractereCodigoConta(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

QString FiltrarCodigoConta(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        // A lower-case letter turned to upper case is still no digit: every letter is refused.
        if (CaractereCodigoConta(c.toUpper())) {
            r += c;
        }
    }
    return r;
}

int NivelConta(const QString &codigo)
{
    return int(codigo.count(QLatin1Char('.')));
}

bool ContaPertence(const QString &codigo, const QString &grupo)
{
    const QString c = codigo.trimmed();
    const QString g = grupo.trimmed();
    if (g.isEmpty() || c.isEmpty()) {
        return false;
    }
    return c == g || c.startsWith(g + QLatin1Char('.'));
}

QString SQLContaPertence(const QString &coluna, const QString &parametro)
{
    return SQLContaPertence2(coluna, parametro, parametro);
}

QString SQLContaPertence2(const QString &coluna, const QString &parametro1, const QString &parametro2)
{
    // The multi-argument arg fills both uses of %1 in one pass. The percent sign before the
    // closing quote has no digit after it, so it stays as the wildcard.
    return QStringLiteral("(%1 = %2 OR %1 LIKE CONCAT(%3, '.%'))").arg(coluna, parametro1, parametro2);
}
