// Writing a supplier's note as a movement, against a migrated schema on the test server: a sale
// note with three duplicates at factor 12, the same key refused, an own note creating its nature
// and CFOP, and an unlinked code writing nothing.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "NFeFornecedorTeste.h"
#include "ProcessosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "database/uFactorySQLUpdate.h"
#include "purchasing/UGravarNFeFornecedor.h"
#include "shell/UVariaveisGlobais.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UGravarNFeFornecedor {

using namespace NFeFornecedorTeste;

namespace {

// The parent's schema, also in its children (each program has a database of its own).
QString GravarNFeSchema()
{
    const QString dado = ProcessosTeste::Variavel("KELMORA_NFEF_SCHEMA");
    return dado.isEmpty() ? TestDb::Connection().database.toLower() + QStringLiteral("_nfef") : dado;
}

class GravarNFeTest : public ::testing::Test
{
protected:
    static QString Schema() { return GravarNFeSchema(); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("nfef_outra"), Schema()); }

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
                 // Two codes of the supplier that differ only in case are two codes: the note's
                 // "ar-77" is the sand, whatever product "AR-77" (linked first) stands for.
                 "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor, fatorConversao) VALUES "
                 "(500, 101, 'CX-RACAO', 12), (500, 101, 'AR-77', 1), (500, 102, 'ar-77', 1)",
                 "INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', 'ESTOQUEPADRAOENT', '3'), "
                 "('INFOGERAL', 'ESTOQUEPADRAOSAIDA', '4')",
                 "INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('99', 'BOLETO')",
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
        ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (TDataSet *ds : {dm->zqMovimentacao, dm->zqItens, dm->zqNotasReferenciadas, dm->zqContas, dm->zqLivroCaixa,
                             dm->zqComissoes}) {
            TFactorySQLUpdate::Create(ds);
        }
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        IdOperadorLogado = QStringLiteral("1");
    }

    void TearDown() override
    {
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        IdOperadorLogado.clear();
        Empresa.CNPJ.clear();
    }

    // The rows of a statement as "a|b|c" texts, as another workstation reads them.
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

    TNFeFornecedor Ler(const Nota &n)
    {
        QString erro;
        auto lida = LerNFeFornecedor(Xml(n), PastaSchemas(), &erro);
        EXPECT_TRUE(lida) << erro.toStdString();
        return lida ? *lida : TNFeFornecedor();
    }

    TEscolhasImportacaoNFe Escolhas(bool comContas = true)
    {
        TEscolhasImportacaoNFe e;
        e.IdNatOp = 1;
        e.CodCfop = QStringLiteral("1102");
        e.ImpostosDoCadastro = false;
        if (comContas) {
            e.IdCaixa = 1;
            e.CodTipoPg = QStringLiteral("99");
            e.CodContasCaixa = QStringLiteral("2.01");
        }
        return e;
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TDM1> dm;
};

TEST_F(GravarNFeTest, ASupplierSaleNoteBecomesAnEntryWithItemsReferencesAndPayables)
{
    Nota n;
    n.nNF = 1001;
    n.refNFe = QStringLiteral("35240111444777000161550020000009991102030405");
    const TNFeFornecedor nota = Ler(n);
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas());
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);

    const QStringList mov =
        LinhasL(QStringLiteral(
                    "SELECT idMovimentacao, stMov, modoMov, tpNota, docProprio, especie, aidf, numNF, serie, idPessoa, "
                    "idNatOp, "
                    "dtMovimentacao, hrMovimentacao, dtEmissao, hrEmissao, modFrete, totalLiquido, nomePessoa, infCpl "
                    "FROM movimentacao WHERE chaveNFe = '%1'")
                    .arg(nota.Chave));
    ASSERT_EQ(mov.size(), 1);
    const QString id = mov[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(mov[0].section(QLatin1Char('|'), 1),
              "M|E|NFe|N|NFE|NFE|1001|2|500|1|2024-01-16|08:05:00|2024-01-15|10:30:00|1|292.50|DISTRIBUIDORA PET SUL "
              "LTDA|PEDIDO 4455");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, idEstoque, tipo, qtde, valUn, subTotal, codCfop, orig, "
                                    "cstICMS, cstPIS FROM itens WHERE idMovimentacao = %1 ORDER BY idItem")
                         .arg(id)),
              "1|101|3|P|24.000|10.0000|240.00|1102|1|100|01;2|102|3|P|3.500|15.0000|52.50|1102|0|102|01");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, refNFe FROM notas_referenciadas WHERE idMovimentacao = %1").arg(id)),
              ("1|" + n.refNFe).toStdString());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, tpOrigem, status, parcela, dtVencimento, valor, historico, idPessoa "
                                    "FROM contas WHERE idOrigem = %1 AND tpOrigem = 'MOV' ORDER BY parcela")
                         .arg(id)),
              "D|MOV|A|1|2024-02-15|100.00|NFe: 1001|500;D|MOV|A|2|2024-03-15|100.00|NFe: "
              "1001|500;D|MOV|A|3|2024-04-15|92.50|NFe: 1001|500");

    // The same key again.
    const TReturnBoolean de = GravarNotaFornecedor(*dm, nota, Escolhas());
    EXPECT_TRUE(de.HasError);
    EXPECT_EQ(de.Mensage, "NFe já importada.");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(nota.Chave)), "1");
}

