// The program's start on a schema of its own, shared by the tests of the register controller and
// of the accounts dialogs: the real migration, the data module's shared datasets and the register
// controller the start creates, the company settings file in a temporary home. A suite names its
// schema by a suffix type (`struct S { static constexpr const char *Nome = "_x"; };`) and writes
// its own SetUp.
#pragma once

#include "InicioProgramaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConfig.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "devices/UControleCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QLatin1String>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

template <typename Sufixo>
class TProgramaCaixaFixture : public ::testing::Test
{
public:
    static inline TDM1 *dm = nullptr;
    static inline QTemporaryDir *home = nullptr;

    static QString Schema() { return TestDb::Connection().database.toLower() + QLatin1String(Sufixo::Nome); }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = new QTemporaryDir;
        const QString arquivo = InicioPrograma_ArquivoEmpresa(*home, Schema());

        ScriptedPresenter &inicio = ScriptedPresenter::Install();
        dm = new TDM1;
        dm->TimerReconect->stop();
        LigarDefinicaoEAtualizador(*dm);
        dm->EscolherEmpresa = [arquivo](QString &a) {
            a = arquivo;
            return true;
        };
        dm->ObterControleCaixa = [](TConexao &c) { TControleCaixa::GetInstance(&c); };
        dm->ChkBanco();
        if (StartupOk) {
            dm->CriaUpdateSQL();
        } else {
            for (const ShownMessage &m : inicio.shown) {
                ADD_FAILURE() << m.text.toStdString();
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
        TControleCaixa::DeleteInstance();
        TConfigIni::DeleteInstance();
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
        }
        delete home;
        home = nullptr;
        qunsetenv("KELMORA_HOME");
    }
};
