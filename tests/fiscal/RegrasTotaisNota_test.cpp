// A note's instalments rebuilt on the test server: the rows of a first run are replaced by the
// next one's, and two workstations rebuilding the same note's instalments at once (a first run
// included, when there are no rows yet to lock) leave one set, never both.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ProcessosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "database/uFactorySQLUpdate.h"
#include "fiscal/RegrasTotaisNota.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Teste_RegrasTotaisNota {

namespace {

// The parent's schema, also in its children (each program has a database of its own).
QString RegrasTotaisNotaTeste_Schema()
{
    const QString dado = ProcessosTeste::Variavel("KELMORA_PARCELAS_SCHEMA");
    return dado.isEmpty() ? TestDb::Connection().database.toLower() + QStringLiteral("_parc") : dado;
}

// Exit note 900 of customer 10, total 100.00; the data module on its own connection.
class ParcelasNotaTest : public ::testing::Test
{
protected:
    static QString Schema() { return RegrasTotaisNotaTeste_Schema(); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("parc_outra"), Schema()); }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", home->path().toUtf8());
        if (const QString erro = CriarBaseCompleta(Schema()); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
        for (const char *sql : {
                 "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, tpCliente) VALUES "
                 "(10, 'F', 'MARIA CLIENTE', '52998224725', 'S')",
                 "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')",
             }) {
            TestDb::ExecOn(Outra(), QString::fromUtf8(sql));
        }
    }

    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), Schema(), &erro)) << erro.toStdString();
        }
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (TDataSet *ds : {dm->zqMovimentacao, dm->zqContas, dm->zqLivroCaixa}) {
            TFactorySQLUpdate::Create(ds);
        }
    }

    void TearDown() override
    {
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    static void Nota()
    {
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM contas"));
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM movimentacao"));
        TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO movimentacao (idMovimentacao, modoMov, stMov, tpNota, "
                                               "idPessoa, numNF, dtMovimentacao, dtEmissao, totalLiquido) VALUES "
                                               "(900, 'S', 'M', 'NFe', 10, 77, CURDATE(), CURDATE(), 100)"));
    }

    static RegrasTotaisNota::TPedidoParcelas Pedido(int parcelas)
    {
        RegrasTotaisNota::TPedidoParcelas p;
        p.IdMovimentacao = 900;
        p.Saida = true;
        p.TotalLiquido = Currency(100);
        p.QtdeParcelas = parcelas;
        p.Intervalo = 30;
        p.IdCaixa = 1;
        p.CodTipoPg = QStringLiteral("DI");
        p.CodContasCaixa = QStringLiteral("1.01");
        p.IdPessoa = 10;
        p.NumNF = QStringLiteral("77");
        p.Hoje = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        return p;
    }

    // The instalments in the caller's unit, committed; the refusal or failure when there was one.
    QString Gerar(int parcelas)
    {
        try {
            TUnidadeTrabalho u(*dm->ZConnection);
            const QString recusa = RegrasTotaisNota::GerarParcelas(*dm, Pedido(parcelas));
            if (!recusa.isEmpty()) {
                return recusa;
            }
            return u.Confirmar() ? QStringLiteral("ok") : QStringLiteral("não confirmado");
        } catch (const Exception &e) {
            return e.message();
        }
    }

    static std::string Parcelas()
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT parcela, qtdeParcelas, valor, tipo, historico FROM contas WHERE "
                                          "tpOrigem = 'MOV' AND idOrigem = 900 ORDER BY parcela, idConta")))
            << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';')).toStdString();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(ParcelasNotaTest, ASecondRunReplacesTheFirstOnesRows)
{
    Nota();
    ASSERT_EQ(Gerar(2), QStringLiteral("ok"));
    EXPECT_EQ(Parcelas(), "1|2|50.00|C|NFe: 77;2|2|50.00|C|NFe: 77");
    ASSERT_EQ(Gerar(3), QStringLiteral("ok"));
    EXPECT_EQ(Parcelas(), "1|3|33.33|C|NFe: 77;2|3|33.33|C|NFe: 77;3|3|33.34|C|NFe: 77");
}