TEST_F(GravarNFeTest, AnUnlinkedCodeWritesNothing)
{
    Nota n;
    n.nNF = 1002;
    n.itens.append(
        {QStringLiteral("NOVO-1"), QStringLiteral("PETISCO"), QStringLiteral("1.0000"), QStringLiteral("9.90")});
    const TNFeFornecedor nota = Ler(n);
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas());
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.contains("NOVO-1")) << r.Mensage.toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE numNF = 1002")), "0");
}

TEST_F(GravarNFeTest, AReceivedEntryNoteIsAnExitWithoutPayablesAndTaxCodesMayComeFromTheRegister)
{
    Nota n;
    n.nNF = 1003;
    n.tpNF = 0;
    const TNFeFornecedor nota = Ler(n);
    TEscolhasImportacaoNFe e = Escolhas();
    e.ImpostosDoCadastro = true;
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, e);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const QStringList mov = LinhasL(
        QStringLiteral("SELECT idMovimentacao, modoMov FROM movimentacao WHERE chaveNFe = '%1'").arg(nota.Chave));
    ASSERT_EQ(mov.size(), 1);
    const QString id = mov[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(mov[0].section(QLatin1Char('|'), 1), "S");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idEstoque, orig, cstICMS, cstPIS, cstCOFINS, cstIPI FROM itens "
                                    "WHERE idMovimentacao = %1 ORDER BY idItem")
                         .arg(id)),
              "4|2|090|50|50|49;4|0|060|70|70|03");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idOrigem = %1 AND tpOrigem = 'MOV'").arg(id)),
              "0");
}

// A supplier's complement of price or tax: lines without quantity, its charge in the duplicates.
// The same lines on a normal note are refused, and nothing of it is written.
TEST_F(GravarNFeTest, AComplementaryNoteIsValueWithoutStockAndItsDuplicatesArePayables)
{
    struct Caso
    {
        const char *nome;
        int nNF;
        int finNFe;
        bool aceita;
    };
    for (const Caso &k : {Caso{"complement", 1020, 2, true}, Caso{"normal note", 1021, 1, false}}) {
        SCOPED_TRACE(k.nome);
        Nota n;
        n.nNF = k.nNF;
        n.finNFe = k.finNFe;
        n.refNFe = QStringLiteral("35240111444777000161550020000010011102030405");
        n.itens = {{QStringLiteral("CX-RACAO"), QStringLiteral("COMPLEMENTO DE PRECO"), QStringLiteral("0.0000"),
                    QStringLiteral("36.40")}};
        n.dups = {{QStringLiteral("2024-02-20"), QStringLiteral("36.40")}};
        n.vNF = QStringLiteral("36.40");
        const TNFeFornecedor nota = Ler(n);
        const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas());
        if (!k.aceita) {
            EXPECT_TRUE(r.HasError);
            EXPECT_TRUE(r.Mensage.contains(QStringLiteral("não tem quantidade"))) << r.Mensage.toStdString();
            EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE numNF = %1").arg(k.nNF)), "0");
            continue;
        }
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const QStringList mov =
            LinhasL(QStringLiteral(
                        "SELECT idMovimentacao, finNFe, modoMov, totalLiquido FROM movimentacao WHERE chaveNFe = '%1'")
                        .arg(nota.Chave));
        ASSERT_EQ(mov.size(), 1);
        const QString id = mov[0].section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(mov[0].section(QLatin1Char('|'), 1), "2|E|36.40");
        EXPECT_EQ(
            Linhas(
                QStringLiteral("SELECT idProduto, qtde, valUn, subTotal FROM itens WHERE idMovimentacao = %1").arg(id)),
            "101|0.000|0.0000|36.40");
        EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, parcela, dtVencimento, valor, historico FROM contas "
                                        "WHERE idOrigem = %1 AND tpOrigem = 'MOV'")
                             .arg(id)),
                  "D|A|1|2024-02-20|36.40|NFe: 1020");
    }
}

