// The whole of a schema as lines of text, for tests that compare two schemas (or one schema
// before and after) as a migration must leave them: tables, columns, indexes, foreign keys,
// triggers, routines and the rows of every table. The schema's own name is written as
// "<schema>", so that two schemas of the same content give the same lines.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace CatalogoTeste {

// One line per row of the query ("%1" stands for the schema), fields joined by "|", NULL as "NULL".
inline QStringList Linhas(const QSqlDatabase &db, const QString &schema, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString texto = sql.arg(schema);
    EXPECT_TRUE(q.exec(texto)) << texto.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList linhas;
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i) {
            campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        QString linha = campos.join(QLatin1Char('|'));
        linha.replace(schema, QStringLiteral("<schema>"), Qt::CaseInsensitive);
        linhas << linha;
    }
    return linhas;
}

// The structure: every table with its options, columns, indexes, foreign keys and triggers, and
// every routine.
inline QStringList Estrutura(const QSqlDatabase &db, const QString &schema)
{
    QStringList out;
    const auto secao = [&](const char *nome, const QString &sql) {
        out << QStringLiteral("## ") + QString::fromLatin1(nome);
        out << Linhas(db, schema, sql);
    };
    secao("tabelas", QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION, TABLE_COMMENT "
                                    "FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME"));
    secao("colunas",
          QStringLiteral("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
                         "EXTRA, COLLATION_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS "
                         "WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME, ORDINAL_POSITION"));
    secao("indices", QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, SUB_PART "
                                    "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' "
                                    "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"));
    secao("chaves", QStringLiteral("SELECT r.TABLE_NAME, r.CONSTRAINT_NAME, r.REFERENCED_TABLE_NAME, r.UPDATE_RULE, "
                                   "r.DELETE_RULE, k.ORDINAL_POSITION, k.COLUMN_NAME, k.REFERENCED_COLUMN_NAME "
                                   "FROM information_schema.REFERENTIAL_CONSTRAINTS r "
                                   "JOIN information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = "
                                   "r.CONSTRAINT_SCHEMA AND k.TABLE_NAME = r.TABLE_NAME AND k.CONSTRAINT_NAME = "
                                   "r.CONSTRAINT_NAME WHERE r.CONSTRAINT_SCHEMA = '%1' "
                                   "ORDER BY r.TABLE_NAME, r.CONSTRAINT_NAME, k.ORDINAL_POSITION"));
    secao("triggers", QStringLiteral("SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, "
                                     "ACTION_ORDER, ACTION_STATEMENT FROM information_schema.TRIGGERS "
                                     "WHERE TRIGGER_SCHEMA = '%1' ORDER BY EVENT_OBJECT_TABLE, TRIGGER_NAME"));
    secao("rotinas", QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE, DTD_IDENTIFIER, ROUTINE_DEFINITION "
                                    "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' "
                                    "ORDER BY ROUTINE_NAME"));
    return out;
}

// The rows of every base table, in a fixed order, leaving out the columns that the server fills
// with the time of the change. `semLinhas` lists tables whose rows are left out (the journal,
// which records what ran rather than what is).
inline QStringList Registros(const QSqlDatabase &db, const QString &schema, const QStringList &semLinhas = {})
{
    QStringList out;
    QSqlQuery q(db);
    const QString colunas =
        QStringLiteral(
            "SELECT TABLE_NAME, GROUP_CONCAT(CONCAT('COALESCE(CAST(`', COLUMN_NAME, '` AS CHAR), ''NULL'')') "
            "ORDER BY ORDINAL_POSITION SEPARATOR ', ') FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = '%1' AND DATA_TYPE NOT IN ('timestamp', 'datetime') "
            "AND TABLE_NAME IN (SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
            "AND TABLE_TYPE = 'BASE TABLE') GROUP BY TABLE_NAME ORDER BY TABLE_NAME")
            .arg(schema);
    EXPECT_TRUE(q.exec(colunas)) << q.lastError().text().toStdString();
    QList<QPair<QString, QString>> tabelas;
    while (q.next()) {
        tabelas << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    for (const auto &[tabela, lista] : std::as_const(tabelas)) {
        if (semLinhas.contains(tabela, Qt::CaseInsensitive)) {
            continue;
        }
        out << QStringLiteral("## ") + tabela;
        out << Linhas(db, schema,
                      QStringLiteral("SELECT CONCAT_WS('|', %2) AS l FROM `%1`.`%3` ORDER BY l")
                          .arg(QStringLiteral("%1"), lista, tabela));
    }
    return out;
}

// What differs between two such listings: "- " and the lines only in `esperado`, "+ " and the
// lines only in `obtido`; empty when they are the same.
inline QStringList Diferenca(const QStringList &esperado, const QStringList &obtido)
{
    if (esperado == obtido) {
        return {};
    }
    QStringList out;
    for (const QString &l : esperado) {
        if (!obtido.contains(l)) {
            out << QStringLiteral("- ") + l;
        }
    }
    for (const QString &l : obtido) {
        if (!esperado.contains(l)) {
            out << QStringLiteral("+ ") + l;
        }
    }
    if (out.isEmpty()) {
        out << QStringLiteral("(the same lines in another order or number)");
    }
    return out;
}

} // namespace CatalogoTeste
