#include "database/UDefChavePropria.h"

QStringList ConsultaAtributoColuna(const QString &tabela, const QString &coluna, const QString &atributo)
{
    // The names are fixed texts of the definitions, never a value from outside.
    return {
        QStringLiteral("SELECT"),
        QStringLiteral("  ") + atributo,
        QStringLiteral("FROM information_schema.`COLUMNS`"),
        QStringLiteral("WHERE"),
        QStringLiteral("  TABLE_SCHEMA = ':schema'"),
        QStringLiteral("  AND TABLE_NAME = '%1'").arg(tabela),
        QStringLiteral("  AND COLUMN_NAME = '%1'").arg(coluna),
    };
}

TExtras ExtraChavePropria(const QString &tabela, const QString &colunaMestre, const QStringList &chavesEstrangeiras,
                          const QString &colunaNova, const QString &tipoColunaNova, const QStringList &alteracoes)
{
    const QString alter = QStringLiteral("ALTER TABLE `:schema`.`%1`").arg(tabela);
    TExtras extra{
        .Nome = tabela,
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = ConsultaAtributoColuna(tabela, colunaMestre, QStringLiteral("COLUMN_KEY")),
        .CampoRetConsulta = QStringLiteral("COLUMN_KEY"),
        .Igualdade = QStringLiteral("PRI"),
    };
    for (const QString &fk : chavesEstrangeiras) {
        extra.AddSQLExecucao({alter, QStringLiteral("  DROP FOREIGN KEY `%1`").arg(fk)});
    }
    QStringList &sql = extra.AddSQLExecucao({alter});
    for (const QString &a : alteracoes) {
        sql << QStringLiteral("  ") + a + QLatin1Char(',');
    }
    sql << QStringLiteral("  ADD COLUMN `%1` %2 FIRST,").arg(colunaNova, tipoColunaNova)
        << QStringLiteral("  DROP PRIMARY KEY,") << QStringLiteral("  ADD PRIMARY KEY (`%1`)").arg(colunaNova);
    return extra;
}
