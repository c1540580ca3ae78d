// The import writer against the test server: reading one row into a product as sold, inserting
// with a key from getId or a forced key, updating, 64-bit keys, the values every column gets,
// and what a failure leaves behind.
#include "ProdutosTeste.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "registries/uBloProdutos.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uBloProdutos {

using uBloProdutos::TProdutosBlo;

namespace {

// Every column the writer handles, as text, in its order.
QStringList Valores(const TProdutoDto &p)
{
    const auto c = [](const Currency &v) { return v.toSql(); };
    const auto d = [](const QDate &v) { return Datas::ToYMD(v); };
    return {QString::number(p.ID),
            QString::number(p.idgrupoProduto),
            QString::number(p.idCnae),
            p.codServico,
            QString::number(p.codFortes),
            p.status,
            p.ncm,
            p.cest,
            d(p.dtCadastro),
            d(p.dtAtualizacao),
            p.nome,
            p.descricao,
            p.referencia,
            p.un,
            p.codBarras,
            p.localizacao,
            c(p.EstoqueMin),
            QString::number(p.idOperador),
            p.Manufatura,
            p.IAT,
            c(p.pesoLiquido),
            c(p.pesoBruto),
            c(p.pSN),
            p.Origem,
            p.cstICMS,
            c(p.PercentRedICMS),
            c(p.PercentICMS),
            c(p.PercentAgrICMSST),
            c(p.PercentRedICMSST),
            c(p.PercentICMSST),
            p.cstIPI,
            c(p.PercentIPI),
            p.exIPI,
            p.cstPIS,
            c(p.PercentPIS),
            QString::number(p.idNatReceitaPIS),
            p.natReceitaPIS,
            p.natComtribuicaoEstPIS,
            p.natCreditoEstPIS,
            p.cstCOFINS,
            c(p.PercentCOFINS),
            QString::number(p.idNatReceitaCOFINS),
            p.natReceitaCOFINS,
            p.natComtribuicaoEstCOFINS,
            p.natCreditoEstCOFINS,
            p.OrigemEnt,
            p.cstICMSEnt,
            c(p.pRedICMSEnt),
            c(p.pICMSEnt),
            c(p.pAgrICMSSTEnt),
            c(p.pRedICMSSTEnt),
            c(p.pICMSSTEnt),
            p.cstPISEnt,
            c(p.pPISEnt),
            p.cstCOFINSEnt,
            c(p.pCOFINSEnt),
            p.cstIPIEnt,
            c(p.pIPIEnt),
            QString::number(p.qtdeDiasVenc),
            p.cargaBalanca,
            c(p.valorCompra),
            c(p.pDescontoComp),
            c(p.pImpCompra),
            c(p.pImpVenda),
            c(p.pFrete),
            c(p.pSeguro),
            c(p.pOutrDesp),
            c(p.valorAquisicao),
            c(p.Comissao),
            c(p.pCusto),
            c(p.ValorCusto),
            c(p.pLucro),
            c(p.valVenda),
            p.controleNumSerie ? QStringLiteral("S") : QStringLiteral("N"),
            p.automatico};
}

// A value of its own in every column, within the column's size and decimals.
void Exemplo(TProdutoDto &p)
{
    const auto r = [](qint64 raw) { return Currency::fromRaw(raw); };
    p.idgrupoProduto = 1;
    p.idCnae = 2;
    p.codServico = QStringLiteral("0107");
    p.codFortes = 3;
    p.status = QStringLiteral("I");
    p.ncm = QStringLiteral("23091000");
    p.cest = QStringLiteral("1234567");
    p.dtCadastro = QDate(2024, 2, 29);
    p.dtAtualizacao = QDate(2024, 3, 1);
    p.nome = QStringLiteral("RAÇÃO D'ÁGUA");
    p.descricao = QStringLiteral("Ração seca\npara cães");
    p.referencia = QStringLiteral("REF-1");
    p.un = QStringLiteral("KG");
    p.codBarras = QStringLiteral("7891234567895");
    p.localizacao = QStringLiteral("A1");
    p.EstoqueMin = r(12345);
    p.idOperador = 4;
    p.Manufatura = QStringLiteral("P");
    p.IAT = QStringLiteral("T");
    p.pesoLiquido = r(15001);
    p.pesoBruto = r(15002);
    p.pSN = r(30100);
    p.Origem = QStringLiteral("1");
    p.cstICMS = QStringLiteral("060");
    p.PercentRedICMS = r(10100);
    p.PercentICMS = r(180000);
    p.PercentAgrICMSST = r(400000);
    p.PercentRedICMSST = r(10200);
    p.PercentICMSST = r(170000);
    p.cstIPI = QStringLiteral("50");
    p.PercentIPI = r(50000);
    p.exIPI = QStringLiteral("01");
    p.cstPIS = QStringLiteral("01");
    p.PercentPIS = r(16500);
    p.idNatReceitaPIS = 5;
    p.natReceitaPIS = QStringLiteral("101");
    p.natComtribuicaoEstPIS = QStringLiteral("02");
    p.natCreditoEstPIS = QStringLiteral("103");
    p.cstCOFINS = QStringLiteral("02");
    p.PercentCOFINS = r(76000);
    p.idNatReceitaCOFINS = 6;
    p.natReceitaCOFINS = QStringLiteral("104");
    p.natComtribuicaoEstCOFINS = QStringLiteral("05");
    p.natCreditoEstCOFINS = QStringLiteral("106");
    p.OrigemEnt = QStringLiteral("2");
    p.cstICMSEnt = QStringLiteral("000");
    p.pRedICMSEnt = r(10300);
    p.pICMSEnt = r(120000);
    p.pAgrICMSSTEnt = r(10400);
    p.pRedICMSSTEnt = r(10500);
    p.pICMSSTEnt = r(70000);
    p.cstPISEnt = QStringLiteral("50");
    p.pPISEnt = r(10600);
    p.cstCOFINSEnt = QStringLiteral("51");
    p.pCOFINSEnt = r(10700);
    p.cstIPIEnt = QStringLiteral("00");
    p.pIPIEnt = r(10800);
    p.qtdeDiasVenc = 30;
    p.cargaBalanca = QStringLiteral("S");
    p.valorCompra = r(101230);
    p.pDescontoComp = r(10900);
    p.pImpCompra = r(11000);
    p.pImpVenda = r(11100);
    p.pFrete = r(11200);
    p.pSeguro = r(11300);
    p.pOutrDesp = r(11400);
    p.valorAquisicao = r(111110);
    p.Comissao = r(11500);
    p.pCusto = r(11600);
    p.ValorCusto = r(22220);
    p.pLucro = r(333330);
    p.valVenda = r(123450);
    p.controleNumSerie = false;
    p.automatico = QStringLiteral("S");
}

} // namespace

