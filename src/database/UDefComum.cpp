#include "database/UDefComum.h"

#include "core/Exception.h"
#include "database/UTabela.h"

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

TExtras DefAlargarTexto(const TTabela &tabela, const QString &coluna, int antes)
{
    const TCampo *c = tabela.Campo(coluna);
    if (!c || c->Tipo != tpString || c->Tamanho <= antes || !c->Comentario.isEmpty()) {
        throw Exception(QStringLiteral("DefAlargarTexto:\rA coluna %1.%2 não é um texto mais largo que %3.")
                            .arg(tabela.Nome, coluna)
                            .arg(antes));
    }
    QString definicao =
        QStringLiteral("  MODIFY COLUMN `%1` VARCHAR(%2) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
            .arg(c->Nome)
            .arg(c->Tamanho);
    if (c->Obrigatoriedade != Nulo) {
        definicao += QStringLiteral(" NOT NULL");
    }
    if (!c->ValorPadrao.isEmpty()) {
        QString padrao = c->ValorPadrao;
        padrao.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
        definicao += QStringLiteral(" DEFAULT '") + padrao + QLatin1Char('\'');
    } else if (c->Obrigatoriedade == Nulo) {
        definicao += QStringLiteral(" DEFAULT NULL");
    }
    return TExtras{
        .Nome = QStringLiteral("TAMANHO DE %1.%2").arg(tabela.Nome, c->Nome),
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = DefConsultaColuna(tabela.Nome, c->Nome, QStringLiteral("CHARACTER_MAXIMUM_LENGTH")),
        .CampoRetConsulta = QStringLiteral("CHARACTER_MAXIMUM_LENGTH"),
        .Igualdade = QString::number(antes),
        .SQLsExecucao = {{QStringLiteral("ALTER TABLE `:schema`.`%1`").arg(tabela.Nome), definicao}},
    };
}
