// The whole schema migrated once per program, with products, compositions, price tables, two
// stock locations, sales and movements whose stock the landed triggers really moved; and a
// scripted stand-in for the dialogs of the stock lookup.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "database/UDefZUVO.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace EstoqueTeste {

// Products (key, group, name, manufacture, barcode, sale price, purchase price).
// Groups: 10 resale goods, 11 raw material, 12 services, 13 fractional sale.
const char *const Dados[] = {
    "INSERT INTO estoque (idEstoque, status, descricao) VALUES (2, 'A', 'LOJA')",
    "INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'VENDA', 0), ('5949', 'OUTRA', 1)",
    "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante, "
    "comissaoVenda) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N', 3.5), (11, 'MATERIA', 'P', '01', 'N', 'N', 0), "
    "(12, 'SERVICOS', 'S', '09', 'N', 'N', 0), (13, 'FRACIONADOS', 'P', '00', 'S', 'N', 0)",
    "INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')",
    "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, valVenda, "
    "valCompra) VALUES "
    "(42, 10, 1, 'AREIA SANITARIA', 'UN', '', 'A', 'T', 20, 10), "
    "(101, 10, 1, 'RACAO PREMIUM', 'KG', '7890001', 'A', 'T', 50, 30), "
    "(102, 10, 1, 'KIT BANHO', 'UN', '', 'A', 'K', 80, 0), "
    "(103, 10, 1, 'PAO CASEIRO', 'UN', '', 'A', 'P', 8, 0), "
    "(104, 10, 1, 'FARINHA', 'KG', '', 'A', 'T', 12.345, 6), "
    "(105, 11, 1, 'MILHO', 'KG', '', 'A', 'T', 3, 2), "
    "(107, 10, 1, 'COLEIRA', 'UN', '0042', 'A', 'T', 15, 5), "
    "(108, 10, 1, 'GUIA', 'UN', '', 'A', 'T', 25, 9), "
    "(109, 10, 1, 'VERMIFUGO -5 KG', 'UN', '', 'A', 'T', 33, 11), "
    "(110, 10, 1, 'SABÃO NEUTRO', 'UN', '', 'A', 'T', 7, 2), "
    "(112, 12, NULL, 'BANHO E TOSA', 'UN', '', 'A', 'T', 60, 0), "
    "(113, 13, 1, 'QUEIJO FRACIONADO', 'KG', '', 'A', 'T', 40, 20), "
    "(114, 10, 1, 'RACAO INATIVA', 'KG', '', 'I', 'T', 10, 5), "
    "(120, 10, 1, 'SHAMPOO', 'UN', '', 'A', 'T', 18, 9), "
    "(121, 10, 1, 'SEM ESTOQUE', 'UN', '', 'A', 'T', 1, 1), "
    "(122, 10, 1, 'BISCOITO', 'UN', '', 'A', 'P', 4, 0), "
    "(123, 10, 1, 'AVEIA', 'KG', '', 'A', 'T', 9, 4), "
    "(124, 12, NULL, 'EMBALAR', 'UN', '', 'A', 'T', 1, 0), "
    "(125, 10, 1, 'OSSO', 'UN', '', 'A', 'T', 6, 2), "
    "(126, 10, 1, 'PETISCO', 'UN', '', 'A', 'P', 5, 0), "
    "(127, 10, 1, 'CESTA DE PAES', 'UN', '', 'A', 'K', 30, 0)",
    "UPDATE produtos SET referencia = 'RP-1', pesoLiquido = 1.5, pesoBruto = 1.6, ncm = '23091000', origem = '0', "
    "origemEnt = '1', cstICMS = '102', cstICMSEnt = '000', pICMS = 18, pICMSEnt = 12, cstIPI = '99', pIPI = 5, "
    "cstIPIEnt = '49', pIPIEnt = 2, cstPIS = '01', pPIS = 1.65, cstPISEnt = '50', pPISEnt = 1.1, cstCOFINS = '01', "
    "pCOFINS = 7.6, cstCOFINSEnt = '50', pCOFINSEnt = 7, IAT = 'A', valAquisicao = 28, custo = 31, "
    "comb_cProdANP = '123', comb_CODIF = '456', controleNumSerie = 'S' WHERE idProduto = 101",
    "INSERT INTO produtos_barras (idProduto, codBarras) VALUES (108, '0042')",
    "DELETE FROM produtos_estoque WHERE idProduto = 121",
    "INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (102, 101, 1.5), (102, 104, 2), (103, 104, 2), "
    "(122, 123, 2), (122, 124, 1), (126, 125, 1), (127, 103, 1)",
    "INSERT INTO tabela_precos (idTabelaPreco, status, nome, descricao, comissaoVenda) VALUES "
    "(1, 'A', 'ATACADO', 'PRECO ATACADO', 2), (2, 'A', 'BALCAO', 'ABC VAREJO', 1), (3, 'I', 'ANTIGA', 'FORA', 0)",
    "INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) VALUES (1, 101, 45, 0), (1, 101, 40, 10), "
    "(1, 102, 0, 0), (1, 104, 11, 10), (2, 104, 11.5, 5), (3, 104, 9, 20)",
    // Movements: effective entry, effective exit with a CFOP that moves stock, a movement
    // cancelled after it counted, a cancelled item, a CFOP that does not move stock, an entry at
    // the second location, the exit of an own-production product (its component is consumed),
    // a note being built, and an item cancelled after it counted.
    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, dtEmissao) VALUES "
    "(1, 'E', 'E', 'NFe', '2026-01-05', '2026-01-05'), (2, 'E', 'S', 'NFe', '2026-01-06', '2026-01-06'), "
    "(3, 'E', 'E', 'NFe', '2026-01-07', '2026-01-07'), (4, 'E', 'E', 'NFe', '2026-01-07', '2026-01-07'), "
    "(5, 'E', 'E', 'NFe', '2026-01-07', '2026-01-07'), (6, 'E', 'E', 'TRA', '2026-01-08', '2026-01-08'), "
    "(7, 'E', 'S', 'PRO', '2026-01-09', '2026-01-09'), (8, 'M', 'S', 'NFe', '2026-01-10', '2026-01-10'), "
    "(9, 'E', 'E', 'NFe', '2026-01-11', '2026-01-11')",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, codCfop, cancelado) VALUES "
    "(1, 1, 101, 10, 1, NULL, 'N'), (1, 2, 104, 20, 1, '', 'N'), (1, 3, 102, 5, 1, NULL, 'N'), "
    "(1, 4, 103, 5, 1, NULL, 'N'), (1, 5, 120, 5, 1, NULL, 'N'), (1, 6, 123, 3, 1, NULL, 'N'), "
    "(1, 7, 42, 1, 1, NULL, 'N'), "
    "(2, 1, 101, 3, 1, '5102', 'N'), (2, 2, 125, 1, 1, NULL, 'N'), "
    "(3, 1, 101, 100, 1, NULL, 'N'), "
    "(4, 1, 101, 50, 1, NULL, 'S'), "
    "(5, 1, 101, 7, 1, '5949', 'N'), "
    "(6, 1, 101, 4, 2, NULL, 'N'), "
    "(7, 1, 103, 1, 1, NULL, 'N'), "
    "(8, 1, 101, 1, 1, NULL, 'N'), (8, 2, 103, 2, 1, NULL, 'N'), (8, 3, 101, 5, 1, NULL, 'S'), "
    "(9, 1, 104, 6, 2, NULL, 'N')",
    "UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = 3",
    "UPDATE itens SET cancelado = 'S' WHERE idMovimentacao = 9",
    // An open sale holding 2 of 101 (and a cancelled item), a finished one with 3 of 101.
    "INSERT INTO vendas (idVenda, status, dtVenda) VALUES (500, 'A', '2026-01-12'), (501, 'F', '2026-01-12')",
    "INSERT INTO itens_vendas (idVenda, idItem, idProduto, qtde, cancelado) VALUES (500, 1, 101, 2, 'N'), "
    "(500, 2, 101, 1, 'S'), (500, 3, 112, 1, 'N'), (501, 1, 101, 3, 'N')",
};

