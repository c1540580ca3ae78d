// What the tests that start the program share: the company settings file in a temporary home,
// pointing at a schema of the test server, and the wait for the event loop to reach a state.
#pragma once

#include "TestDatabase.h"
#include "core/UConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// KELMORA_HOME set to `home`, `schema` dropped, and the company file written for it; returns the
// file's path. The settings instance is left closed, so the next one reads the file.
inline QString InicioPrograma_ArquivoEmpresa(const QTemporaryDir &home, const QString &schema)
{
    qputenv("KELMORA_HOME", home.path().toUtf8());
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    const TestDb::Params &p = TestDb::Connection();
    const QString arquivo = home.filePath(QStringLiteral("ZUVO.cfg"));
    SetConfigFileName(arquivo);
    TConectorZeos *s = TConfigIni::GetInstance()->ConectorServidor();
    s->SetHostName(p.host);
    s->SetPort(p.port);
    s->SetUser(p.user);
    s->SetPassword(p.password);
    s->SetDatabase(schema);
    TConfigIni::DeleteInstance();
    return arquivo;
}

// Runs the event loop until `cond` holds or `ms` pass; what `cond` says at the end.
inline bool InicioPrograma_Espera(const std::function<bool()> &cond, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
    }
    return cond();
}