// The times of the movement and of the emission as each layout gives them.
TEST_F(GravarNFeTest, TheTimesAreTheNotesInEveryLayout)
{
    struct Caso
    {
        const char *nome;
        QString versao;
        QString dhSaiEnt;
        int nNF;
        const char *esperado; // dtMovimentacao|hrMovimentacao|dtEmissao|hrEmissao
    };
    const Caso casos[] = {
        {"4.00 with an exit time", QStringLiteral("4.00"), QStringLiteral("2024-01-16T08:05:00-03:00"), 1030,
         "2024-01-16|08:05:00|2024-01-15|10:30:00"},
        {"4.00 without one", QStringLiteral("4.00"), QString(), 1031, "2024-01-15|10:30:00|2024-01-15|10:30:00"},
        {"3.10", QStringLiteral("3.10"), QStringLiteral("2024-01-16T08:05:00-03:00"), 1032,
         "2024-01-16|08:05:00|2024-01-15|10:30:00"},
        {"2.00: hSaiEnt its only time", QStringLiteral("2.00"), QString(), 1033,
         "2011-05-11|14:30:00|2011-05-10|14:30:00"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        Nota n;
        n.versao = k.versao;
        n.dhSaiEnt = k.dhSaiEnt;
        n.nNF = k.nNF;
        const TNFeFornecedor nota = Ler(n);
        const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas(false));
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT dtMovimentacao, hrMovimentacao, dtEmissao, hrEmissao FROM movimentacao "
                                        "WHERE chaveNFe = '%1'")
                             .arg(nota.Chave)),
                  k.esperado);
    }
}

// 100,00 for 3 units is 33,3333 a unit, and the line stays the supplier's 100,00.
TEST_F(GravarNFeTest, UnitValuesKeepFourDecimalsAndTheLineTotalIsTheSuppliers)
{
    Nota n;
    n.nNF = 1022;
    n.itens = {{QStringLiteral("ar-77"), QStringLiteral("AREIA HIGIENICA"), QStringLiteral("3.0000"),
                QStringLiteral("100.00")},
               {QStringLiteral("CX-RACAO"), QStringLiteral("RACAO GATOS CX 12UN"), QStringLiteral("1.0000"),
                QStringLiteral("99.99")}};
    n.dups.clear();
    n.vNF = QStringLiteral("199.99");
    const TNFeFornecedor nota = Ler(n);
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas(false));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT i.qtde, i.valUn, i.subTotal FROM itens i JOIN movimentacao m ON "
                                    "m.idMovimentacao = i.idMovimentacao WHERE m.chaveNFe = '%1' ORDER BY i.idItem")
                         .arg(nota.Chave)),
              "3.000|33.3333|100.00;12.000|8.3325|99.99");
}

