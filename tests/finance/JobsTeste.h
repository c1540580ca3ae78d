// What the tests of the accounts jobs share (contract fees, monthly charges, renegotiation,
// commission closing): the whole schema migrated once per program on a schema of its own, the
// data module connected to it (its work rolled back after each test), a payment type, a cash
// register with its operator, cash-chart accounts of both kinds, and readers of the rows.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include "ImpressaoQt.h"

namespace JobsTeste {

// The rows of a statement, columns joined by '|', '-' for NULL, DECIMALs as their exact text.
inline QStringList LinhasDe(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    QStringList linhas;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            c << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        }
        linhas << c.join(QLatin1Char('|'));
    }
    return linhas;
}

constexpr int Operador = 9;
constexpr int Caixa = 1;

class Fixture : public ::testing::Test
{
public:
    static inline QTemporaryDir *home = nullptr;
    static inline QString schema;

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = new QTemporaryDir;
        qputenv("KELMORA_HOME", home->path().toUtf8());
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_jobs");
        if (const QString erro = CriarBaseCompleta(schema); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
        for (const char *sql : {
                 "INSERT INTO tipo_pg (codTipoPg, descricao, parcelado, taxa) VALUES ('DI', 'DINHEIRO', 'N', 0), "
                 "('BO', 'BOLETO', 'S', 0)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
                 "('1.01', 'HONORARIOS', 'L', 'C', 0), ('2.01', 'COMISSOES', 'L', 'D', 0)",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
                 "INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (9, 1)",
             }) {
            Segunda(QString::fromUtf8(sql));
        }
    }

    static void TearDownTestSuite()
    {
        if (TestDb::Available() && !schema.isEmpty()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
        }
        delete home;
        home = nullptr;
    }

    // Another workstation: a connection of its own in auto-commit.
    static QSqlDatabase OutraEstacao() { return TestDb::SchemaConnection(QStringLiteral("jobs_segunda"), schema); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(OutraEstacao(), sql); }

protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *tabela : {"descriminacao", "comissoes", "livro_caixa", "diferenca", "contas"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        }
        Segunda(QStringLiteral("DELETE FROM pessoas"));
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('SCON', 'VENDAS', 'INFOGERAL')"));
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QString::number(Operador);
        IdCaixaAtual = Caixa;
    }

    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    // A statement inside the data module's open transaction.
    void Exec(const QString &sql) const
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    QVariant Valor(const QString &sql) const
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // The rows of a statement inside the transaction.
    QStringList Linhas(const QString &sql) const { return LinhasDe(dm->ZConnection->Db(), sql); }

    // A person; contract and due day as given.
    void Pessoa(int id, const QString &status, const QString &contrato, const QString &dataContrato, int dia,
                const QString &adicional = QStringLiteral("N"))
    {
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, status, contratoValor, contratoData, "
                            "diaVencimento, adicional, tpCliente, tpFornecedor, tpVendedor) VALUES "
                            "(%1, 'PESSOA %1', '%2', %3, %4, %5, '%6', 'S', 'S', 'S')")
                 .arg(id)
                 .arg(status, contrato, dataContrato.isEmpty() ? QStringLiteral("NULL") : "'" + dataContrato + "'")
                 .arg(dia)
                 .arg(adicional));
    }

    // An account of the person; its id.
    qint64 Conta(int pessoa, const QString &tipo, const QString &status, const QString &valor,
                 const QString &vencimento, const QString &historico, const QString &origem = QStringLiteral("-"))
    {
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, historico, "
                            "codContasCaixa, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg) VALUES "
                            "('%1', '%2', '%3', %4, 1, 1, '%5', NULL, 1, '2025-01-05 10:00:00', '%6', %7, 'DI')")
                 .arg(origem, tipo, status)
                 .arg(pessoa)
                 .arg(historico, vencimento, valor));
        return Valor(QStringLiteral("SELECT MAX(idConta) FROM contas")).toLongLong();
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
};

} // namespace JobsTeste
