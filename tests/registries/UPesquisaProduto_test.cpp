// The price query's arithmetic and the search pattern, without a window: the figures of a sale
// under a plan, the instalments counted from the plan's intervals, the conversions between a
// value and its percentage, the limits' conditions and the pattern's open-empty rule; on the
// real server, the search through the texts' suffixes returning exactly the rows of the plain
// statement.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "registries/UPesquisaProduto.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UPesquisaProduto {

namespace {

Currency C(const char *texto)
{
    return Currency::fromSql(QString::fromLatin1(texto));
}

TEST(PesquisaProdutoTest, FiguresOfASaleUnderAPlan)
{
    struct Case
    {
        const char *nome;
        const char *preco, *qtde, *entrada, *pDesc, *pAcresc;
        bool entradaMenor;
        const char *entradaMin;
        const char *intervalo;
        bool calculado;
        const char *T, *D, *A, *G, *E, *P;
        int parcelas;
    };
    const Case cases[] = {
        {"three instalments, 10 % off, minimum 20 %", "10", "2", "0", "10", "0", false, "20", "30\\60\\90", true, "20",
         "2", "0", "18", "3.6", "4.8", 3},
        {"a larger typed down payment becomes the minimum", "10", "2", "10", "10", "0", false, "20", "30\\60\\90", true,
         "20", "2", "0", "18", "3.6", "4.8", 3},
        {"an authorised lower down payment stays", "10", "2", "2", "0", "0", true, "20", "30", true, "20", "0", "0",
         "20", "2", "18", 1},
        {"surcharge rounded to two decimals, ties to even", "0.5", "1", "0", "0", "1", false, "0", "30", true, "0.5",
         "0", "0", "0.5", "0", "0.5", 1},
        {"surcharge 0.015 goes to the even 0.02", "1.5", "1", "0", "0", "1", false, "0", "30", true, "1.5", "0", "0.02",
         "1.52", "0", "1.52", 1},
        {"an empty interval: no instalments", "10", "1", "0", "0", "0", false, "0", "", true, "10", "0", "0", "10", "0",
         "0", 0},
        {"a doubled backslash counts once", "9", "1", "0", "0", "0", false, "0", "30\\\\60", true, "9", "0", "0", "9",
         "0", "4.5", 2},
        {"a zero total changes nothing", "0", "3", "0", "10", "0", false, "20", "30", false, "0", "0", "0", "0", "0",
         "0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TDadosCalculo d;
        d.Preco = C(c.preco);
        d.Qtde = C(c.qtde);
        d.Entrada = C(c.entrada);
        d.PDesconto = C(c.pDesc);
        d.PAcrescimo = C(c.pAcresc);
        d.EntradaMenor = c.entradaMenor;
        TPlanoPesquisa p;
        p.Lido = true;
        p.EntradaMin = C(c.entradaMin);
        p.Intervalo = QString::fromLatin1(c.intervalo);
        const TFigurasPesquisa f = CalcularFiguras(d, p);
        EXPECT_EQ(c.calculado, f.Calculado);
        EXPECT_EQ(C(c.T), f.T);
        EXPECT_EQ(C(c.D), f.D);
        EXPECT_EQ(C(c.A), f.A);
        EXPECT_EQ(C(c.G), f.G);
        EXPECT_EQ(C(c.E), f.E);
        EXPECT_EQ(C(c.P), f.P);
        EXPECT_EQ(c.parcelas, f.Parcelas);
    }
}

TEST(PesquisaProdutoTest, TheExampleAsTheFieldsShowIt)
{
    TDadosCalculo d;
    d.Preco = 10;
    d.Qtde = 2;
    d.PDesconto = 10;
    TPlanoPesquisa p;
    p.Lido = true;
    p.EntradaMin = 20;
    p.Intervalo = QStringLiteral("30\\60\\90");
    const TFigurasPesquisa f = CalcularFiguras(d, p);
    EXPECT_EQ(QStringLiteral("20,00"), TextoMoeda(f.T));
    EXPECT_EQ(QStringLiteral("2,00"), TextoMoeda(f.D));
    EXPECT_EQ(QStringLiteral("18,00"), TextoMoeda(f.G));
    EXPECT_EQ(QStringLiteral("3,60"), TextoMoeda(f.E));
    EXPECT_EQ(QStringLiteral("4,80"), TextoMoeda(f.P));
    EXPECT_EQ(QStringLiteral("20"), TextoGeral(ArredondarPar(f.E / f.G * Currency(100), 3)));
    EXPECT_EQ(QStringLiteral("1234,50"), TextoMoeda(C("1234.5")));
    EXPECT_EQ(QStringLiteral("0,12"), TextoMoeda(C("0.125")));
    EXPECT_EQ(QStringLiteral("0,14"), TextoMoeda(C("0.135")));
}

TEST(PesquisaProdutoTest, ValueAndPercentageConversions)
{
    struct Case
    {
        const char *texto;
        const char *base;
        bool paraPercentual;
        bool ok;
        const char *esperado;
    };
    const Case cases[] = {
        {"2", "20", true, true, "10"},     {"10", "20", false, true, "2"},      {"1", "3", true, true, "33,33"},
        {"33,333", "3", false, true, "1"}, {"12,5", "18", false, true, "2,25"}, {"abc", "20", true, false, "antes"},
        {"", "20", false, false, "antes"}, {"5", "0", true, false, "antes"},    {"1.5", "20", true, false, "antes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        QString saida = QStringLiteral("antes");
        const QString texto = QString::fromUtf8(c.texto);
        const bool ok = c.paraPercentual ? ValorParaPercentual(texto, C(c.base), saida)
                                         : PercentualParaValor(texto, C(c.base), saida);
        EXPECT_EQ(c.ok, ok);
        EXPECT_EQ(QString::fromUtf8(c.esperado), saida);
    }
}

TEST(PesquisaProdutoTest, LimitsAndTheirPrompts)
{
    TPlanoPesquisa p;
    p.Lido = true;
    p.DescontoMax = 10;
    p.AcrescimoMax = C("5.5");
    p.EntradaMin = 20;
    EXPECT_FALSE(DescontoExcede(10, p));
    EXPECT_TRUE(DescontoExcede(C("10.01"), p));
    EXPECT_TRUE(AcrescimoExcede(6, p));
    EXPECT_FALSE(AcrescimoExcede(C("5.5"), p));
    // 3.59 of 18 is 19.94 %: one hundredth above it is still below 20; 3.5982 is 19.99 %.
    EXPECT_TRUE(EntradaAbaixo(C("3.59"), 18, p));
    EXPECT_FALSE(EntradaAbaixo(C("3.5982"), 18, p));
    EXPECT_FALSE(EntradaAbaixo(C("3.6"), 18, p));
    EXPECT_FALSE(EntradaAbaixo(0, 0, p));
    EXPECT_EQ(QStringLiteral("O desconto máximo é de 10%. Desbloquear Desconto?"), TextoLimiteDesconto(p));
    EXPECT_EQ(QStringLiteral("O acréscimo máximo é de 5,5%. Desbloquear Acréscimo?"), TextoLimiteAcrescimo(p));
    EXPECT_EQ(QStringLiteral("A Entrada Mínima é de 20%. Desbloquear Entrada?"), TextoLimiteEntrada(p));
    p.Lido = false; // no plan: nothing is ever above or below it
    EXPECT_FALSE(DescontoExcede(50, p));
}

TEST(PesquisaProdutoTest, PatternAndOpenEmptyRule)
{
    struct Case
    {
        const char *texto;
        bool emBranco;
        bool pesquisar;
        const char *padrao;
    };
    const Case cases[] = {
        {"", false, true, "%%"},           {"", true, false, "%%"},         {"r", true, false, "%%"},
        {"ra", true, true, "%ra%"},        {"r", false, true, "%r%"},       {"ração  cão", false, true, "%ração%%cão%"},
        {"50%_x", false, true, "%50%_x%"}, {"o'\"", false, true, "%o'\"%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        const TPadraoPesquisa p = PadraoPesquisa(QString::fromUtf8(c.texto), c.emBranco);
        EXPECT_EQ(c.pesquisar, p.Pesquisar);
        EXPECT_EQ(QString::fromUtf8(c.padrao), p.Padrao);
    }
    EXPECT_EQ(QStringLiteral("frmPrincipal_7_Pesquisa_de_Produtos"),
              NomeConsultaPesquisa(QStringLiteral("frmPrincipal"), QStringLiteral("7"),
                                   QStringLiteral("Pesquisa de Produtos")));
    EXPECT_EQ(QStringLiteral("x_1_Acao_Ultima"),
              NomeConsultaPesquisa(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("Ação Última")));
}

// The shop's whole schema, built once for the suite; each test's rows are rolled back.
class PesquisaProdutoBaseTest : public SchemaFixture
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_pesq"); }
    QString schema() const override { return Schema(); }

    static void TearDownTestSuite()
    {
        if (TestDb::Available() && criada) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
            criada = false;
        }
    }

    void prepare() override
    {
        if (!criada) {
            ASSERT_EQ(QString(), CriarBaseCompleta(Schema()));
            criada = true;
        }
    }

    // The keys of the statement's first `limite` rows for `texto`, in its order.
    QStringList Ids(const QString &texto, int limite, const TCandidatosPesquisa *candidatos)
    {
        QStringList nomes;
        const QString sql = SQLNamedToPositional(
            (MontarSQLPesquisaProduto(candidatos) << QStringLiteral("LIMIT %1").arg(limite)).join(QLatin1Char('\n')),
            &nomes);
        const TPadraoPesquisa p = PadraoPesquisa(texto, false);
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QString &n : nomes) {
            q.addBindValue(n.compare(QLatin1String("padrao"), Qt::CaseInsensitive) == 0 ? QVariant(p.Padrao)
                                                                                        : QVariant(1));
        }
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList ids;
        while (q.next()) {
            ids << q.value(QStringLiteral("idProduto")).toString();
        }
        return ids;
    }

    static inline bool criada = false;
};

// Each text's first page through the suffixes is the plain statement's, before and after the
// products change: the candidates' path is taken wherever the typed words allow it.
TEST_F(PesquisaProdutoBaseTest, SuffixesGiveThePlainStatementsRows)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                        "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'S', '09')"));
    Exec(QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'PURINA'), (2, 'PEDIGREE'), "
                        "(3, 'WHISKAS')"));
    Exec(QStringLiteral(
        "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, descricao, referencia, un, "
        "codBarras, localizacao, valVenda) VALUES "
        "(1, 2, 1, 'A', 'RAÇÃO GATO ADULTO', 'sabor frango', 'REF-0001', 'KG', '7891000100103', 'P12', 12.5),"
        "(2, 2, 2, 'A', 'RACAO CAO FILHOTE', NULL, 'REF-0002', 'KG', '7891000200200', 'P13', 80),"
        "(3, 3, 3, 'A', 'COLEIRA ANTIPULGAS', 'para cães tam. \"G\"', NULL, 'UN', NULL, NULL, 25),"
        "(4, 4, NULL, 'A', 'SHAMPOO NEUTRO', NULL, 'X', 'FR', '12', 'A1', 33.333),"
        "(5, NULL, NULL, 'A', 'ARRANHADOR GATOS', NULL, NULL, 'UN', NULL, NULL, 140),"
        "(6, NULL, NULL, 'A', 'BRINQUEDO PARAGATO', 'bola', NULL, 'UN', NULL, NULL, 9),"
        "(7, 2, 1, 'I', 'RACAO GATO INATIVA', NULL, NULL, 'KG', NULL, NULL, 50),"
        "(8, NULL, NULL, 'A', 'PETISCO SABOR', 'bifinho', NULL, 'UN', NULL, NULL, 4),"
        "(9, NULL, NULL, 'A', 'PETISCO SABOR', 'bifinho', NULL, 'UN', NULL, NULL, 4),"
        "(10, NULL, NULL, 'A', 'PETISCO SABOR', 'bifinho', NULL, 'UN', NULL, NULL, 4),"
        "(11, NULL, NULL, 'A', 'PETISCO SABOR', 'bifinho', NULL, 'UN', NULL, NULL, 4),"
        "(12, NULL, NULL, 'A', 'AREIA SABOR LAVANDA', 'bifinho', NULL, 'UN', NULL, NULL, 4)"));
    Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = 7.5 WHERE idProduto = 4"));
    Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = 1234 WHERE idProduto = 6"));

    struct Case
    {
        const char *texto;
        int limite;
        bool varrer; // the statement reads the products themselves
    };
    const Case cases[] = {
        {"GATO", 100, false},        {"ATO", 100, false},        {"RACAO CAO", 100, false},     {"ÇÃO", 100, false},
        {"gato adulto", 100, false}, {"1000200", 100, false},    {"7891000100103", 100, false}, {"PURINA", 100, false},
        {"HIGIE", 100, false},       {"ACESSORIOS", 100, false}, {"33.3", 100, false},          {"7.5", 100, false},
        {"12.50", 100, false},       {"234", 100, false},        {"PETISCO", 3, false},         {"SABOR", 2, false},
        {"bifinho", 4, false},       {"FRANGO", 100, false},     {"\"G\"", 100, false},         {"cães", 100, false},
        {"XYZ", 100, false},         {"AT", 100, true},          {"G_TO", 100, true},           {"", 100, true},
        {"REF-000", 100, false},
    };
    const auto conferir = [&](const char *momento) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(momento) + ": " + c.texto);
            const QString texto = QString::fromUtf8(c.texto);
            const TCandidatosPesquisa candidatos = CandidatosPesquisaProduto(*conexao, texto, false, c.limite);
            EXPECT_EQ(c.varrer, candidatos.Varrer);
            EXPECT_EQ(Ids(texto, c.limite, nullptr), Ids(texto, c.limite, &candidatos));
        }
    };
    conferir("stored");
    // The plain side finds a word inside a token too, in the order of the names.
    EXPECT_EQ(QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1")}),
              Ids(QStringLiteral("GATO"), 100, nullptr));
    EXPECT_EQ(QStringList({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")}),
              Ids(QStringLiteral("PETISCO"), 3, nullptr));
    Exec(QStringLiteral("UPDATE produtos SET nome = 'BRINQUEDO BOLA', descricao = 'gatinho' WHERE idProduto = 6"));
    Exec(QStringLiteral("UPDATE produtos SET status = 'A', codBarras = '7891000200777' WHERE idProduto = 7"));
    Exec(QStringLiteral("UPDATE produtos SET nome = 'ZZ PETISCO' WHERE idProduto = 8"));
    Exec(QStringLiteral("DELETE FROM produtos WHERE idProduto = 2"));
    Exec(QStringLiteral("UPDATE marcas SET descricao = 'GOLDEN' WHERE idMarca = 1"));
    conferir("changed");
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM produtos_sufixos WHERE idProduto = 2")) && q.next());
    EXPECT_EQ(0, q.value(0).toInt());
}

// Several words, each common, walked together along the name order: the first page is the plain
// statement's (the words in their order inside one column), whatever the run of other products
// between the ones that hold them all, a word that is too common to lead left to the others.
TEST_F(PesquisaProdutoBaseTest, SeveralWordsGiveThePlainStatementsRows)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral(
        "INSERT INTO produtos (idProduto, status, nome, descricao, referencia, un) "
        "SELECT seq, 'A', CONCAT('SHAMPOO CAO ', seq), NULL, NULL, 'UN' FROM seq_1_to_10 UNION ALL "
        "SELECT 10 + seq, 'A', CONCAT('AREIA ROEDOR ', seq), NULL, NULL, 'UN' FROM seq_1_to_6 UNION ALL "
        "SELECT 16 + seq, IF(seq = 3, 'I', 'A'), CONCAT('SHAMPOO ROEDOR ', seq), NULL, NULL, 'UN' FROM seq_1_to_5 "
        "UNION ALL SELECT 100 + seq, 'A', CONCAT('COLEIRA ', seq), NULL, CONCAT('PULGAS', seq), 'UN' "
        "FROM seq_1_to_45"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, status, nome, descricao, un) VALUES "
                        "(22, 'A', 'SHAMPOO NEUTRO GATO', NULL, 'FR'), (23, 'A', 'SHAMPOO GATO NEUTRO', NULL, 'FR'),"
                        "(24, 'A', 'GATO SHAMPOO', NULL, 'FR'), (25, 'A', 'RAÇÃO GATO ADULTO', NULL, 'KG'),"
                        "(26, 'A', 'RACAO gato filhote', NULL, 'KG'), (27, 'A', 'Ração Cão', NULL, 'KG'),"
                        "(28, 'A', 'SHAMPOO SECO', 'para roedor', 'FR'), (29, 'A', 'ANTIPULGAS GATO', NULL, 'UN'),"
                        "(30, 'A', 'SHAMPOOS ROEDORES', NULL, 'FR')"));

    struct Case
    {
        const char *texto;
        int limite;
        bool varrer;
    };
    const Case cases[] = {
        {"SHAMPOO ROEDOR", 2, false},   {"SHAMPOO ROEDOR", 3, false},
        {"SHAMPOO ROEDOR", 100, false}, {"shampoo roedor", 1, false},
        {"ROEDOR SHAMPOO", 2, false},   {"GATO SHAMPOO", 1, false},
        {"SHAMPOO GATO", 1, false},     {"SHAMPOO NEUTRO GATO", 100, false},
        {"AMPO ATO", 2, false},         {"ração gato", 100, false},
        {"racao cao", 100, false},      {"PULGAS GATO", 100, false},
        {"PULGAS", 100, true},          {"SHAMPOO XYZW", 100, false},
        {"SH ROEDOR", 2, false},        {"S_AMPOO ROEDOR", 2, false},
        {"SHAMPOO", 3, false},          {"ROEDOR ROEDOR", 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        const TCandidatosPesquisa candidatos = CandidatosPesquisaProduto(*conexao, texto, false, c.limite);
        EXPECT_EQ(c.varrer, candidatos.Varrer);
        EXPECT_EQ(Ids(texto, c.limite, nullptr), Ids(texto, c.limite, &candidatos));
    }
    // The plain side: the words in their order inside one column, inactive products left out.
    EXPECT_EQ(QStringList({QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("21"),
                           QStringLiteral("30")}),
              Ids(QStringLiteral("SHAMPOO ROEDOR"), 100, nullptr));
    EXPECT_EQ(QStringList({QStringLiteral("24")}), Ids(QStringLiteral("GATO SHAMPOO"), 100, nullptr));
    EXPECT_EQ(QStringList(), Ids(QStringLiteral("ROEDOR SHAMPOO"), 100, nullptr));
    EXPECT_EQ(QStringList({QStringLiteral("27"), QStringLiteral("25"), QStringLiteral("26")}),
              Ids(QStringLiteral("ração"), 100, nullptr));
}