class ProdutosWriterTest : public ProdutosTeste::Fixture
{
protected:
    void SetUp() override
    {
        ProdutosTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ContarChamadasGetId();
        Exec(QStringLiteral("SET @chamadasGetId = 0"));
    }

    // The products' key function (the one getId calls too) as the schema has it, counting its calls
    // in the session: the real function's body runs inside the counting block.
    void ContarChamadasGetId()
    {
        static bool contando = false;
        if (contando) {
            return;
        }
        const QString corpo = Texto(QStringLiteral("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE "
                                                   "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'getId_produtos'"));
        ASSERT_TRUE(corpo.startsWith(QStringLiteral("BEGIN"))) << corpo.toStdString();
        Exec(QStringLiteral("DROP FUNCTION getId_produtos"));
        Exec(QStringLiteral("CREATE FUNCTION getId_produtos(_quantos INT, _servidor VARCHAR(500), _servidores "
                            "VARCHAR(500)) RETURNS BIGINT(20) READS SQL DATA\n"
                            "BEGIN\n  SET @chamadasGetId = COALESCE(@chamadasGetId, 0) + 1;\n") +
             corpo + QStringLiteral(";\nEND"));
        contando = true;
    }

    int ChamadasGetId() { return Texto(QStringLiteral("SELECT @chamadasGetId")).toInt(); }
    QString Coluna(const QString &coluna, qint64 id)
    {
        return Texto(QStringLiteral("SELECT %1 FROM produtos WHERE idProduto = %2").arg(coluna).arg(id));
    }
};

TEST_F(ProdutosWriterTest, SelectByIdOfAMissingKeyLeavesTheRecord)
{
    TProdutosBlo w(conexao.get());
    w.Registro()->nome = QStringLiteral("ANTES");
    EXPECT_EQ(nullptr, w.SelectById(0));
    EXPECT_EQ(nullptr, w.SelectById(999));
    EXPECT_EQ(QStringLiteral("ANTES"), w.Registro()->nome);

    try {
        w.SelectById(-1);
        FAIL() << "a negative key was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("A ID do produto deve ser maior ou igual a zero."), e.message());
    }
}

