// The stock reports' suite: the whole schema migrated once per program, with nine active
// locations, products of every manufacture kind, a composition, price tables in tiers, and
// movements whose stock the landed triggers really moved: a purchase, an adjustment, a loss,
// a note with a composed product, a transfer holding one product twice, a transfer on the
// period's last day, an exit without its entry, a cancelled movement (and one with a composed
// item, whose component rows the triggers took away), production, movements at exactly the
// start and the end of March 2026, one without a time of day, and finished and open sales.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDefZUVO.h"
#include "stock/URelatoriosEstoque.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace RelatoriosTeste {

const char *const Dados[] = {
    "INSERT INTO estoque (idEstoque, status, descricao) VALUES (2, 'A', 'LOJA 1'), (3, 'A', 'LOJA_1'), "
    "(4, 'A', 'DEP 4'), (5, 'A', 'DEP 5'), (6, 'A', 'DEP 6'), (7, 'A', 'DEP 7'), (8, 'A', 'DEP 8'), "
    "(9, 'A', 'DEP 9'), (10, 'I', 'FECHADO')",
    "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (7, 'FORNECEDOR ALFA'), (9, 'CONSUMIDOR'), (88, 'JOSE'), "
    "(123456, 'CLIENTE LONGO'), (1234567, 'CLIENTE SETE DIGITOS')",
    "INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'VENDA', 0), ('5949', 'OUTRA', 1)",
    "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante) VALUES "
    "(10, 'REVENDA', 'P', '00', 'N', 'N'), (12, 'SERVICOS', 'S', '09', 'N', 'N'), "
    "(20, 'ACESSORIOS', 'P', '00', 'N', 'N')",
    "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valVenda, valAquisicao) VALUES "
    "(201, 10, 'RACAO', 'KG', 'A', 'T', 50, 30), (202, 10, 'PAO', 'UN', 'A', 'P', 8, 0), "
    "(203, 10, 'FARINHA', 'KG', 'A', 'T', 12, 6), (204, 20, 'COLEIRA', 'UN', 'A', 'T', 15, 5), "
    "(205, 12, 'BANHO', 'UN', 'A', 'T', 60, 0), (206, 10, 'ANTIGO', 'UN', 'I', 'T', 10, 5), "
    "(207, NULL, 'SEM GRUPO', 'UN', 'A', 'T', 1, 1), (208, 10, 'BRINDE', 'UN', 'A', 'T', 0, 0), "
    "(209, 10, 'KIT', 'UN', 'A', 'K', 30, 0), (210, 10, 'OSSO', 'UN', 'A', 'T', 6, 2)",
    "INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (202, 203, 2)",
    "INSERT INTO tabela_precos (idTabelaPreco, status, nome, descricao) VALUES (1, 'A', 'ATACADO', ''), "
    "(2, 'A', 'BALCAO X', ''), (3, 'A', 'BALCAO_X', ''), (4, 'A', 'T4', ''), (5, 'A', 'T5', ''), "
    "(6, 'A', 'T6', ''), (7, 'A', 'T7', ''), (8, 'A', 'T8', ''), (9, 'I', 'INATIVA', '')",
    "INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) VALUES (1, 201, 40, 10), (1, 201, 45, 0), "
    "(2, 201, 48, 0), (3, 201, 47, 0), (8, 201, 44, 0), (1, 204, 14, 0)",
    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, hrMovimentacao, dtEmissao, "
    "idPessoa, nomePessoa, uuId) VALUES "
    "(1, 'E', 'E', 'NFe', '2026-03-01', '08:00:00', '2026-03-01', 7, 'FORNECEDOR ALFA', NULL), "
    "(2, 'E', 'E', 'AJU', '2026-03-02', '09:00:00', '2026-03-02', NULL, NULL, NULL), "
    "(3, 'E', 'S', 'AVA', '2026-03-03', '10:00:00', '2026-03-03', NULL, NULL, NULL), "
    "(4, 'E', 'S', 'NFe', '2026-03-05', '11:00:00', '2026-03-05', 123456, "
    "'CLIENTE COM NOME BEM COMPRIDO QUE PASSA DOS 43', NULL), "
    "(5, 'E', 'S', 'TRA', '2026-03-06', '12:00:00', '2026-03-06', NULL, NULL, 'U1'), "
    "(6, 'E', 'E', 'TRA', '2026-03-06', '12:00:00', '2026-03-06', NULL, NULL, 'U1'), "
    "(7, 'E', 'S', 'TRA', '2026-03-31', '18:00:00', '2026-03-31', NULL, NULL, 'U2'), "
    "(8, 'E', 'E', 'TRA', '2026-03-31', '18:00:00', '2026-03-31', NULL, NULL, 'U2'), "
    "(9, 'E', 'S', 'TRA', '2026-03-10', '12:00:00', '2026-03-10', NULL, NULL, 'U3'), "
    "(10, 'E', 'E', 'NFe', '2026-03-07', '12:00:00', '2026-03-07', NULL, NULL, NULL), "
    "(11, 'E', 'E', 'PRO', '2026-03-08', '12:00:00', '2026-03-08', NULL, NULL, NULL), "
    "(12, 'E', 'S', 'NFe', '2026-03-09', '12:00:00', '2026-03-09', NULL, NULL, NULL), "
    "(13, 'E', 'E', 'NFe', '2026-04-02', '12:00:00', '2026-04-02', NULL, NULL, NULL), "
    "(14, 'E', 'E', 'NFe', '2026-02-20', '12:00:00', '2026-02-20', NULL, NULL, NULL), "
    "(15, 'E', 'S', 'NFe', '2026-03-01', '00:00:00', '2026-03-01', NULL, NULL, NULL), "
    "(16, 'E', 'E', 'AJU', '2026-03-31', '23:59:59', '2026-03-31', NULL, NULL, NULL), "
    "(1000017, 'E', 'E', 'AJU', '2026-03-15', NULL, '2026-03-15', 88, 'JOSE', NULL), "
    "(18, 'E', 'S', 'NFe', '2026-03-12', '12:00:00', '2026-03-12', NULL, NULL, NULL), "
    "(19, 'E', 'E', 'NFe', '2026-03-25', '12:00:00', '2026-03-25', NULL, NULL, NULL), "
    "(20, 'E', 'S', 'NFe', '2026-02-27', '12:00:00', '2026-02-27', NULL, NULL, NULL)",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, codCfop, cancelado) VALUES "
    "(1, 1, 201, 10, 1, NULL, 'N'), (1, 2, 203, 20, 1, NULL, 'N'), (1, 3, 204, 5, 2, NULL, 'N'), "
    "(1, 4, 208, 4, 1, NULL, 'N'), (1, 5, 206, 3, 1, NULL, 'N'), "
    "(2, 1, 201, 2, 1, NULL, 'N'), "
    "(3, 1, 201, 1, 1, NULL, 'N'), "
    "(4, 1, 202, 3, 1, '5102', 'N'), (4, 2, 201, 4, 1, '5949', 'N'), (4, 3, 201, 1, 1, NULL, 'S'), "
    "(5, 1, 201, 2, 1, NULL, 'N'), (5, 2, 201, 1, 1, NULL, 'N'), (5, 3, 204, 1, 2, NULL, 'N'), "
    "(6, 1, 201, 2, 2, NULL, 'N'), (6, 2, 201, 1, 3, NULL, 'N'), (6, 3, 204, 1, 1, NULL, 'N'), "
    "(7, 1, 203, 1, 1, NULL, 'N'), (8, 1, 203, 1, 4, NULL, 'N'), "
    "(9, 1, 201, 1, 1, NULL, 'N'), "
    "(10, 1, 201, 100, 1, NULL, 'N'), "
    "(11, 1, 201, 3, 1, NULL, 'N'), "
    "(12, 1, 202, 1, 1, NULL, 'N'), "
    "(13, 1, 201, 5, 1, NULL, 'N'), "
    "(14, 1, 201, 7, 1, NULL, 'N'), (14, 2, 203, 2, 1, NULL, 'N'), "
    "(15, 1, 204, 1, 2, NULL, 'N'), "
    "(16, 1, 204, 2, 2, NULL, 'N'), "
    "(1000017, 1, 203, 3, 1, NULL, 'N'), "
    "(18, 1, 210, 2, 1, NULL, 'N'), "
    "(19, 1, 202, 1, 1, NULL, 'N'), "
    "(20, 1, 202, 1, 1, NULL, 'N')",
    // Two movements stop counting after they counted: the triggers give their stock back and take
    // the composed item's component rows away.
    "UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao IN (10, 12)",
    // A component given up by an entry movement (a production that consumes on entry).
    "INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idEstoque, idProduto, qtde) SELECT 19, "
    "idMovimentacaoItem, 1, 203, 1 FROM itens WHERE idMovimentacao = 19",
    "INSERT INTO vendas (idVenda, status, dtVenda, idCliente, razaoSocial) VALUES "
    "(600, 'F', '2026-03-05', 9, 'CONSUMIDOR'), (601, 'A', '2026-03-05', 9, 'CONSUMIDOR'), "
    "(602, 'F', '2026-03-20', 1234567, 'CLIENTE SETE DIGITOS')",
    "INSERT INTO itens_vendas (idVenda, idItem, idProduto, qtde, cancelado) VALUES (600, 1, 201, 2, 'N'), "
    "(600, 2, 201, 1, 'S'), (600, 3, 202, 1, 'N'), (601, 1, 201, 5, 'N'), (602, 1, 201, 1, 'N')",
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
        for (const char *sql : Dados) {
            Segunda(QString::fromUtf8(sql));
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
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE'"));
        }
    }

    // The rows of a statement, each field by name as text (numbers in their SQL form).
    QList<QVariantMap> Rodar(const TSqlRelatorio &sql)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QList<QVariantMap> linhas;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return linhas;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantMap l;
            for (int n = 0; n < q.FieldCount(); ++n) {
                l.insert(q.Fields(n)->FieldName(), q.Fields(n)->Value());
            }
            linhas << l;
        }
        return linhas;
    }

    // A number as its shortest SQL text ("25", "-1.5"); "null" for none.
    static QString Num(const QVariant &v)
    {
        return v.isNull() ? QStringLiteral("null") : Currency::fromSql(v.toString()).toSql();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
};

} // namespace RelatoriosTeste