// The index rows the candidates of a search read: the sum of the session's handler reads.
qint64 PesquisaProduto_Leituras(TConexao &conexao)
{
    QSqlQuery q(conexao.Db());
    EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'")))
        << q.lastError().text().toStdString();
    qint64 soma = 0;
    while (q.next()) {
        soma += q.value(1).toLongLong();
    }
    return soma;
}

// Two common words whose products meet late in the name order: the work of finding the first page
// does not grow with the products that hold only one of them.
TEST_F(PesquisaProdutoBaseTest, TwoCommonWordsReadNoMoreForALargerCatalogue)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, status, nome, un) "
                        "SELECT 1000000 + seq, 'A', CONCAT('SHAMPOO ROEDOR ', seq), 'FR' FROM seq_1_to_20"));
    const auto lotes = [&](int de, int ate) {
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, status, nome, un) "
                            "SELECT seq, 'A', CONCAT('SHAMPOO CAO ', seq), 'FR' FROM seq_%1_to_%2 UNION ALL "
                            "SELECT 100000 + seq, 'A', CONCAT('AREIA ROEDOR ', seq), 'UN' FROM seq_%1_to_%2")
                 .arg(de)
                 .arg(ate));
    };
    const QString texto = QStringLiteral("SHAMPOO ROEDOR");
    const auto leituras = [&]() {
        const qint64 antes = PesquisaProduto_Leituras(*conexao);
        const TCandidatosPesquisa candidatos = CandidatosPesquisaProduto(*conexao, texto, false, 10);
        const qint64 lidas = PesquisaProduto_Leituras(*conexao) - antes;
        EXPECT_FALSE(candidatos.Varrer);
        EXPECT_EQ(Ids(texto, 10, nullptr), Ids(texto, 10, &candidatos));
        return lidas;
    };
    lotes(1, 200);
    const qint64 pequeno = leituras();
    lotes(201, 3000);
    const qint64 grande = leituras();
    EXPECT_LT(grande, 2 * pequeno) << "reads with 400 other products: " << pequeno << ", with 6000: " << grande;
}

} // namespace

} // namespace Teste_UPesquisaProduto
