// What the settings-table tests read back from the table itself, past the code under test.
#pragma once

#include "TestDatabase.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace TestDb {

// The stored text of one setting, or "<no row>".
inline QVariant StoredConfig(const QString &grupo, const QString &chave)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = ? AND chave = ?"));
    q.addBindValue(grupo);
    q.addBindValue(chave);
    EXPECT_TRUE(q.exec());
    return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

// An empty settings table of the columns the settings code reads and writes.
inline void EmptyConfigTable()
{
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                        "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
    Exec(QStringLiteral("DELETE FROM configuracoes"));
}

inline int ConfigRowCount()
{
    QSqlQuery q(Database());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracoes")));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace TestDb