TEST_F(GravarNFeTest, AnOwnNoteCreatesItsNatureAndCfop)
{
    Nota n;
    n.nNF = 1004;
    n.cnpjEmitente = CnpjEmpresa;
    n.cnpjDestinatario = CnpjFornecedor;
    n.natOp = QStringLiteral("REMESSA PARA CONSERTO");
    n.itens = {{QStringLiteral("CX-RACAO"), QStringLiteral("RACAO"), QStringLiteral("1.0000"), QStringLiteral("10.00"),
                QStringLiteral("5915")}};
    TestDb::ExecOn(Outra(),
                   QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, "
                                  "tpFornecedor) VALUES (501, 'J', 'PET SHOP AMIGO FIEL', '11222333000181', 'S')"));
    TestDb::ExecOn(Outra(),
                   QStringLiteral("INSERT IGNORE INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor, "
                                  "fatorConversao) VALUES (501, 101, 'CX-RACAO', 1)"));
    TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM cfops WHERE codCfop = '5915'"));
    const TNFeFornecedor nota = Ler(n);
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas());
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const QStringList nat =
        LinhasL(QStringLiteral("SELECT n.idNatOp, n.tipo, n.alteraProduto, m.docProprio, m.modoMov, "
                               "m.modFrete FROM movimentacao m JOIN nat_op n ON n.idNatOp = m.idNatOp "
                               "WHERE m.chaveNFe = '%1'")
                    .arg(nota.Chave));
    ASSERT_EQ(nat.size(), 1);
    const QString idNat = nat[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(nat[0].section(QLatin1Char('|'), 1), "S|S|S|S|1");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT descricao FROM nat_op WHERE idNatOp = %1").arg(idNat)),
              "REMESSA PARA CONSERTO");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idNatOp, estoque FROM cfops WHERE codCfop = '5915'")),
              (idNat + QStringLiteral("|0")).toStdString());
}

// Two workstations import one note at the very same moment, each on its own connection, both
// held on the numbering row until they are let go together: one movement, and the other
// workstation is told "NFe já importada.".
TEST_F(GravarNFeTest, TwoWorkstationsImportingOneNoteAtOnceWriteItOnce)
{
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("nfef_bloqueio"), Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idAidf FROM aidfs WHERE especie = 'NFE' FOR UPDATE")));
    QList<ProcessosTeste::Filho> filhos;
    QThread *estacoes = QThread::create([&filhos] {
        filhos = ProcessosTeste::Rodar(QStringLiteral("GravarNFeSimultaneoFilho.DISABLED_Importa"), 2,
                                       {{QStringLiteral("KELMORA_NFEF_SCHEMA"), Schema()}}, QStringLiteral("nfef:"));
    });
    estacoes->start();
    const auto esperando = [] {
        QSqlQuery s(Outra());
        if (!s.exec(QStringLiteral("SHOW ENGINE INNODB STATUS")) || !s.next()) {
            return 0;
        }
        const QRegularExpression espera(
            QStringLiteral("TRX HAS BEEN WAITING[^\n]*\n[^\n]*`%1`\\.").arg(QRegularExpression::escape(Schema())));
        int n = 0;
        for (auto it = espera.globalMatch(s.value(2).toString()); it.hasNext(); it.next()) {
            ++n;
        }
        return n;
    };
    QDeadlineTimer prazo(60000);
    while (esperando() < 2 && !prazo.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(esperando(), 2);
    ASSERT_TRUE(bloqueio.rollback());
    estacoes->wait();
    delete estacoes;

    ASSERT_EQ(filhos.size(), 2);
    QStringList fins;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(f.codigo, 0) << f.saida.toStdString();
        ASSERT_EQ(f.linhas.size(), 1) << f.saida.toStdString();
        fins << f.linhas.first();
    }
    fins.sort();
    EXPECT_EQ(fins, (QStringList{QStringLiteral("NFe já importada."), QStringLiteral("ok")}));
    Nota n;
    n.nNF = 1010;
    const TNFeFornecedor nota = Ler(n);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(nota.Chave)), "1");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM itens i JOIN movimentacao m ON m.idMovimentacao = "
                                    "i.idMovimentacao WHERE m.chaveNFe = '%1'")
                         .arg(nota.Chave)),
              "2");
}

// The child part: one workstation importing note 1010 on the parent's schema.
class GravarNFeSimultaneoFilho : public GravarNFeTest
{
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

TEST_F(GravarNFeSimultaneoFilho, DISABLED_Importa)
{
    // The program folder is the parent's (KELMORA_HOME comes with its environment).
    Nota n;
    n.nNF = 1010;
    const TNFeFornecedor nota = Ler(n);
    const TReturnBoolean r = GravarNotaFornecedor(*dm, nota, Escolhas());
    std::printf("nfef:%s\n", r.HasError ? r.Mensage.toUtf8().constData() : "ok");
    std::fflush(stdout);
}

} // namespace

} // namespace Teste_UGravarNFeFornecedor
