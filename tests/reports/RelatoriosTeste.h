// The management reports' suite: the whole schema migrated once per program (the landed stock
// triggers with it), products of every manufacture kind with a composition, and movements
// written through the triggers at instants relative to today: an entry ten days back, an exit
// five days back with codes that move stock, that do not and that are not in the catalogue, a
// cancelled item and a produced product whose component is consumed, an emitted movement with
// no direction, a movement being built, a late exit yesterday, and today an entry at 10:00, one
// with no time at all and one with only its emission time.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDefZUVO.h"
#include "reports/UEstoqueNaData.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace RelatoriosTeste {

const char *const Cadastros[] = {
    "INSERT INTO estoque (idEstoque, status, descricao) VALUES (2, 'A', 'LOJA'), (3, 'I', 'FECHADO')",
    "INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES ('5102', 'VENDA', 0, NULL), "
    "('5949', 'OUTRA', 1, NULL)",
    "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante) VALUES "
    "(10, 'REVENDA', 'P', '00', 'N', 'N'), (11, 'PADARIA', 'P', '00', 'N', 'N'), (12, 'SERVICOS', 'S', '09', 'N', 'N')",
    "INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X'), (2, 'MARCA Y')",
    "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, status, tpManufatura, cstICMS, valCompra, "
    "valVenda, EstoqueMin) VALUES "
    "(301, 10, 1, 'RACAO', 'KG', 'A', 'T', '000', 10.5, 20, 5), "
    "(302, 11, 1, 'PAO', 'UN', 'A', 'P', '000', 1, 3, 0), "
    "(303, 11, 2, 'FARINHA', 'KG', 'A', 'T', '060', 2.125, 4, 10), "
    "(305, NULL, NULL, 'SEM GRUPO', 'UN', 'A', 'T', '000', 3, 6, 0), "
    "(306, 10, 1, 'ANTIGO', 'UN', 'I', 'T', '000', 1, 2, 0), "
    "(307, 12, NULL, 'BANHO', 'UN', 'A', 'T', '000', 0, 50, 0)",
    "INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (302, 303, 2)",
    "INSERT INTO tabela_precos (idTabelaPreco, status, nome, descricao) VALUES (1, 'A', 'ATACADO', '')",
    "INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) VALUES (1, 301, 18, 0), (1, 301, 15, 10)",
};

// Movements and their items, in the order the triggers must see them (a movement before its items).
const char *const Movimentos[] = {
    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, hrMovimentacao, hrEmissao, "
    "dtEmissao) VALUES "
    "(1, 'E', 'E', 'NFe', CURDATE() - INTERVAL 10 DAY, '08:00:00', NULL, CURDATE() - INTERVAL 10 DAY), "
    "(2, 'E', 'S', 'NFe', CURDATE() - INTERVAL 5 DAY, '09:00:00', NULL, CURDATE() - INTERVAL 5 DAY), "
    "(3, 'E', '-', 'AJU', CURDATE() - INTERVAL 3 DAY, '09:00:00', NULL, CURDATE() - INTERVAL 3 DAY), "
    "(4, 'M', 'E', 'NFe', CURDATE() - INTERVAL 2 DAY, '09:00:00', NULL, CURDATE() - INTERVAL 2 DAY), "
    "(5, 'E', 'S', 'NFe', CURDATE() - INTERVAL 1 DAY, '23:59:59', NULL, CURDATE() - INTERVAL 1 DAY), "
    "(6, 'E', 'E', 'NFe', CURDATE(), '10:00:00', NULL, CURDATE()), "
    "(7, 'E', 'E', 'AJU', CURDATE(), NULL, NULL, CURDATE()), "
    "(8, 'E', 'E', 'AJU', CURDATE(), NULL, '11:00:00', CURDATE())",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, codCfop, cstICMS, cancelado) VALUES "
    "(1, 1, 301, 100, 1, NULL, '000', 'N'), (1, 2, 303, 50, 1, '', '060', 'N'), (1, 3, 302, 10, 1, NULL, '000', 'N'), "
    "(1, 4, 305, 7, 2, NULL, '000', 'N'), (1, 5, 306, 2, 1, NULL, '000', 'N'), (1, 6, 307, 1, 1, NULL, '000', 'N'), "
    "(2, 1, 301, 3, 1, '5102', '000', 'N'), (2, 2, 301, 4, 1, '5949', '000', 'N'), "
    "(2, 3, 301, 2, 1, '9999', '000', 'N'), (2, 4, 301, 1, 1, NULL, '000', 'S'), (2, 5, 302, 4, 1, '5102', '000', 'N'), "
    "(3, 1, 301, 5, 1, NULL, '020', 'N'), "
    "(4, 1, 301, 1000, 1, NULL, '000', 'N'), "
    "(5, 1, 302, 1, 2, NULL, '000', 'N'), "
    "(6, 1, 301, 20, 1, NULL, '000', 'N'), "
    "(7, 1, 303, 6, 1, NULL, '060', 'N'), "
    "(8, 1, 303, 1, 1, NULL, '060', 'N')",
};

