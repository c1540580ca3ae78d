/*
 * Lists the distinct units stored in the products and writes one UND record for each, letting the
 * database name them through a CASE built from UnidadesMedida.
 */
#include "accountingexport/URegUND.h"

#include "core/UConstantes.h"

#include <QStringList>

void TUND::Gerar()
{
    Executar(QStringLiteral("UND"), [this]() {
        QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  un,"), QStringLiteral("  ("),
                        QStringLiteral("    CASE un")};
        // The table's own constants; none holds a double quote.
        for (const TUnidadeMedida &u : UnidadesMedida) {
            // Both values go in one arg call, so a "%" sign inside a code is not taken for a
            // placeholder. The CASE has no ELSE, so an unlisted unit gets a NULL name.
            sql << QStringLiteral("      WHEN \"%1\"  THEN \"%2\"")
                       .arg(QString::fromLatin1(u.Codigo), QString::fromUtf8(u.Nome));
        }
        sql << QStringLiteral("    END") << QStringLiteral("  ) AS descricao") << QStringLiteral("FROM produtos")
            << QStringLiteral("GROUP BY") << QStringLiteral("  un") << QStringLiteral("ORDER BY")
            << QStringLiteral("  un");
        for (const UBaseFortes::TLinhaFortes &l :
             UBaseFortes::ConsultarFortes(m_conexao, sql.join(QLatin1Char('\n')))) {
            QString s = QStringLiteral("UND");
            s += GetStrFortes(l.Texto(QStringLiteral("un")));
            s += GetStrFortes(l.Texto(QStringLiteral("descricao")));
            append(s);
        }
    });
}
