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

inline int ConfigRowCount()
{
    QSqlQuery q(Database());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracoes")));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace TestDb