class Base : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_rel"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("relatorios_outra"), Schema()); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(Outra(), sql); }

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
        for (const char *sql : Cadastros) {
            Segunda(QString::fromUtf8(sql));
        }
        EscreverMovimentos();
    }

    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), Schema(), &erro)) << erro.toStdString();
        }
    }

    static void EscreverMovimentos()
    {
        for (const char *sql : Movimentos) {
            Segunda(QString::fromUtf8(sql));
        }
    }
    // The items go first so that the triggers give their stock back.
    static void ApagarMovimentos()
    {
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao <= 8"));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao <= 8"));
    }
    // The own-production setting ("" removes it), with the movements written again under it, as
    // the triggers would have kept the stock had it always been so.
    static void ProducaoPropria(const QString &valor)
    {
        ApagarMovimentos();
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE' AND chave = "
                               "'CALCULAR_PRODUCAO_PROPRIA'"));
        if (!valor.isEmpty()) {
            Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', "
                                   "'CALCULAR_PRODUCAO_PROPRIA', '%1')")
                        .arg(valor));
        }
        EscreverMovimentos();
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        presenter = &ScriptedPresenter::Install();
        conexao = std::make_unique<TConexao>();
        ConfigureTestConexao(*conexao, Schema());
        conexao->Connect();
    }

    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
        conexao.reset();
    }

    // A statement's rows: product key -> the field's exact text.
    QMap<qint64, QString> Rodar(const TSqlRelatorio &sql, const QString &campo = QStringLiteral("estoqueCalc"))
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QMap<qint64, QString> r;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString() << "\n" << sql.SQL.join(QLatin1Char('\n')).toStdString();
            return r;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            r.insert(q.FieldByName(QStringLiteral("idProduto"))->AsInt64(),
                     q.FieldByName(campo)->AsCurrency().toSql());
        }
        return r;
    }

    // The product keys of a statement's rows, in its order.
    QList<qint64> Chaves(const TSqlRelatorio &sql)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QList<qint64> r;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return r;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            r << q.FieldByName(QStringLiteral("idProduto"))->AsInt64();
        }
        return r;
    }

    // What the triggers keep, read by another workstation.
    static QMap<qint64, QString> Guardados()
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QMap<qint64, QString> r;
        if (!q.exec(QStringLiteral("SELECT p.idProduto, COALESCE(pe.estoque, 0) FROM produtos p LEFT JOIN "
                                   "produtos_estoque pe ON pe.idProduto = p.idProduto"))) {
            ADD_FAILURE() << q.lastError().text().toStdString();
        }
        while (q.next()) {
            bool ok = false;
            r.insert(q.value(0).toLongLong(), Currency::fromSql(q.value(1).toString(), &ok).toSql());
        }
        return r;
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
};

} // namespace RelatoriosTeste
