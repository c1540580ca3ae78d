// A database of the test's own with the whole schema, made afresh (an earlier run's is dropped).
#pragma once

#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDefZUVO.h"

#include <QString>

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
