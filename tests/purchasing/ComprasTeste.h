// A migrated schema of the test server for the purchase-order tests: two suppliers, four bought
// products with their stock rows, links, a payment type and a cash account; the data module on
// its own connection, another workstation's connection to read back, and rows as "a|b" texts.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "database/uFactorySQLUpdate.h"
#include "devices/UControleCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ComprasTeste {

class Fixture : public ::testing::Test
{
protected:
    // One schema per test program: the programs of this folder may run at once. A child process
    // standing for another workstation is given its parent's.
    static QString Schema()
    {
        const QString dado = QString::fromLocal8Bit(qgetenv("KELMORA_COMPRAS_SCHEMA"));
        if (!dado.isEmpty()) {
            return dado;
        }
        const QString base = TestDb::Connection().database.toLower();
        const QString nome = base + QLatin1Char('_') +
                             QCoreApplication::applicationName().toLower().remove(QStringLiteral("purchasing_"));
        // The server takes names of up to 64 characters; the base already names the program.
        return nome.size() <= 64 ? nome : base + QStringLiteral("_compras");
    }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("compras_outra"), Schema()); }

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
                 "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, rgIe, tpFornecedor, logradouro, numero, "
                 "bairro, tel, email) VALUES "
                 "(500, 'J', 'DISTRIBUIDORA PET SUL LTDA', '11444777000161', '110042490114', 'S', 'Rua do Comercio', "
                 "'900', 'Distrito Industrial', '1140041234', 'vendas@petsul.com.br'), "
                 "(501, 'J', 'ATACADO NORTE', '22555888000172', '', 'S', '', '', '', '', '')",
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (10, 'REVENDA', 'P')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valCompra, "
                 "valVenda, "
                 "EstoqueMin) VALUES "
                 "(101, 10, 'RACAO GATOS', 'UN', 'A', 'T', 12.5, 20, 5), "
                 "(102, 10, 'AREIA', 'KG', 'A', 'T', 3.2, 6, 10), "
                 "(103, 10, 'COLEIRA', 'UN', 'A', 'T', 8, 15, 2), "
                 "(104, 10, 'SHAMPOO', 'UN', 'A', 'T', 4, 9, 1)",
                 "INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('99', 'BOLETO'), ('01', 'DINHEIRO')",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('2.01', 'FORNECEDORES', 'D', 'D')",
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
        for (TDataSet *ds : {dm->zqMovimentacao, dm->zqItens, dm->zqContas, dm->zqLivroCaixa, dm->zqComissoes,
                             dm->zqCompras, dm->zqItensCompras}) {
            TFactorySQLUpdate::Create(ds);
        }
        IdOperadorLogado = QStringLiteral("1");
    }

    void TearDown() override
    {
        TControleCaixa::DeleteInstance();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        IdOperadorLogado.clear();
    }

    static std::string Linhas(const QString &sql) { return LinhasL(sql).join(QLatin1Char(';')).toStdString(); }
    static QStringList LinhasL(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QStringList r;
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) {
                campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            }
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    static void Exec(const QString &sql) { TestDb::ExecOn(Outra(), sql); }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
};

} // namespace ComprasTeste