// What the triggers left: the product totals and the balances per location that the data gives.
struct Saldo
{
    qint64 produto;
    const char *total;
    const char *local1;
    const char *local2;
};
const Saldo Saldos[] = {
    {101, "11", "7", "4"}, {104, "18", "18", "0"}, {102, "0", "0", "0"},   {103, "0", "0", "0"},
    {120, "5", "5", "0"},  {123, "3", "3", "0"},   {125, "-1", "-1", "0"}, {42, "1", "1", "0"},
};

// A suite schema of its own, migrated once, with Dados inserted on an auto-commit connection.
class Base : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_est"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("estoque_outra"), Schema()); }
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
        MultiplosEstoques = false;
    }

    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
        conexao.reset();
        if (TestDb::Available()) {
            // Settings and statuses a test changed go back to the suite's state.
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave IN "
                                   "('MODOVENDA', 'IDESTOQUEPADRAOVENDA', 'IDPRECOPADRAOVENDA', "
                                   "'OTIMIZARLISTAPRODUTOS', 'BLOQUEARESTOQUENEGATIVO')"));
            Segunda(QStringLiteral("UPDATE estoque SET status = 'A'"));
            Segunda(QStringLiteral("UPDATE tabela_precos SET status = IF(idTabelaPreco = 3, 'I', 'A')"));
        }
        MultiplosEstoques = false;
    }

    // A setting as another workstation writes it.
    void Config(const char *chave, const QString &valor)
    {
        Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', '%1', '%2')")
                    .arg(QString::fromLatin1(chave).toUpper(), valor));
    }

    // The rows of a statement: product key -> stock figure, in the statement's order.
    QList<QPair<qint64, QString>> Rodar(const TSqlProduto &sql)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        QList<QPair<qint64, QString>> linhas;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return linhas;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            linhas << qMakePair(q.FieldByName(QStringLiteral("Id. Produto"))->AsInt64(),
                                q.FieldByName(QStringLiteral("Estoque"))->AsCurrency().toSql());
        }
        return linhas;
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
};