TEST_F(ProdutosWriterTest, InsertTakesItsKeyFromGetId)
{
    // A key taken is never handed out again: the insert gets a later one.
    const qint64 tomado = Texto(QStringLiteral("SELECT getId('produtos')")).toLongLong();
    Exec(QStringLiteral("SET @chamadasGetId = 0"));
    TProdutosBlo w(conexao.get());
    w.Registro()->idgrupoProduto = 1;
    w.Registro()->nome = QStringLiteral("RACAO");
    w.Gravar(false);
    const qint64 proximo = w.Registro()->ID;
    EXPECT_GT(proximo, tomado);
    EXPECT_EQ(1, ChamadasGetId());
    EXPECT_EQ(QStringLiteral("RACAO"), Coluna(QStringLiteral("nome"), proximo));
    // The new product has its stock row, from the schema's trigger.
    EXPECT_EQ(QStringLiteral("1"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM produtos_estoque WHERE idProduto = %1").arg(proximo)));
}

TEST_F(ProdutosWriterTest, ForcedInsertKeepsItsKeyButConsumesOne)
{
    TProdutosBlo w(conexao.get());
    w.Registro()->ID = 123;
    w.Registro()->idgrupoProduto = 1;
    w.Registro()->nome = QStringLiteral("RACAO");
    w.Gravar(true);
    EXPECT_EQ(123, w.Registro()->ID);
    EXPECT_EQ(1, ChamadasGetId());
    EXPECT_EQ(QStringLiteral("RACAO"), Coluna(QStringLiteral("nome"), 123));

    // Without the flag a record with a key updates its row, and takes no key.
    w.Registro()->nome = QStringLiteral("RACAO GATO");
    w.Gravar(false);
    EXPECT_EQ(123, w.Registro()->ID);
    EXPECT_EQ(1, ChamadasGetId());
    EXPECT_EQ(QStringLiteral("RACAO GATO"), Coluna(QStringLiteral("nome"), 123));
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM produtos")));
}

TEST_F(ProdutosWriterTest, KeysPast32BitsAreWrittenAndReadWhole)
{
    const qint64 grande = 3000000123LL;
    {
        TProdutosBlo w(conexao.get());
        w.Registro()->ID = grande;
        w.Registro()->idgrupoProduto = 1;
        w.Registro()->nome = QStringLiteral("GRANDE");
        w.Gravar(true);
    }
    EXPECT_EQ(QString::number(grande), Texto(QStringLiteral("SELECT idProduto FROM produtos WHERE nome = 'GRANDE'")));

    TProdutosBlo w(conexao.get());
    const std::shared_ptr<TProdutoDto> lido = w.SelectById(grande);
    ASSERT_NE(nullptr, lido);
    EXPECT_EQ(grande, lido->ID);
    EXPECT_EQ(QStringLiteral("GRANDE"), lido->nome);
    lido->nome = QStringLiteral("MAIOR");
    w.Gravar(false);
    EXPECT_EQ(QStringLiteral("MAIOR"), Coluna(QStringLiteral("nome"), grande));
}

TEST_F(ProdutosWriterTest, EveryColumnIsWrittenAndReadBack)
{
    TProdutosBlo w(conexao.get());
    Exemplo(*w.Registro());
    w.Registro()->ID = 200;
    w.Gravar(true);
    EXPECT_EQ(QStringLiteral("N|2024-02-29|12.345|1.2345|RAÇÃO D'ÁGUA|Ração seca\npara cães"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', controleNumSerie, dtCadastro, valVenda, EstoqueMin, nome, "
                                   "descricao) FROM produtos WHERE idProduto = 200")));

    // Columns the writer leaves alone keep what they hold.
    Exec(QStringLiteral("UPDATE produtos SET tipoProd = 6, comb_cProdANP = '123456789', codCfop = '5102' WHERE "
                        "idProduto = 200"));
    TProdutosBlo outro(conexao.get());
    outro.Registro()->nome = QStringLiteral("OUTRO");
    const std::shared_ptr<TProdutoDto> lido = outro.SelectById(200);
    ASSERT_EQ(outro.Registro(), lido);
    EXPECT_EQ(Valores(*w.Registro()), Valores(*lido));
    // Read values the writer does not hold are left empty.
    EXPECT_TRUE(lido->CodigoANP.isEmpty());
    EXPECT_TRUE(lido->ListaPrecos.IsEmpty());

    lido->valVenda = Currency(15);
    outro.Gravar(false);
    EXPECT_EQ(QStringLiteral("6 123456789 5102 15.000"),
              Texto(QStringLiteral("SELECT CONCAT_WS(' ', tipoProd, comb_cProdANP, codCfop, valVenda) FROM produtos "
                                   "WHERE idProduto = 200")));
}

TEST_F(ProdutosWriterTest, EveryColumnGetsTheRecordsValueNotTheDefault)
{
    TProdutosBlo w(conexao.get());
    w.Registro()->idgrupoProduto = 1;
    w.Registro()->nome = QString(50, QLatin1Char('n'));
    w.Gravar(false);
    const qint64 id = w.Registro()->ID;
    // The name as long as the column holds is kept whole.
    EXPECT_EQ(QString(50, QLatin1Char('n')), Coluna(QStringLiteral("nome"), id));
    // Dates never set are the zero date; empty texts stay empty, unset numbers 0.
    EXPECT_EQ(QStringLiteral("1899-12-30 1899-12-30"),
              Coluna(QStringLiteral("CONCAT_WS(' ', dtCadastro, dtAtualizacao)"), id));
    EXPECT_EQ(QStringLiteral("[][][][]0 0.000 S"),
              Coluna(QStringLiteral("CONCAT('[', status, '][', un, '][', IAT, '][', cargaBalanca, ']', "
                                    "qtdeDiasVenc, ' ', valVenda, ' ', controleNumSerie)"),
                     id));

    TProdutosBlo leitor(conexao.get());
    const std::shared_ptr<TProdutoDto> lido = leitor.SelectById(id);
    ASSERT_NE(nullptr, lido);
    EXPECT_EQ(Datas::ZeroDate(), lido->dtCadastro);
    EXPECT_TRUE(lido->controleNumSerie);
}

TEST_F(ProdutosWriterTest, ANameLongerThanTheColumnIsRefusedBeforeAnythingIsWritten)
{
    const QString longo = QStringLiteral("RACAO SUPER PREMIUM PARA CAES ADULTOS DE RACAS GRANDES 15KG");
    ASSERT_GT(longo.size(), 50);
    const QString antes = Texto(QStringLiteral("SELECT COUNT(*) FROM produtos"));
    TProdutosBlo w(conexao.get());
    w.Registro()->idgrupoProduto = 1;
    w.Registro()->nome = longo;
    try {
        w.Gravar(true);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TProdutosBlo.Gravar: Erro ao Gravar Produtos.\rO nome do produto \"%1\" tem %2 "
                                 "caracteres; o cadastro guarda até 50.")
                      .arg(longo)
                      .arg(longo.size()),
                  e.message());
    }
    EXPECT_EQ(0, w.Registro()->ID);
    EXPECT_EQ(antes, Texto(QStringLiteral("SELECT COUNT(*) FROM produtos")));
}

