// A migrated schema of the test server with two suppliers, a product group, a product with a
// barcode and the tax rules of two NCMs (one of them with three rules), for the tests of the
// supplier-product links; its own connection, and another workstation's to read back.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDefZUVO.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace FornecedorProdutoTeste {

class Fixture : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_forprod"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("forprod_outra"), Schema()); }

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
                 "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, tpFornecedor) VALUES "
                 "(500, 'J', 'DISTRIBUIDORA PET SUL LTDA', '11444777000161', 'S'), "
                 "(501, 'J', 'ATACADO NORTE', '22555888000172', 'S')",
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (10, 'REVENDA', 'P')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, codBarras) VALUES "
                 "(101, 10, 'RACAO GATOS UN', 'UN', 'A', 'T', '7890000000017')",
                 "INSERT INTO impostos (codNcm, operacao, cstICMS, pICMS, cstPIS, pPIS, cstIPI, natCreditoEstPIS) "
                 "VALUES ('23091000', 'E', '090', 12, '50', 1.65, '49', '101'), "
                 "('23091000', 'S', '060', 18, '01', 0.65, '99', '102'), "
                 "('11111111', 'E', '000', 0, '01', 0, '99', ''), ('11111111', 'S', '000', 0, '01', 0, '99', ''), "
                 "('11111111', 'S', '040', 0, '01', 0, '99', '')",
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
        conexao = std::make_unique<TConexao>(QStringLiteral("forprod"));
        ConfigureTestConexao(*conexao, Schema());
        conexao->Connect();
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM fornecedor_produtos"));
    }

    void TearDown() override { conexao.reset(); }

    static std::string Lido(const QString &sql)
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
        return r.join(QLatin1Char(';')).toStdString();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TConexao> conexao;
};

} // namespace FornecedorProdutoTeste
