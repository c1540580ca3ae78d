// A store transfer end to end on the test server: an exit of the sending store written to a file,
// and the file entered at the receiving store through the links to the sender as supplier.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDefZUVO.h"
#include "purchasing/UFornecedorProduto.h"
#include "purchasing/uTransferenciaEntreLojas.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Teste_uTransferenciaEntreLojas {

using namespace uTransferenciaEntreLojas_DTL;

namespace {

TEmpresa Loja(const char *cnpj, const char *nome, const char *cidade)
{
    TEmpresa e;
    e.CNPJ = QString::fromLatin1(cnpj);
    e.RazaoSocial = QString::fromLatin1(nome);
    e.CodCidade = QString::fromLatin1(cidade);
    return e;
}

// The sending store, this store (the receiver) and a third one.
const TEmpresa LojaA = Loja("11.444.777/0001-61", "PET CENTRO LTDA", "3550308");
const TEmpresa LojaB = Loja("22233344000183", "PET FILIAL LTDA", "3304557");
const TEmpresa LojaC = Loja("33344455000183", "PET TERCEIRA LTDA", "3106200");

class Transferencia : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_transf"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("transf_outra"), Schema()); }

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
        for (const char *sql : {
                 "DELETE FROM itens",
                 "DELETE FROM movimentacao",
                 "DELETE FROM fornecedor_produtos",
                 "DELETE FROM produtos_estoque",
                 "DELETE FROM produtos",
                 "DELETE FROM pessoas",
                 "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                 "('3304557', 'RJ', 'RIO DE JANEIRO')",
                 // Store A as a person here, with its CNPJ punctuated; the customer of the exit.
                 "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, codCidade, tpFornecedor) VALUES "
                 "(700, 'J', 'PET CENTRO LTDA', '11.444.777/0001-61', '3550308', 'S'), "
                 "(701, 'J', 'PET FILIAL LTDA', '22233344000183', '3304557', 'N')",
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (10, 'REVENDA', 'P') "
                 "ON DUPLICATE KEY UPDATE descricao = descricao",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valCompra, "
                 "valVenda) "
                 "VALUES (101, 10, 'RACAO CX', 'CX', 'A', 'T', 90, 120), (102, 10, 'AREIA', 'SC', 'A', 'T', 4, 7), "
                 "(201, 10, 'RACAO UN', 'UN', 'A', 'T', 7.5, 11), (202, 10, 'AREIA SC', 'SC', 'A', 'T', 3.25, 6)",
                 "INSERT INTO produtos_estoque (idProduto, estoque) VALUES (101, 50), (102, 50), (201, 5), (202, 0) "
                 "ON DUPLICATE KEY UPDATE estoque = VALUES(estoque)",
                 "INSERT INTO fornecedor_produtos (idFornecedorProduto, idPessoa, idProduto, codFornecedor, "
                 "fatorConversao) VALUES (1, 700, 201, '101', 12)",
             }) {
            TestDb::ExecOn(Outra(), QString::fromUtf8(sql));
        }
        conexao = std::make_unique<TConexao>(QStringLiteral("transf"));
        ConfigureTestConexao(*conexao, Schema());
        conexao->Connect();
        presenter = &ScriptedPresenter::Install();
    }

    void TearDown() override { conexao.reset(); }

    // The exit of store A: two items, the second without a link at the receiver yet.
    QString Exportar(const QString &pasta)
    {
        TestDb::ExecOn(
            Outra(),
            QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idPessoa, cpfCnpj, nomePessoa, codcidade, "
                           "stMov, tpNota, modoMov, dtMovimentacao, dtEmissao, hrEmissao, infCpl) VALUES "
                           "(1234, 701, '22.233.344/0001-83', 'PET FILIAL LTDA', '3304557', 'M', 'TRA', 'S', "
                           "'2019-03-05', '2019-03-05', '14:37:20', 'Entrega de terça')"));
        TestDb::ExecOn(Outra(),
                       QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, "
                                      "subTotal) VALUES (1234, 1, 101, 2, 120, 240), (1234, 2, 102, 3, 7, 21)"));
        TTransferenciaEntreLojas t(*conexao, LojaA);
        const QString arquivo = t.Enviar(1234, pasta);
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM itens"));
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM movimentacao"));
        return arquivo;
    }

    // The link window: links every candidate to product 202, factor 1.
    bool Vincular(TListaFornecedorProduto &lista)
    {
        ++janelas;
        for (int i = 0; i < int(lista.Count()); ++i) {
            candidatos << lista[i]->fCodigo;
            FornecedorProduto::GravarVinculo(*conexao, lista[i]->fIdFor, 202, Currency(1), lista[i]->fCodigo);
        }
        return true;
    }

    bool Receber(const QString &arquivo, const TEmpresa &empresa = LojaB)
    {
        TTransferenciaEntreLojas t(*conexao, empresa);
        t.Vincular = [this](TListaFornecedorProduto &l) { return Vincular(l); };
        return t.Receber(arquivo, 3, 0);
    }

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
    ScriptedPresenter *presenter = nullptr;
    int janelas = 0;
    QStringList candidatos;
};

} // namespace

