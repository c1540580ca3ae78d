// A schema model pointed at the private test server, for tests that build their tables from
// the system's own definitions: drops the schema first so that each program starts clean.
#pragma once

#include "TestDatabase.h"
#include "database/UDB.h"

#include <QSet>
#include <QString>
#include <functional>

inline void PrepararModeloTeste(TDB &db, const QString &schema)
{
    const TestDb::Params &p = TestDb::Connection();
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    db.Nome = schema;
    db.Host = p.host;
    db.Porta = p.port;
    db.Usuario = p.user;
    db.Senha = p.password;
}

// Builds `schema` once per program from the definitions that `definir` adds to the model.
inline void CriarModeloTeste(const QString &schema, const std::function<void(TDB &)> &definir)
{
    static QSet<QString> criados;
    if (criados.contains(schema)) {
        return;
    }
    TDB db;
    PrepararModeloTeste(db, schema);
    definir(db);
    db.CriarDB();
    criados.insert(schema);
}
