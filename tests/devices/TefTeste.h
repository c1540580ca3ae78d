// What the TEF client tests share: a program folder and settings file of their own, the
// settings table on the test server, and the stand-in client libraries copied where the loader
// accepts them, each with its scenario and record files.
#pragma once

#include "BibliotecaTeste.h"
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TefTeste : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_tef"); }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        DefConfiguracoes(db);
        db.CriarDB();
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
        }
    }

    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        Sql(QStringLiteral("DELETE FROM configuracoes"));

        sitef = std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_CLISITEF));
        qputenv("KELMORA_FAKE_CLISITEF_CENARIO", sitef->Arquivo(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_CLISITEF_REGISTRO", sitef->Arquivo(QStringLiteral("registro.txt")).toUtf8());
        dpos = std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_DPOS));
        qputenv("KELMORA_FAKE_DPOS_CENARIO", dpos->Arquivo(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_DPOS_REGISTRO", dpos->Arquivo(QStringLiteral("registro.txt")).toUtf8());
        TTEF *tef = TConfigIni::GetInstance()->TEF();
        tef->SetBibliotecaSiTef(sitef->Caminho());
        tef->SetBibliotecaDPOS(dpos->Caminho());
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
        TConfigIni::DeleteInstance();
        for (const char *v : {"KELMORA_FAKE_CLISITEF_CENARIO", "KELMORA_FAKE_CLISITEF_REGISTRO",
                              "KELMORA_FAKE_DPOS_CENARIO", "KELMORA_FAKE_DPOS_REGISTRO", "KELMORA_HOME"}) {
            qunsetenv(v);
        }
    }

    void Sql(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    void Config(const QString &grupo, const QString &chave, const QString &valor)
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES (?, ?, ?)"));
        q.addBindValue(grupo);
        q.addBindValue(chave);
        q.addBindValue(valor);
        EXPECT_TRUE(q.exec());
    }
    QString ErrorLog() const
    {
        QFile f(ErrorLogFileName(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<BibliotecaTeste> sitef;
    std::unique_ptr<BibliotecaTeste> dpos;
};
