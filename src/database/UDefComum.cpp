#include "database/UDefComum.h"

QStringList DefConsultaColuna(const QString &tabela, const QString &coluna, const QString &atributo)
{
    return {
        QStringLiteral("SELECT ") + atributo,
        QStringLiteral("FROM information_schema.COLUMNS"),
        QStringLiteral("WHERE TABLE_SCHEMA = ':schema'"),
        QStringLiteral("  AND TABLE_NAME = '%1'").arg(tabela),
        QStringLiteral("  AND COLUMN_NAME = '%1'").arg(coluna),
    };
}

QStringList DefConsultaQtdeTrigger(const QString &trigger, const QString &tabela)
{
    QStringList sql{
        QStringLiteral("SELECT COALESCE(COUNT(*), 0) AS qtde"),
        QStringLiteral("FROM information_schema.TRIGGERS"),
        QStringLiteral("WHERE TRIGGER_SCHEMA = ':schema'"),
    };
    if (!tabela.isEmpty()) {
        sql << QStringLiteral("  AND EVENT_OBJECT_TABLE = '%1'").arg(tabela);
    }
    sql << QStringLiteral("  AND TRIGGER_NAME = '%1'").arg(trigger);
    return sql;
}

QStringList DefConsultaQtdeRegistros(const QString &tabela)
{
    return {QStringLiteral("SELECT COUNT(*) AS qtde FROM `:schema`.`%1`").arg(tabela)};
}

QStringList DefSqlDropFK(const QString &tabela, const QString &chave)
{
    return {QStringLiteral("ALTER TABLE `:schema`.`%1` DROP FOREIGN KEY `%2`").arg(tabela, chave)};
}

QStringList DefSqlNovaChave(const QString &tabela, const QString &coluna)
{
    return {
        QStringLiteral("ALTER TABLE `:schema`.`%1`").arg(tabela),
        QStringLiteral("  ADD COLUMN `%1` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT FIRST,").arg(coluna),
        QStringLiteral("  DROP PRIMARY KEY,"),
        QStringLiteral("  ADD PRIMARY KEY (`%1`)").arg(coluna),
    };
}