TEST_F(Transferencia, ExitWrittenThenEnteredOnce)
{
    QTemporaryDir dir;
    const QString arquivo = Exportar(dir.filePath(QStringLiteral("envio")));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A geração do arquivo para envio foi concluida."));
    {
        TTransferenciaEntreLojas lido(*conexao, LojaB);
        lido.LerArquivo(arquivo);
        EXPECT_EQ(lido.Cabecalho().ToString(),
                  QStringLiteral("C|1234|2019-03-05|14:37|11444777000161|PET CENTRO LTDA|3550308|22233344000183|"
                                 "PET FILIAL LTDA|3304557|261.00|Entrega de terça"));
        ASSERT_EQ(lido.Itens().Count(), 2);
        EXPECT_EQ(lido.Itens()[0].ToString(), QStringLiteral("I|1|101|RACAO CX|CX|2.00|90.00|120.00"));
    }

    // Store B: code 101 is linked with factor 12; 102 is linked in the window.
    ASSERT_TRUE(Receber(arquivo)) << presenter->lastText().toStdString();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Recebimento concluido."));
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(candidatos, QStringList{QStringLiteral("102")});
    EXPECT_EQ(Lido("SELECT stMov, tpNota, modoMov, idPessoa, nomePessoa, numFabricacao, idNatOp, dtEmissao, "
                   "totalBruto, totalLiquido, infCpl FROM movimentacao"),
              "E|TRA|E|700|PET CENTRO LTDA|1234|3|2019-03-05|189.75|189.75|Entrega de terça");
    EXPECT_EQ(Lido("SELECT idItem, idProduto, qtde, valUn, subTotal FROM itens ORDER BY idItem"),
              "1|201|24.000|7.5000|180.00;2|202|3.000|3.2500|9.75");
    const std::string estoque =
        Lido("SELECT idProduto, CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto IN (201, 202) "
             "ORDER BY 1");
    EXPECT_EQ(estoque, "201|29.000;202|3.000");

    // The same file again: refused, nothing more enters.
    EXPECT_FALSE(Receber(arquivo));
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Este arquivo de transferência já foi recebido")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM movimentacao"), "1");
    EXPECT_EQ(Lido("SELECT CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto = 201"), "29.000");
}

