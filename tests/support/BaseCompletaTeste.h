// A database of the test's own with the whole schema, made afresh (an earlier run's is dropped).
#pragma once

#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDefZUVO.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

// The whole schema in `schema`, without the backup step; the error's text, or empty.
inline QString CriarBaseCompleta(const QString &schema)
{
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    TConexao c;
    ConfigureTestConexao(c, schema);
    try {
        TDefZUVO def(c, false);
        def.Eventos().Backup = nullptr;
        def.CriarBD();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// A suite's own database with the whole schema, made in its SetUpTestSuite: KELMORA_HOME in a
// folder of the suite's own (kept in `home`) and `schema` named after the program's database and
// `sufixo` (the schema driver names databases in lower case), the statements of `inicio` run on it
// in auto-commit. False, the failure reported, when the schema could not be made; false and nothing
// done without the test server.
inline bool CriarBaseDaSuite(std::unique_ptr<QTemporaryDir> &home, QString &schema, const QString &sufixo,
                             std::initializer_list<const char *> inicio = {})
{
    if (!TestDb::Available()) {
        return false;
    }
    home = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", home->path().toUtf8());
    schema = TestDb::Connection().database.toLower() + sufixo;
    if (const QString erro = CriarBaseCompleta(schema); !erro.isEmpty()) {
        ADD_FAILURE() << erro.toStdString();
        return false;
    }
    for (const char *sql : inicio) {
        TestDb::ExecOn(TestDb::SchemaConnection(QStringLiteral("inicio_") + schema, schema), QString::fromUtf8(sql));
    }
    return true;
}

// The suite's database dropped, in its TearDownTestSuite.
inline void RemoverBaseDaSuite(const QString &schema)
{
    if (TestDb::Available() && !schema.isEmpty()) {
        QString erro;
        EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
    }
}