// Two workstations rebuild note 900's instalments at once: this one writes its set inside its
// unit and holds the note while the other one (a process of its own) rebuilds and waits; once
// this one commits, the other replaces the set: one set is left, the other's. Without rows yet
// (a first run) there is nothing of the note's accounts to lock: the note's row is what they
// wait on.
TEST_F(ParcelasNotaTest, TwoWorkstationsRebuildingOneNotesInstalmentsAtOnceLeaveOneSet)
{
    struct Caso
    {
        int antes; // instalments already there, 0 for a first run
    };
    const Caso casos[] = {{0}, {2}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.antes);
        Nota();
        if (caso.antes > 0) {
            ASSERT_EQ(Gerar(caso.antes), QStringLiteral("ok"));
        }
        QList<ProcessosTeste::Filho> filhos;
        {
            TUnidadeTrabalho esta(*dm->ZConnection);
            ASSERT_EQ(RegrasTotaisNota::GerarParcelas(*dm, Pedido(4)), QString());
            QThread *estacao = QThread::create([&filhos] {
                filhos = ProcessosTeste::Rodar(QStringLiteral("ParcelasNotaFilho.DISABLED_Gera"), 1,
                                               {{QStringLiteral("KELMORA_PARCELAS_SCHEMA"), Schema()}},
                                               QStringLiteral("parcelas:"));
            });
            estacao->start();
            EXPECT_TRUE(TravaTeste::AguardarEspera(Outra(), Schema()));
            EXPECT_TRUE(esta.Confirmar());
            estacao->wait();
            delete estacao;
        }
        ASSERT_EQ(filhos.size(), 1);
        ASSERT_EQ(filhos[0].codigo, 0) << filhos[0].saida.toStdString();
        EXPECT_EQ(filhos[0].linhas.join(QLatin1Char(';')).toStdString(), "ok") << filhos[0].saida.toStdString();
        EXPECT_EQ(Parcelas(), "1|3|33.33|C|NFe: 77;2|3|33.33|C|NFe: 77;3|3|33.34|C|NFe: 77");
    }
}

// Two workstations start a first run on note 900 at the very same moment: both are held on the
// note's row (another window's save holds it) and let go together. Each finds no account to lock,
// so the note's row is what must keep them apart: one set of three is left, not two.
TEST_F(ParcelasNotaTest, TwoFirstRunsLetGoTogetherLeaveOneSet)
{
    Nota();
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("parc_bloqueio"), Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao = 900 FOR UPDATE")));
    QList<ProcessosTeste::Filho> filhos;
    QThread *estacoes = QThread::create([&filhos] {
        filhos =
            ProcessosTeste::Rodar(QStringLiteral("ParcelasNotaFilho.DISABLED_Gera"), 2,
                                  {{QStringLiteral("KELMORA_PARCELAS_SCHEMA"), Schema()}}, QStringLiteral("parcelas:"));
    });
    estacoes->start();
    EXPECT_TRUE(TravaTeste::AguardarEspera(Outra(), Schema(), 2));
    ASSERT_TRUE(bloqueio.rollback());
    estacoes->wait();
    delete estacoes;
    ASSERT_EQ(filhos.size(), 2);
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(f.codigo, 0) << f.saida.toStdString();
        EXPECT_EQ(f.linhas.join(QLatin1Char(';')).toStdString(), "ok") << f.saida.toStdString();
    }
    EXPECT_EQ(Parcelas(), "1|3|33.33|C|NFe: 77;2|3|33.33|C|NFe: 77;3|3|33.34|C|NFe: 77");
}

// The child part: the other workstation rebuilding note 900 in three instalments.
class ParcelasNotaFilho : public ParcelasNotaTest
{
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

TEST_F(ParcelasNotaFilho, DISABLED_Gera)
{
    std::printf("parcelas:%s\n", Gerar(3).toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

} // namespace Teste_RegrasTotaisNota
