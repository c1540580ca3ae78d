// The import tests' database (a migrated schema with a supplier, its linked products, a payment
// type, an account and a register) and the data module over it, and a folder of note files.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "NFeFornecedorTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "database/uFactorySQLUpdate.h"
#include "devices/UControleCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace ImportarXMLTeste {

inline QDate Hoje()
{
    return QDate(2024, 2, 1);
}

class Fixture : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_impxml"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("impxml_outra"), Schema()); }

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
                 "(500, 'J', 'DISTRIBUIDORA PET SUL LTDA', '11444777000161', 'S')",
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (10, 'REVENDA', 'P')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, origemEnt, "
                 "cstICMSEnt, cstPISEnt, cstCOFINSEnt, cstIPIEnt) VALUES "
                 "(101, 10, 'RACAO GATOS UN', 'UN', 'A', 'T', '2', '090', '50', '50', '49'), "
                 "(102, 10, 'AREIA', 'KG', 'A', 'T', '0', '060', '70', '70', '03')",
                 "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor, fatorConversao) VALUES "
                 "(500, 101, 'CX-RACAO', 12), (500, 102, 'ar-77', 1)",
                 "INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('99', 'BOLETO')",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('2.01', 'FORNECEDORES', 'D', 'D'), ('2.09', 'FORNECEDORES A PAGAR', 'L', 'D')",
                 "INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) VALUES (7, 'C', 'CAIXA LOJA')",
                 "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO')",
                 "INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', 'CONTROLEDOCAIXA', 'True')",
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
        for (TDataSet *ds : {dm->zqMovimentacao, dm->zqItens, dm->zqNotasReferenciadas, dm->zqContas,
                             dm->zqLivroCaixa, dm->zqComissoes, dm->zqPessoas}) {
            TFactorySQLUpdate::Create(ds);
        }
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        IdOperadorLogado = QStringLiteral("1");
        TControleCaixa::GetInstance(dm->ZConnection);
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
        Empresa.CNPJ.clear();
    }

    static QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(Outra());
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

    // Writes a note into `pasta` under its key (or `nome`); its key.
    static QString Gravar(const QString &pasta, const NFeFornecedorTeste::Nota &n, const QString &nome = {})
    {
        TNotaNFe nota = NFeFornecedorTeste::Montar(n);
        const QByteArray xml = n.proc ? nota.GravarProc() : nota.GravarNFe();
        QFile f(pasta + QLatin1Char('/') + (nome.isEmpty() ? nota.Chave() + QStringLiteral("-procNFe.xml") : nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return nota.Chave();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
};

} // namespace ImportarXMLTeste
