// What the screen tests of this folder share: the data module connected to the test's own
// schema (its reconnection timer stopped), statements run on its connection and committed, and
// the module released after the screens have gone.
#pragma once

#include "ConexaoTeste.h"
#include "TelaBaseTeste.h"
#include "TestDatabase.h"
#include "database/UDM1.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

class ModuloTelaTeste : public TelaBaseTeste
{
protected:
    // The data module on `schema`, these statements run on it and committed.
    void AbrirModulo(const QString &schema, const QStringList &sqls)
    {
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        for (const QString &sql : sqls) {
            Exec(sql);
        }
        dm->ZConnection->Commit();
    }
    void AbrirModulo(const QString &schema, std::initializer_list<const char *> sqls)
    {
        QStringList l;
        for (const char *sql : sqls) {
            l << QString::fromUtf8(sql);
        }
        AbrirModulo(schema, l);
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        dm.reset();
    }

    void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    std::unique_ptr<TDM1> dm;
};