// The dialogs answered from a script: the location and price table to choose (-1 closes the
// chooser without a choice) and the row of the search dialog to take (-1 cancels). Records what
// was asked.
class DialogosRoteiro : public TEstoqueDialogos
{
public:
    std::deque<qint32> estoques;
    std::deque<qint32> tabelas;
    std::deque<int> linhas;
    int pedidosEstoque = 0;
    QList<qint32> tabelaAtual; // where each price-table chooser stood
    int pedidosProduto = 0;
    QStringList ocultos;
    bool emBranco = false;
    QList<qint64> linhasVistas; // the keys the last search dialog listed

    qint32 EscolherEstoque(QObject *, TConexao &) override
    {
        ++pedidosEstoque;
        return proximo(estoques);
    }
    qint32 EscolherTabelaPreco(QObject *, TConexao &, qint32 atual) override
    {
        tabelaAtual << atual;
        return proximo(tabelas);
    }
    bool EscolherProduto(QObject *, TConexao &conexao, const TSqlProduto &sql, const QStringList &ocultar, bool branco,
                         const std::function<void(const TDataSet &)> &escolhido) override
    {
        ++pedidosProduto;
        ocultos = ocultar;
        emBranco = branco;
        TDataSet q(&conexao);
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        linhasVistas.clear();
        for (q.First(); !q.Eof(); q.Next()) {
            linhasVistas << q.FieldByName(QStringLiteral("Id. Produto"))->AsInt64();
        }
        const int linha = linhas.empty() ? -1 : linhas.front();
        if (!linhas.empty()) {
            linhas.pop_front();
        }
        if (linha < 0 || linha >= q.RecordCount()) {
            return false;
        }
        q.SetRecNo(linha + 1);
        escolhido(q);
        return true;
    }

private:
    static qint32 proximo(std::deque<qint32> &fila)
    {
        if (fila.empty()) {
            return -1;
        }
        const qint32 v = fila.front();
        fila.pop_front();
        return v;
    }
};

} // namespace EstoqueTeste