// Two workstations of store B enter the same file at once: this one enters it inside its unit and
// holds the sending store's row while the other one's receipt waits for it; once this one
// commits, the other is told the file was received: one entry, the stock moved once.
TEST_F(Transferencia, TwoWorkstationsReceivingOneFileAtOnceEnterItOnce)
{
    QTemporaryDir dir;
    const QString arquivo = Exportar(dir.filePath(QStringLiteral("envio")));
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO fornecedor_produtos (idFornecedorProduto, idPessoa, idProduto, "
                                           "codFornecedor, fatorConversao) VALUES (2, 700, 202, '102', 1)"));
    qint64 entrada = 0;
    {
        TUnidadeTrabalho esta(*conexao);
        TTransferenciaEntreLojas t(*conexao, LojaB);
        t.LerArquivo(arquivo);
        entrada = t.ImportarMovimentacao(3, 0);
        ASSERT_GT(entrada, 0);
        TravaTeste::Estacao outra(Schema(), [arquivo](TConexao &c) {
            TTransferenciaEntreLojas o(c, LojaB);
            return o.Receber(arquivo, 3, 0) ? QStringLiteral("ok") : QStringLiteral("recusado");
        });
        EXPECT_TRUE(TravaTeste::AguardarEspera(Outra(), Schema()));
        EXPECT_EQ(Lido("SELECT COUNT(*) FROM movimentacao"), "0");
        EXPECT_TRUE(esta.Confirmar());
        EXPECT_EQ(outra.Fim().toStdString(), "recusado");
    }
    EXPECT_EQ(presenter->lastText().toStdString(),
              QStringLiteral("Este arquivo de transferência já foi recebido (entrada %1).").arg(entrada).toStdString());
    EXPECT_EQ(Lido("SELECT COUNT(*), SUM(totalLiquido) FROM movimentacao"), "1|189.75");
    EXPECT_EQ(Lido("SELECT idProduto, CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto IN (201, "
                   "202) ORDER BY 1"),
              "201|29.000;202|3.000");
}

TEST_F(Transferencia, FilesNotForThisStoreAreRefused)
{
    QTemporaryDir dir;
    const QString arquivo = Exportar(dir.filePath(QStringLiteral("envio")));
    EXPECT_FALSE(Receber(arquivo, LojaC));
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("Não é possível dar entrada de um arquivo destinado a outra empresa"));
    EXPECT_FALSE(Receber(arquivo, LojaA));
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("Não é possível dar entrada de uma arquivo gerado pela própria empresa"));
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM movimentacao"), "0");
}

TEST_F(Transferencia, FailingItemLeavesNothing)
{
    // The server refuses the second item of the entry, after the movement and the first item.
    TestDb::ExecOn(Outra(), QStringLiteral("CREATE TRIGGER transf_teste_falha BEFORE INSERT ON itens FOR EACH ROW "
                                           "BEGIN IF NEW.idItem = 2 AND NEW.idProduto = 202 THEN SIGNAL SQLSTATE "
                                           "'45000' SET MESSAGE_TEXT = 'item recusado'; END IF; END"));
    QTemporaryDir dir;
    const QString arquivo = Exportar(dir.filePath(QStringLiteral("envio")));
    EXPECT_FALSE(Receber(arquivo));
    conexao.reset(); // its reads hold the table until the connection ends
    TestDb::ExecOn(Outra(), QStringLiteral("DROP TRIGGER transf_teste_falha"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("item recusado"))) << presenter->lastText().toStdString();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM movimentacao"), "0");
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM itens"), "0");
    // The link written by the window went with the entry.
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM fornecedor_produtos"), "1");
    EXPECT_EQ(Lido("SELECT CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto = 201"), "5.000");
}

TEST_F(Transferencia, UnknownStoreAndLinksRefused)
{
    QTemporaryDir dir;
    const QString arquivo = Exportar(dir.filePath(QStringLiteral("envio")));
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE pessoas SET cpfCnpj = '' WHERE idPessoa = 700"));
    EXPECT_FALSE(Receber(arquivo));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Loja não encontrada."));
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE pessoas SET cpfCnpj = '11444777000161' WHERE idPessoa = 700"));

    TTransferenciaEntreLojas t(*conexao, LojaB);
    t.Vincular = [](TListaFornecedorProduto &) { return false; };
    EXPECT_FALSE(t.Receber(arquivo, 3, 0));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Produtos não associados."));
    EXPECT_EQ(Lido("SELECT COUNT(*) FROM movimentacao"), "0");
}

} // namespace Teste_uTransferenciaEntreLojas
