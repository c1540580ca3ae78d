/*
 * Puts the alias and its dot before each column of one fixed expression; a NULL somaICMSST is not
 * 'N' and adds nothing.
 */
#include "fiscal/TotalDocumento.h"

namespace TotalDocumento {

QString Sql(const QString &alias)
{
    const QString a = alias + QLatin1Char('.');
    return QStringLiteral("(COALESCE(%1totalLiquido, 0) + CASE WHEN %1tpNota IN ('NFe', 'NFCe') "
                          "AND %1somaICMSST = 'N' THEN COALESCE(%1valICMSST, 0) + COALESCE(%1valFCPST, 0) "
                          "ELSE 0 END)")
        .arg(a);
}

} // namespace TotalDocumento