TEST_F(ProdutosWriterTest, AFailureLeavesNoKeySoTheNextWriteInserts)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (300, 1, 'EXISTE')"));
    const QString prefixo = QStringLiteral("TProdutosBlo.Gravar: Erro ao Gravar Produtos.\r");
    struct Case
    {
        const char *caso;
        qint64 id;
        qint32 grupo;
        bool forcar;
        const char *trecho; // of the database's message
    };
    const Case cases[] = {
        {"update refused by the group's foreign key", 300, 99, false, "foreign key"},
        {"update of a key no row has", 456, 1, false, "Produto 456 não encontrado."},
        {"insert of a key that exists", 300, 1, true, "Duplicate entry"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        TProdutosBlo w(conexao.get());
        w.Registro()->ID = c.id;
        w.Registro()->idgrupoProduto = c.grupo;
        w.Registro()->nome = QStringLiteral("NOVO");
        try {
            w.Gravar(c.forcar);
            FAIL() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(prefixo)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.what();
        }
        EXPECT_EQ(0, w.Registro()->ID);
        EXPECT_EQ(QStringLiteral("EXISTE 1"), Coluna(QStringLiteral("CONCAT_WS(' ', nome, idgrupoProduto)"), 300));

        // With no key left, the next write inserts a new row.
        w.Registro()->idgrupoProduto = 1;
        w.Gravar(false);
        EXPECT_GT(w.Registro()->ID, 0);
        EXPECT_NE(300, w.Registro()->ID);
        EXPECT_EQ(QStringLiteral("NOVO"), Coluna(QStringLiteral("nome"), w.Registro()->ID));
    }
}

TEST_F(ProdutosWriterTest, TheRecordOutlivesTheWriter)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (400, 1, 'FICA')"));
    std::shared_ptr<TProdutoDto> lido;
    std::shared_ptr<TProdutoDto> vazio;
    {
        TProdutosBlo w(conexao.get());
        lido = w.SelectById(400);
        TProdutosBlo semAchado(conexao.get());
        EXPECT_EQ(nullptr, semAchado.SelectById(401));
        vazio = semAchado.Registro();
    }
    ASSERT_NE(nullptr, lido);
    EXPECT_EQ(QStringLiteral("FICA"), lido->nome);
    EXPECT_EQ(conexao.get(), lido->Conector());
    EXPECT_TRUE(vazio->nome.isEmpty());

    // Clear empties the record it shares.
    TProdutosBlo w(conexao.get());
    const std::shared_ptr<TProdutoDto> r = w.SelectById(400);
    w.Clear();
    EXPECT_TRUE(r->nome.isEmpty());
    EXPECT_EQ(0, r->ID);
}

} // namespace Teste_uBloProdutos
