// The lookup statements and their stock figures over movements the triggers really moved, the
// two stock checks, and the lookup object's choices, tiers and kit expansion through scripted
// dialogs. No widget is created here.
#include "EstoqueTeste.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <iterator>
#include <string>

namespace Teste_uEstoque {

using namespace EstoqueTeste;

namespace {

// Selects which of the three lookup statements a case builds. Several traces print the value as a
// number: 0 for Saida, 1 for SaidaNFe and 2 for Entrada.
enum Forma { Saida, SaidaNFe, Entrada };

// Entrada breaks out of the switch to the return below it, so the function ends in a return on
// every path. An enumerator added without a case of its own would quietly build the entry
// statement.
TSqlProduto Montar(Forma forma, const TSqlProdutoFiltro &f)
{
    switch (forma) {
    case Saida:
        return MontarSqlSaida(f);
    case SaidaNFe:
        return MontarSqlSaidaNFe(f);
    case Entrada:
        break;
    }
    return MontarSqlEntrada(f);
}

// Returns the figure of the first row with that key. A product the statement does not list gives
// "ausente", which keeps "not listed" apart from a listed product whose stock is "0".
QString Valor(const QList<QPair<qint64, QString>> &linhas, qint64 produto)
{
    for (const auto &l : linhas) {
        if (l.first == produto) {
            return l.second;
        }
    }
    return QStringLiteral("ausente");
}

// Keeps the keys in the order of the rows, so a comparison with the result checks the statement's
// ordering and its duplicates as well as which products it finds.
QList<qint64> Chaves(const QList<QPair<qint64, QString>> &linhas)
{
    QList<qint64> r;
    for (const auto &l : linhas) {
        r << l.first;
    }
    return r;
}

} // namespace

class EstoqueSqlTest : public Base
{
};

// Runs the statements over the fixture's movements and compares one product's figure per case. An
// expectation of "ausente" checks the row filters instead of the arithmetic.
TEST_F(EstoqueSqlTest, StockFiguresOverRealMovements)
{
    struct Case
    {
        const char *descricao;
        Forma forma;
        qint64 idOperacao;
        bool multiplos;
        // Location given to the filter in every case. With multiplos off the expected figure is
        // still the product's total: 101 at location 1 reads 11, and 7 once multiplos is on.
        qint32 local;
        qint64 produto;
        const char *estoque; // "ausente": not listed
    };
    // The figures of 101 follow from its balance of 11, split as 7 and 4 over two locations. Open
    // sale 500 holds 2, giving 11 - 2 = 9, or 7 - 2 = 5 at location 1. Finished sale 501 gives 3
    // back, so 14. Document 8 takes 1 out in the note exit, giving 10 or 6, and also uses up 4 of
    // component 104, whose 18 becomes 14.
    const Case cases[] = {
        {"effective entry and exit, cancelled movement, cancelled item, CFOP not moving stock", Saida, -1, false, 1,
         101, "11"},
        {"same rows, per location", Saida, -1, true, 1, 101, "7"},
        {"second location", Saida, -1, true, 2, 101, "4"},
        {"item cancelled after it counted, consumed component", Entrada, -1, false, 1, 104, "18"},
        {"component consumed at its location", Entrada, -1, true, 1, 104, "18"},
        {"open sale reserves its items", Saida, 500, false, 1, 101, "9"},
        {"open sale, per location", Saida, 500, true, 1, 101, "5"},
        {"finished sale gives its items back", Saida, 501, false, 1, 101, "14"},
        {"a service is not reserved by the sale", Saida, 500, false, 1, 112, "0"},
        {"note exit takes its own live items out", SaidaNFe, 8, false, 1, 101, "10"},
        {"note exit, per location", SaidaNFe, 8, true, 1, 101, "6"},
        {"note exit takes the components it consumes out", SaidaNFe, 8, false, 1, 104, "14"},
        {"note exit components, per location", SaidaNFe, 8, true, 1, 104, "14"},
        {"no document", SaidaNFe, -1, false, 1, 101, "11"},
        {"the entry ignores the document", Entrada, 500, false, 1, 101, "11"},
        {"own production without CALCULAR_PRODUCAO_PROPRIA", Saida, -1, true, 1, 103, "0"},
        {"kit without CALCULAR_PRODUCAO_PROPRIA", Saida, -1, true, 1, 102, "0"},
        {"bought product keeps its balance", Entrada, -1, true, 1, 120, "5"},
        {"negative stock", Entrada, -1, true, 1, 125, "-1"},
        {"raw material in the entry", Entrada, -1, false, 1, 105, "0"},
        {"raw material not in the sale exit", Saida, -1, false, 1, 105, "ausente"},
        {"raw material not in the note exit", SaidaNFe, -1, false, 1, 105, "ausente"},
        {"fractional group hidden", Saida, -1, false, 1, 113, "ausente"},
        {"inactive product", Entrada, -1, false, 1, 114, "ausente"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        TSqlProdutoFiltro f;
        f.IdEstoque = c.local;
        f.IdOperacao = c.idOperacao;
        f.MultiplosEstoques = c.multiplos;
        // The left side is a std::string, so the comparison is between texts and not between
        // pointers. The text must match exactly, "-1" and "ausente" included.
        EXPECT_EQ(Valor(Rodar(Montar(c.forma, f)), c.produto).toStdString(), c.estoque);
    }
}

// Checks the balances listed in Saldos three ways: the total, location 1 and location 2. The two
// locations must also add up to the total, as 7 + 4 = 11 for product 101, so a product added to
// Saldos must have all its stock in these two locations.
TEST_F(EstoqueSqlTest, PerLocationFigureAgreesWithTheProductTotal)
{
    TSqlProdutoFiltro total;
    total.IdEstoque = 1;
    const auto totais = Rodar(MontarSqlEntrada(total));
    // Starts as a copy of the first filter, so the later statements differ from the total in the
    // per-location flag and, for the third, in the location.
    TSqlProdutoFiltro local = total;
    local.MultiplosEstoques = true;
    const auto local1 = Rodar(MontarSqlEntrada(local));
    local.IdEstoque = 2;
    const auto local2 = Rodar(MontarSqlEntrada(local));
    for (const Saldo &s : Saldos) {
        SCOPED_TRACE(s.produto);
        EXPECT_EQ(Valor(totais, s.produto).toStdString(), s.total);
        EXPECT_EQ(Valor(local1, s.produto).toStdString(), s.local1);
        EXPECT_EQ(Valor(local2, s.produto).toStdString(), s.local2);
        // Adds the figures as Currency, a decimal type, because the statement's results arrive
        // here as text.
        EXPECT_EQ(Currency::fromSql(Valor(local1, s.produto)) + Currency::fromSql(Valor(local2, s.produto)),
                  Currency::fromSql(Valor(totais, s.produto)));
    }
}

// Checks both how a code is interpreted and that it reaches the server as a parameter. The
// expected keys are in row order, so the case of "0042" also fixes the order 42, 107, 108.
TEST_F(EstoqueSqlTest, CodeIsBoundAndReadAsNumberOrName)
{
    struct Case
    {
        Forma forma;
        const char *codigo;
        QList<qint64> chaves;
    };
    const Case cases[] = {
        {Saida, "0042", {42, 107, 108}}, // key 42, barcode "0042", additional barcode "0042"
        {SaidaNFe, "0042", {42, 107, 108}},
        {Entrada, "7890001", {101}},         // barcode
        {Saida, "101", {101}},               // key
        {Saida, "-5", {109}},                // a negative number is a name
        {Saida, "sabão", {110}},             // a word, any letter case
        {Saida, "x' OR '1'='1", {}},         // only ever a value
        {Saida, "99999999999999999999", {}}, // beyond 64 bits: a name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        TSqlProdutoFiltro f;
        f.IdEstoque = 1;
        // The source literals are UTF-8. Read as Latin-1, the "ã" of "sabão" would become two
        // characters and the name search would find nothing.
        f.Codigo = QString::fromUtf8(c.codigo);
        const TSqlProduto sql = Montar(c.forma, f);
        // The code must not appear anywhere in the statement's text; it has to travel in
        // Parametros. A new case needs a code that is not by chance part of the fixed SQL, or this
        // check fails for the wrong reason.
        EXPECT_FALSE(sql.SQL.join(QLatin1Char('\n')).contains(f.Codigo));
        EXPECT_EQ(Chaves(Rodar(sql)), c.chaves);
    }
}

// A numeric code reads the products by the keys its key, barcode and extra barcode name, never
// the whole catalogue.
TEST_F(EstoqueSqlTest, NumericCodeReadsProductsByTheirKeys)
{
    for (Forma forma : {Saida, SaidaNFe, Entrada}) {
        SCOPED_TRACE(int(forma));
        TSqlProdutoFiltro f;
        f.IdEstoque = 1;
        f.Codigo = QStringLiteral("0042");
        const TSqlProduto sql = Montar(forma, f);
        TDataSet q(conexao.get());
        // Puts EXPLAIN in front of the statement as a line of its own and binds the same
        // parameters, so the plan describes the very statement a lookup would run with this code.
        q.SetSQL(QStringList{QStringLiteral("EXPLAIN")} + sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        QStringList acessos;
        for (q.First(); !q.Eof(); q.Next()) {
            // The plan has a row for each table reference, named by its alias. The rows of alias p
            // are collected, and the rest of the plan may change without breaking the test.
            if (q.FieldByName(QStringLiteral("table"))->AsString() == QLatin1String("p")) {
                acessos << q.FieldByName(QStringLiteral("type"))->AsString() + QLatin1Char(' ') +
                               q.FieldByName(QStringLiteral("key"))->AsString();
            }
        }
        // eq_ref on PRIMARY means that the server reads at most one product for each key produced
        // earlier in the plan. Comparing with a list of one entry also requires that p appears
        // exactly once; a full scan would show as type ALL.
        EXPECT_EQ(acessos, QStringList{QStringLiteral("eq_ref PRIMARY")});
    }
}

// Checks where the price column comes from: the price table, the product itself when the table has
// no row or a price of 0, or the purchase price in the entry.
TEST_F(EstoqueSqlTest, PriceFromTheTableOrTheProduct)
{
    struct Case
    {
        qint32 tabela;
        bool arredondar;
        Forma forma;
        qint64 produto;
        const char *preco;
    };
    // Product 104 costs 12.345. With Arredondar on, the sale exit gives 12.35 while the note exit
    // still gives 12.345, so rounding belongs to the sale exit's statement alone among these two.
    // In the entry, table 1 is set but 101 still reads 30 and not the table's 45.
    const Case cases[] = {
        {1, false, Saida, 101, "45"},                                       // the table's price
        {1, false, Saida, 102, "80"},                                       // price 0 in the table: the product's own
        {2, false, Saida, 101, "50"},                                       // no row in the table
        {0, false, Saida, 104, "12.345"},                                   // no table
        {0, true, Saida, 104, "12.35"},                                     // rounded in the sale exit
        {0, true, SaidaNFe, 104, "12.345"}, {1, false, Entrada, 101, "30"}, // the purchase price
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.produto);
        TSqlProdutoFiltro f;
        f.IdEstoque = 1;
        f.IdTabelaPreco = c.tabela;
        f.Arredondar = c.arredondar;
        // The product's key serves as the code, which narrows the result to the single row that
        // the assertion on the record count requires before the price is read.
        f.Codigo = QString::number(c.produto);
        const TSqlProduto sql = Montar(c.forma, f);
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Preço"))->AsCurrency().toSql().toStdString(), c.preco);
    }
}

TEST_F(EstoqueSqlTest, FiltersOfTheLookupObject)
{
    TSqlProdutoFiltro f;
    f.IdEstoque = 1;
    f.ExibirFracionados = true;
    // Product 113 is "ausente" in the stock figures test, where ExibirFracionados is left at its
    // default. Here the flag makes it appear, with a stock of 0.
    EXPECT_EQ(Valor(Rodar(MontarSqlSaida(f)), 113).toStdString(), "0");
    // Set on the same filter, so ExibirFracionados is still on while the manufacture filter
    // narrows the list to the two kits.
    f.Manufatura = tmKit;
    EXPECT_EQ(Chaves(Rodar(MontarSqlSaida(f))), (QList<qint64>{102, 127}));
}

namespace {

// Every column of every row as the server gives it (text and scale), for comparing two forms of
// a statement.
QStringList EstoqueSqlTest_Linhas(TConexao &conexao, const TSqlProduto &sql)
{
    QSqlQuery q(conexao.Db());
    // High precision makes Qt hand decimals over as text instead of converting them to double,
    // which would lose the difference between "11.000" and "11.000000". It is set before the
    // statement runs, because it applies to results fetched by a later execution.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The lambda supplies the value for a parameter name found in the text, looked up in the map
    // that was built together with the statement.
    ExecNamedSQL(q, sql.SQL.join(QLatin1Char('\n')),
                 [&sql](const QString &nome) { return sql.Parametros.value(nome); });
    QStringList linhas;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList colunas;
        for (int i = 0; i < r.count(); ++i) {
            // The scale is written next to the value, so a column that changes its number of
            // decimals is noticed even where the value is the same.
            colunas << r.fieldName(i) + QLatin1Char('=') + r.value(i).toString() + QLatin1Char('/') +
                           QString::number(r.field(i).precision());
        }
        linhas << colunas.join(QLatin1Char(' '));
    }
    return linhas;
}

} // namespace

// The search group matches every row, and a document with nothing of a product takes nothing off
// it: the statement without them gives the same rows, to the last column's text and scale.
TEST_F(EstoqueSqlTest, StatementWithoutInertPartsGivesTheSameRows)
{
    struct Case
    {
        Forma forma;
        const char *codigo;
        bool multiplos;
    };
    const Case cases[] = {
        {Saida, "", false},       {Saida, "", true},       {SaidaNFe, "", false},   {SaidaNFe, "", true},
        {Entrada, "", false},     {Entrada, "", true},     {Saida, "0042", false},  {SaidaNFe, "0042", false},
        {Entrada, "0042", false}, {SaidaNFe, "101", true}, {Saida, "racao", false}, {SaidaNFe, "racao", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.codigo) + " " + std::to_string(int(c.forma)) + (c.multiplos ? " per location" : ""));
        TSqlProdutoFiltro f;
        f.IdEstoque = 1;
        f.IdTabelaPreco = 1;
        f.Codigo = QString::fromUtf8(c.codigo);
        f.MultiplosEstoques = c.multiplos;
        // A key no document holds: the shares are computed, and come to nothing.
        f.IdOperacao = 999999;
        const QStringList completo = EstoqueSqlTest_Linhas(*conexao, Montar(c.forma, f));
        // Two empty results would compare equal and prove nothing, so each case has to find at
        // least one row first.
        ASSERT_FALSE(completo.isEmpty());
        TSqlProdutoFiltro semBusca = f;
        // Still carries document 999999 from the copied filter, so this comparison isolates the
        // search group.
        semBusca.GrupoBusca = false;
        EXPECT_EQ(EstoqueSqlTest_Linhas(*conexao, Montar(c.forma, semBusca)), completo);
        TSqlProdutoFiltro semDocumento = f;
        // With -1 there is no document at all, whereas 999999 is a document that matches nothing.
        // The rows must not depend on which of the two the statement was built with.
        semDocumento.IdOperacao = -1;
        EXPECT_EQ(EstoqueSqlTest_Linhas(*conexao, Montar(c.forma, semDocumento)), completo);
        semDocumento.GrupoBusca = false;
        EXPECT_EQ(EstoqueSqlTest_Linhas(*conexao, Montar(c.forma, semDocumento)), completo);
    }
}

// A product's consumed components at the location can be read through their index, and every
// figure is the same whether the server reads them through it or scans the whole table.
TEST_F(EstoqueSqlTest, ComponentsReadThroughTheirIndexGiveTheSameFigures)
{
    struct Case
    {
        Forma forma;
        qint32 local;
        qint64 idOperacao;
    };
    const Case cases[] = {{Saida, 1, -1},   {Saida, 2, 500},   {SaidaNFe, 1, 8},
                          {SaidaNFe, 2, -1}, {Entrada, 1, -1}, {Entrada, 2, -1}};
    // Builds a case's statement from the case alone. Calling it again after the index is dropped
    // gives the same statement, so a difference in the results can come only from how the server
    // reads the table.
    const auto sql = [](const Case &c) {
        TSqlProdutoFiltro f;
        f.IdEstoque = c.local;
        f.IdTabelaPreco = 1;
        f.IdOperacao = c.idOperacao;
        f.MultiplosEstoques = true;
        return Montar(c.forma, f);
    };
    QList<QStringList> comIndice;
    for (const Case &c : cases) {
        const TSqlProduto s = sql(c);
        comIndice << EstoqueSqlTest_Linhas(*conexao, s);
        TDataSet q(conexao.get());
        q.SetSQL(QStringList{QStringLiteral("EXPLAIN")} + s.SQL);
        for (auto it = s.Parametros.cbegin(); it != s.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        // The fixture's few rows are scanned anyway; the plan names the index the server can use.
        QStringList chaves;
        for (q.First(); !q.Eof(); q.Next()) {
            // Alias ic is the reference to the consumed components. Its possible_keys column lists
            // the indexes the server could use, whichever one it picks in the end.
            if (q.FieldByName(QStringLiteral("table"))->AsString() == QLatin1String("ic")) {
                chaves << q.FieldByName(QStringLiteral("possible_keys"))->AsString();
            }
        }
        // The list must hold one entry with this one index: the plan reads the table once, and no
        // other index is a candidate.
        EXPECT_EQ(chaves, QStringList{QStringLiteral("IDX_itens_composicao_produto")}) << int(c.forma);
    }
    // The movements consumed components: the figures subtract them.
    QSqlQuery consumo(conexao->Db());
    ASSERT_TRUE(consumo.exec(QStringLiteral("SELECT COUNT(*) FROM itens_composicao")));
    ASSERT_TRUE(consumo.next());
    // With no consumed components there would be nothing to subtract, and the comparison below
    // would pass without testing anything.
    ASSERT_GT(consumo.value(0).toInt(), 0);

    // The same statements with the table scanned: the index is dropped on another connection
    // (this one ends its reads first) and put back whatever happens.
    conexao->Rollback();
    // ALTER TABLE waits until other transactions that have read the table are over. Without the
    // rollback just before it, this call would wait on the test's own connection, which cannot go
    // on until the call returns.
    Segunda(QStringLiteral("ALTER TABLE itens_composicao DROP INDEX IDX_itens_composicao_produto"));
    // Runs when the test's scope ends, including on an early return from a failed assertion. It
    // must restore the same name and the same columns, since the check on possible_keys asks for
    // the index by name.
    const auto devolver = qScopeGuard([] {
        Segunda(QStringLiteral("ALTER TABLE itens_composicao ADD INDEX IDX_itens_composicao_produto (idProduto, "
                               "idEstoque)"));
    });
    // comIndice was filled in the order of the cases, so the same position gives the lines read
    // while the index was there.
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EstoqueSqlTest_Linhas(*conexao, sql(cases[i])), comIndice.at(i));
    }
    // Ends the reads made by the loop. The guard above runs right after this line and alters the
    // table on the other connection, which would otherwise wait for this connection's open
    // transaction.
    conexao->Rollback();
}

// The figure without a document, as the server gives it: the scale of the quantities (three
// decimals) in the sale exit and of their products (six) in the note exit.
TEST_F(EstoqueSqlTest, FigureWithoutDocumentKeepsItsScale)
{
    struct Case
    {
        Forma forma;
        bool multiplos;
        const char *estoque;
    };
    const Case cases[] = {
        {Saida, false, "11.000"},     {Saida, true, "7.000"},     {SaidaNFe, false, "11.000000"},
        {SaidaNFe, true, "7.000000"}, {Entrada, false, "11.000"}, {Entrada, true, "7.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.forma)) + (c.multiplos ? " per location" : ""));
        TSqlProdutoFiltro f;
        f.IdEstoque = 1;
        f.Codigo = QStringLiteral("101");
        f.MultiplosEstoques = c.multiplos;
        // Leaves the search group out, so the code no longer takes part in the text through it;
        // the result is still expected to be the single row of product 101.
        f.GrupoBusca = false;
        const TSqlProduto sql = Montar(c.forma, f);
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ExecNamedSQL(q, sql.SQL.join(QLatin1Char('\n')),
                     [&sql](const QString &nome) { return sql.Parametros.value(nome); });
        // One successful next() here and a failing one after the comparison establish that there
        // is exactly one row.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("Estoque")).toString().toStdString(), c.estoque);
        EXPECT_FALSE(q.next());
    }
}

// ---- stock checks ----

class EstoqueChecksTest : public Base
{
};

// Runs both checks on the same product and quantity. VerificarEstoqueProduto follows the
// BloquearEstoqueNegativo setting and shows its own message, while VerificarEstoqueComposicao
// ignores the setting and answers without showing anything.
TEST_F(EstoqueChecksTest, NegativeStockRule)
{
    // An English default locale would write three decimals as "5.000". The messages are expected
    // to read "5,000", so this shows that their format does not depend on the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        const char *descricao;
        bool regra;
        const char *produto;
        const char *qtde;
        bool produtoOk;
        const char *mensagem; // nullptr: none
        bool composicaoOk;
    };
    // A quantity equal to the stock passes and anything above it is refused, so 5 passes against 5
    // and 5.0001 does not. Product 122 takes 2 of a component that has 3 in stock: 1.5 kits need 3
    // and pass, 2 kits need 4 and fail. A missing stock row counts as 0, and with stock at -1 even
    // a quantity of 0 is above it.
    const Case cases[] = {
        {"rule off", false, "101", "1000", true, nullptr, true},
        {"rule off, raw materials still checked", false, "122", "2", true, nullptr, false},
        {"stock 5, quantity 5", true, "120", "5", true, nullptr, true},
        {"stock 5, quantity 5.0001", true, "120", "5.0001", false, "Só existem 5,000 unidades disponíveis.", true},
        {"no stock row", true, "121", "1", false, "Só existem 0,000 unidades disponíveis.", true},
        {"component 3 at qtde 2, 1.5 kits", true, "122", "1.5", true, nullptr, true},
        {"component 3 at qtde 2, 2 kits", true, "122", "2", false,
         "A quantidade de composto excede o estoque de materia prima.", false},
        {"negative stock refuses 0", true, "125", "0", false, "Só existem -1,000 unidades disponíveis.", true},
        {"component below 0 refuses 0", true, "126", "0", false,
         "A quantidade de composto excede o estoque de materia prima.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        Config("BloquearEstoqueNegativo", c.regra ? QStringLiteral("True") : QStringLiteral("False"));
        presenter->shown.clear();
        const Currency qtde = Currency::fromSql(QString::fromLatin1(c.qtde));
        EXPECT_EQ(VerificarEstoqueProduto(QString::fromLatin1(c.produto), qtde, conexao.get()), c.produtoOk);
        if (c.mensagem) {
            ASSERT_EQ(presenter->shown.size(), 1);
            EXPECT_EQ(presenter->shown[0].text.toStdString(), c.mensagem);
            EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Aviso"));
            EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty());
        }
        // Clears the message of the first check, so that the next expectation speaks for the
        // composition check alone.
        presenter->shown.clear();
        EXPECT_EQ(VerificarEstoqueComposicao(QString::fromLatin1(c.produto), qtde, conexao.get()), c.composicaoOk);
        EXPECT_TRUE(presenter->shown.isEmpty());
    }
    // The default locale is shared by the whole process, so the English one must not stay in place
    // for the tests that run afterwards.
    QLocale::setDefault(QLocale::c());
}

// ---- the lookup object ----

class EstoqueObjetoTest : public Base
{
protected:
    // The base fixture is set up first and torn down last. The raw pointer is taken before the
    // dialogs are handed over, because the unique_ptr may no longer hold them after the move.
    void SetUp() override
    {
        Base::SetUp();
        auto d = std::make_unique<DialogosRoteiro>();
        dialogos = d.get();
        SetEstoqueDialogos(std::move(d));
    }
    void TearDown() override
    {
        // Removes the scripted dialogs before the base fixture is torn down. From here on the
        // dialogos pointer must not be used.
        SetEstoqueDialogos(nullptr);
        Base::TearDown();
    }
    // Not a plain accessor: each call goes through GetInstance, which resets the lookup object and
    // reads its settings again. A test must write its settings before calling this, and set the
    // location and price table after it.
    TEstoque &Estoque() { return TEstoque::GetInstance(nullptr, *conexao); }

    // Does not own the dialogs; it lets a test script their answers and read what they were asked.
    // It is valid while they stay installed.
    DialogosRoteiro *dialogos = nullptr;
};

TEST_F(EstoqueObjetoTest, PublicConstructorIsRefusedAndGetInstanceResets)
{
    try {
        TEstoque e;
        FAIL() << "constructed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("GetInstance")));
    }
    TEstoque &e = Estoque();
    // These values differ from the ones expected after the reset, so a property the reset forgets
    // shows up below.
    e.SetIdTabelaEstoque(2);
    e.SetIdTabelaPreco(1);
    e.SetIdOperacao(500);
    e.SetManufatura(tmKit);
    e.SetExibirFracionados(true);
    e.SetExibirRestaurante(true);
    e.SetArredondar(true);
    e.SetTipoVenda(tvNFe);
    Config("ModoVenda", QStringLiteral("2"));
    TEstoque &d = Estoque();
    // Both names refer to the same object. A reference kept from an earlier call therefore sees
    // the reset too, and loses what was set through it.
    EXPECT_EQ(&d, &e);
    EXPECT_EQ(d.IdTabelaEstoque(), -1);
    EXPECT_EQ(d.IdTabelaPreco(), -1);
    EXPECT_EQ(d.IdOperacao(), -1);
    EXPECT_EQ(d.Manufatura(), tmTodos);
    EXPECT_FALSE(d.ExibirFracionados() || d.ExibirRestaurante() || d.Arredondar());
    // TipoVenda is not part of the reset and keeps its value across GetInstance, while ModoVenda
    // is read again from the settings. This is also why the test ends by putting tvSimples back:
    // the value would otherwise reach the next test.
    EXPECT_EQ(d.TipoVenda(), tvNFe);
    EXPECT_EQ(d.ModoVenda(), mvAtacarejo);
    // A setting that is not a number falls back to retail instead of failing.
    Config("ModoVenda", QStringLiteral("abc"));
    EXPECT_EQ(Estoque().ModoVenda(), mvVarejo);
    Estoque().SetTipoVenda(tvSimples);
}

TEST_F(EstoqueObjetoTest, LocationRules)
{
    struct Case
    {
        const char *descricao;
        const char *padrao; // nullptr: no setting
        bool umaAtiva;
        std::deque<qint32> escolhas;
        // Two lookups are made per case. A location that was chosen is kept, so the second lookup
        // does not ask and the count is 1; a closed chooser leaves nothing to keep, so it is shown
        // again and the count is 2.
        int pedidos;  // chooser shown, over two lookups
        qint64 local; // of both lookups; -1: nothing found
    };
    const Case cases[] = {
        {"one active location, no default", nullptr, true, {}, 0, 1},
        {"default abc, one active", "abc", true, {}, 0, 1},
        {"default 0, two active: chosen once, kept", "0", false, {2}, 1, 2},
        {"default abc, two active", "abc", false, {1}, 1, 1},
        {"default 2", "2", false, {}, 0, 2},
        {"chooser closed", nullptr, false, {-1, -1}, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        // Sets the status of all locations in each case, so that a case does not inherit it from
        // the one before: location 2 is inactive when umaAtiva is set, and the others are active.
        Segunda(
            QStringLiteral("UPDATE estoque SET status = IF(idEstoque = 2 AND %1, 'I', 'A')").arg(c.umaAtiva ? 1 : 0));
        // Removes the default left by the previous case. A case without a default needs the row to
        // be absent, which is not the same as "0" or "abc".
        Segunda(
            QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = 'IDESTOQUEPADRAOVENDA'"));
        if (c.padrao) {
            Config("idEstoquePadraoVenda", QString::fromLatin1(c.padrao));
        }
        dialogos->estoques = c.escolhas;
        dialogos->pedidosEstoque = 0;
        TEstoque &e = Estoque();
        // Price table 0 means no table, which keeps the price table chooser out of a test about
        // locations.
        e.SetIdTabelaPreco(0);
        for (int i = 0; i < 2; ++i) {
            auto p = e.GetSaida(QStringLiteral("101"));
            if (c.local < 0) {
                // A lookup that finds nothing still returns a product object, with ID 0, so
                // callers test the ID and not the pointer.
                EXPECT_EQ(p->ID, 0);
            } else {
                EXPECT_EQ(p->ID, 101);
                EXPECT_EQ(p->IdEstoque, c.local);
            }
        }
        EXPECT_EQ(dialogos->pedidosEstoque, c.pedidos);
    }
}

TEST_F(EstoqueObjetoTest, PriceTableRules)
{
    struct Case
    {
        const char *descricao;
        const char *padrao; // nullptr: no setting
        qint32 propriedade; // IdTabelaPreco set by the caller
        bool semTabelas;    // no active table
        std::deque<qint32> escolhas;
        QList<qint32> ondeEstava; // where each chooser stood
        const char *preco;        // of 101; nullptr: nothing found
        qint32 tabela;            // ID of the first price
    };
    // The order of these cases matters, because the last chosen table outlives the reset. The
    // third case chooses 1, so the next chooser opens on 1; that one chooses 2, so the "-2" case
    // opens on 2 and chooses 0, where the "00" case then opens. A table taken from the setting
    // does not count as chosen: the third case still opens on 0 after "setting 1".
    const Case cases[] = {
        {"setting exactly 0", "0", -1, false, {}, {}, "50", 0},
        {"setting 1", "1", -1, false, {}, {}, "45", 1},
        {"empty setting, two tables: chooser on the last chosen (none yet)", nullptr, -1, false, {1}, {0}, "45", 1},
        {"the last chosen table survives the reset", nullptr, -1, false, {2}, {1}, "50", 2},
        {"-2 asks even with a default", "1", -2, false, {0}, {2}, "50", 0},
        {"no active table: none, no chooser", nullptr, -1, true, {}, {}, "50", 0},
        {"setting 00 is no exact 0: chooser", "00", -1, false, {-1}, {0}, nullptr, 0},
        {"property 0: none", "1", 0, false, {}, {}, "50", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        // Table 3 is inactive in all cases, which leaves tables 1 and 2 to choose from unless
        // semTabelas turns those off as well.
        Segunda(QStringLiteral("UPDATE tabela_precos SET status = IF(%1 OR idTabelaPreco = 3, 'I', 'A')")
                    .arg(c.semTabelas ? 1 : 0));
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = 'IDPRECOPADRAOVENDA'"));
        if (c.padrao) {
            Config("idPrecoPadraoVenda", QString::fromLatin1(c.padrao));
        }
        dialogos->tabelas = c.escolhas;
        dialogos->tabelaAtual.clear();
        TEstoque &e = Estoque();
        e.SetIdTabelaEstoque(1);
        e.SetIdTabelaPreco(c.propriedade);
        auto p = e.GetSaida(QStringLiteral("101"));
        // Compares where the choosers opened and, through the length of the list, how many were
        // shown. An empty list means that the user was not asked.
        EXPECT_EQ(dialogos->tabelaAtual, c.ondeEstava);
        if (!c.preco) {
            EXPECT_EQ(p->ID, 0);
            continue;
        }
        ASSERT_EQ(p->ID, 101);
        ASSERT_EQ(p->ListaPrecos.Count(), 1);
        EXPECT_EQ(p->ListaPrecos.GetObject(0)->Valor().toSql().toStdString(), c.preco);
        // The price carries the table that was in force, even when its value came from the
        // product: with table 2, which has no row for 101, the price is 50 and the ID is 2.
        EXPECT_EQ(p->ListaPrecos.GetObject(0)->ID, c.tabela);
        EXPECT_EQ(p->ListaPrecos.GetObject(0)->QtdeMinima, 0);
        // A table chosen in the chooser is kept until the next reset.
        if (!c.escolhas.empty() && c.escolhas.front() >= 0) {
            EXPECT_EQ(e.IdTabelaPreco(), c.escolhas.front());
            EXPECT_EQ(TEstoque::UltimaTabelaPreco(), c.escolhas.front());
        }
    }
}

TEST_F(EstoqueObjetoTest, ProductFilledFromTheRow)
{
    // Makes the lookup use the figure per location, so the expected stock of 101 is 7 at location
    // 1 and not the total of 11.
    MultiplosEstoques = true;
    TEstoque &e = Estoque();
    e.SetIdTabelaEstoque(1);
    e.SetIdTabelaPreco(1);
    auto s = e.GetSaida(QStringLiteral("101"));
    ASSERT_EQ(s->ID, 101);
    EXPECT_EQ(s->nome, QStringLiteral("RACAO PREMIUM"));
    EXPECT_EQ(s->un, QStringLiteral("KG"));
    EXPECT_EQ(s->Tipo, QStringLiteral("P"));
    EXPECT_EQ(s->Fracionado, QStringLiteral("N"));
    EXPECT_EQ(s->Estoque(), Currency(7));
    EXPECT_EQ(s->referencia, QStringLiteral("RP-1"));
    EXPECT_EQ(s->pesoLiquido, Currency::fromSql(QStringLiteral("1.5")));
    EXPECT_EQ(s->pesoBruto, Currency::fromSql(QStringLiteral("1.6")));
    EXPECT_EQ(s->Comissao, Currency::fromSql(QStringLiteral("3.5")));
    EXPECT_EQ(s->ncm, QStringLiteral("23091000"));
    EXPECT_EQ(s->Origem, QStringLiteral("0"));
    EXPECT_EQ(s->cstICMS, QStringLiteral("102"));
    EXPECT_EQ(s->PercentICMS, Currency(18));
    EXPECT_EQ(s->cstIPI, QStringLiteral("99"));
    EXPECT_EQ(s->PercentIPI, Currency(5));
    EXPECT_EQ(s->cstPIS, QStringLiteral("01"));
    EXPECT_EQ(s->PercentPIS, Currency::fromSql(QStringLiteral("1.65")));
    EXPECT_EQ(s->PercentCOFINS, Currency::fromSql(QStringLiteral("7.6")));
    EXPECT_EQ(s->Manufatura, QStringLiteral("T"));
    EXPECT_EQ(s->IAT, QStringLiteral("A"));
    EXPECT_EQ(s->valorAquisicao, Currency(28));
    EXPECT_EQ(s->valorCompra, Currency(30));
    EXPECT_EQ(s->ValorCusto, Currency(31));
    EXPECT_EQ(s->CodigoANP, QStringLiteral("123"));
    EXPECT_EQ(s->CODIF, QStringLiteral("456"));
    EXPECT_TRUE(s->controleNumSerie);
    EXPECT_EQ(s->IdEstoque, 1);
    EXPECT_EQ(dialogos->pedidosProduto, 0); // one row: no dialog

    // The same product looked up as an entry has its own tax data: origin "1" instead of "0", ICMS
    // code "000" instead of "102", IPI 2 instead of 5. Its price is the purchase price of 30, and
    // no price table has to be set for it.
    TEstoque &n = Estoque();
    n.SetIdTabelaEstoque(1);
    auto en = n.GetEntrada(QStringLiteral("101"));
    ASSERT_EQ(en->ID, 101);
    EXPECT_EQ(en->Origem, QStringLiteral("1"));
    EXPECT_EQ(en->cstICMS, QStringLiteral("000"));
    EXPECT_EQ(en->PercentIPI, Currency(2));
    EXPECT_EQ(en->cstCOFINS, QStringLiteral("50"));
    EXPECT_EQ(en->ListaPrecos.GetObject(0)->Valor(), Currency(30));
    EXPECT_EQ(en->Estoque(), Currency(7));
}

TEST_F(EstoqueObjetoTest, SearchDialogWhenNeeded)
{
    // Written before the lookup object is obtained, since GetInstance reads it. It is what makes
    // emBranco true in the dialog request below.
    Config("OtimizarListaProdutos", QStringLiteral("True"));
    TEstoque &e = Estoque();
    e.SetIdTabelaEstoque(1);
    e.SetIdTabelaPreco(0);

    // A numeric code that matches nothing ends in a message and a product with ID 0; the search
    // dialog is not opened.
    auto nada = e.GetSaida(QStringLiteral("987654"));
    EXPECT_EQ(nada->ID, 0);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("ID ou código de barras inexistente!"));
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error);
    EXPECT_EQ(dialogos->pedidosProduto, 0);

    // The scripted answer is a row position counted from 0. Row 1 of 42, 107, 108 is product 107.
    dialogos->linhas = {1};
    auto varios = e.GetSaida(QStringLiteral("0042"));
    EXPECT_EQ(dialogos->pedidosProduto, 1);
    EXPECT_EQ(dialogos->linhasVistas, (QList<qint64>{42, 107, 108}));
    EXPECT_EQ(varios->ID, 107);
    EXPECT_TRUE(dialogos->emBranco);
    EXPECT_EQ(dialogos->ocultos, (QStringList{"valAquisicao", "valCompra", "custo", "tpFracionado", "idEstoque"}));

    dialogos->linhas = {-1};
    EXPECT_EQ(e.GetSaida(QString())->ID, 0); // no code: the dialog, cancelled
    EXPECT_EQ(dialogos->pedidosProduto, 2);
    EXPECT_EQ(presenter->shown.size(), 1); // nothing more shown
}

// Goes through the values of the ModoVenda setting. Each block obtains the object again after
// writing the setting, because the mode is taken over at that moment.
TEST_F(EstoqueObjetoTest, SaleModes)
{
    Config("ModoVenda", QStringLiteral("2"));
    TEstoque &e = Estoque();
    e.SetIdTabelaEstoque(1);
    auto p = e.GetSaida(QStringLiteral("104"));
    ASSERT_EQ(p->ID, 104);
    QStringList faixas;
    // Writes each price as "minimum quantity:table:price", so one comparison covers the order of
    // the tiers, their tables and their values.
    for (const TPrecoDto *f : p->ListaPrecos) {
        faixas << QStringLiteral("%1:%2:%3").arg(f->QtdeMinima).arg(f->ID).arg(f->Valor().toSql());
    }
    // The base price, then every table's tiers (inactive ones too) by minimum quantity.
    EXPECT_EQ(faixas, (QStringList{"0:0:12.345", "5:2:11.5", "10:1:11", "20:3:9"}));
    EXPECT_EQ(p->ListaPrecos.GetObject(1)->Nome, QStringLiteral("BALCAO"));
    EXPECT_EQ(p->ListaPrecos.GetObject(1)->Descricao, QStringLiteral("ABC VAREJO"));
    EXPECT_EQ(p->ListaPrecos.GetObject(1)->PComissao, Currency(1));
    // No price table was set, yet no chooser was shown: in this mode the tiers of all tables are
    // loaded, so there is nothing to choose.
    EXPECT_TRUE(dialogos->tabelaAtual.isEmpty());

    TEstoque &r = Estoque();
    r.SetIdTabelaEstoque(1);
    r.SetArredondar(true);
    // The mode is still 2 here. The base price of 12.345 becomes 12.35 once Arredondar is on.
    auto a = r.GetSaida(QStringLiteral("104"));
    EXPECT_EQ(a->ListaPrecos.GetObject(0)->Valor().toSql(), QStringLiteral("12.35"));

    Config("ModoVenda", QStringLiteral("1"));
    TEstoque &w = Estoque();
    w.SetIdTabelaEstoque(1);
    w.SetIdTabelaPreco(1);
    auto um = w.GetSaida(QStringLiteral("104"));
    ASSERT_EQ(um->ListaPrecos.Count(), 1); // wholesale: one price, as retail
    EXPECT_EQ(um->ListaPrecos.GetObject(0)->Valor(), Currency(11));

    Config("ModoVenda", QStringLiteral("3"));
    TEstoque &x = Estoque();
    x.SetIdTabelaEstoque(1);
    x.SetIdTabelaPreco(0);
    try {
        // A number that is not a known mode is accepted by GetInstance and refused by the exit
        // lookup. The entry lookup further down still works, as it does not depend on the sale
        // mode.
        x.GetSaida(QStringLiteral("101"));
        FAIL() << "no error";
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.message(), QStringLiteral("Defina um modo de operação em Manutenção >> Configurações livres >> "
                                               "Venda >> Modo de venda."));
    }
    EXPECT_EQ(x.GetEntrada(QStringLiteral("101"))->ID, 101);
}

// The settings a lookup reads come with GetInstance: a change on another workstation is seen by
// the next caller; inside a unit of work that holds them (an item at the counter) they are
// answered from it, read by nobody else.
TEST_F(EstoqueObjetoTest, SettingsReadByEachCaller)
{
    struct Case
    {
        const char *modo;
        const char *estoque;
        const char *lista;
        TModoPreco esperado;
        qint64 local;
        bool emBranco;
    };
    const Case cases[] = {
        {"0", "1", "False", mvVarejo, 1, false},
        {"2", "2", "True", mvAtacarejo, 2, true},
        {"1", "1", "True", mvAtacado, 1, true},
    };
    // Checks the three settings through what a lookup does: the mode directly, the default
    // location through the product found, and the list option through the dialog. Code "0042"
    // matches several products, so the dialog opens, and the scripted -1 closes it.
    const auto buscar = [this](const Case &c) {
        TEstoque &e = Estoque();
        EXPECT_EQ(e.ModoVenda(), c.esperado);
        e.SetIdTabelaPreco(0);
        EXPECT_EQ(e.GetSaida(QStringLiteral("101"))->IdEstoque, c.local);
        dialogos->linhas = {-1};
        EXPECT_EQ(e.GetSaida(QStringLiteral("0042"))->ID, 0);
        EXPECT_EQ(dialogos->emBranco, c.emBranco);
        // Leaves a mode of its own in the shared object, so the next caller gets the right one
        // only if GetInstance really replaces it.
        e.SetModoVenda(mvVarejo);
    };
    const auto gravar = [this](const Case &c) {
        Config("ModoVenda", QString::fromLatin1(c.modo));
        Config("idEstoquePadraoVenda", QString::fromLatin1(c.estoque));
        Config("OtimizarListaProdutos", QString::fromLatin1(c.lista));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modo);
        gravar(c);
        buscar(c);
    }
    gravar(cases[0]);
    {
        // Holds the values of the first case until the end of this block. The settings are then
        // changed to the second case, yet the lookup inside must still behave as the first; after
        // the closing brace the same lookup must see the second.
        const TCfgLote unidade(*conexao, {Cfg::InfoGeral_ModoVenda, Cfg::InfoGeral_idEstoquePadraoVenda,
                                          Cfg::InfoGeral_idPrecoPadraoVenda, Cfg::InfoGeral_OtimizarListaProdutos});
        gravar(cases[1]);
        buscar(cases[0]);
    }
    buscar(cases[1]);
    // Removes the settings this test wrote, so that they do not decide the mode, location or list
    // option of a later lookup.
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave IN ('MODOVENDA', "
                           "'IDESTOQUEPADRAOVENDA', 'OTIMIZARLISTAPRODUTOS')"));
}

TEST_F(EstoqueObjetoTest, KitExpansion)
{
    struct Case
    {
        const char *descricao;
        qint64 kit;
        const char *quantidade;
        std::deque<QString> respostas;
        TModoMov modo;
        bool regra;
        QStringList esperado; // "key:quantity"
        int perguntas;
        const char *mensagem;
    };
    // One kit 102 holds 1.5 of product 101 and 2 of product 104. Two kits give 3 and 4, and the
    // answer "1,5" gives 2.25 and 3. Five kits need 7.5 of 101, more than the 7 at location 1, so
    // the whole expansion is refused unless the rule is off. Kit 127 holds one of 103, whose raw
    // material is enough for 9 but not for 10.
    const Case cases[] = {
        {"quantity set: no question", 102, "2", {}, mmSaida, true, {"101:3", "104:4"}, 0, nullptr},
        {"asks until a number above 0, keeping the answer",
         102,
         "0",
         {"abc", "0", "1,5"},
         mmSaida,
         true,
         {"101:2.25", "104:3"},
         3,
         nullptr},
        {"cancelled question", 102, "0", {}, mmSaida, true, {}, 1, nullptr},
        {"an entry keeps the kit", 102, "2", {}, mmEntrada, true, {"102:2"}, 0, nullptr},
        {"not a kit", 101, "2", {}, mmSaida, true, {"101:2"}, 0, nullptr},
        {"component short of stock", 102, "5", {}, mmSaida, true, {}, 0, "Só existem 7,000 unidades disponíveis."},
        {"rule off", 102, "5", {}, mmSaida, false, {"101:7.5", "104:10"}, 0, nullptr},
        {"own-production component short of raw material",
         127,
         "10",
         {},
         mmSaida,
         true,
         {},
         0,
         "A quantidade de composto excede o estoque de materia prima."},
        {"own-production component with enough raw material", 127, "9", {}, mmSaida, true, {"103:9"}, 0, nullptr},
    };
    MultiplosEstoques = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        Config("BloquearEstoqueNegativo", c.regra ? QStringLiteral("True") : QStringLiteral("False"));
        presenter->shown.clear();
        presenter->inputs = c.respostas;
        TEstoque &e = Estoque();
        e.SetIdTabelaEstoque(1);
        e.SetIdTabelaPreco(0);
        auto kit = e.GetSaida(QString::number(c.kit));
        ASSERT_EQ(kit->ID, c.kit);
        // A quantity of 0 is what makes GetKit ask for the number of kits; with a quantity already
        // set it goes straight to the components.
        kit->Quantidade = Currency::fromSql(QString::fromLatin1(c.quantidade));
        // The list can be read after a cancelled question or a stock refusal too: it is then
        // empty, without the components that had passed.
        auto lista = e.GetKit(*kit, c.modo);
        QStringList obtido;
        for (const TProdutoDto *p : *lista) {
            obtido << QStringLiteral("%1:%2").arg(p->ID).arg(p->Quantidade.toSql());
            EXPECT_EQ(p->IdEstoque, 1);
        }
        EXPECT_EQ(obtido, c.esperado);
        int perguntas = 0;
        // Collects the text each question was opened with. A refused answer is offered again, so
        // the three questions start from "", "abc" and "0".
        QStringList iniciais;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QStringLiteral("input")) {
                ++perguntas;
                EXPECT_EQ(m.caption, QStringLiteral("Lançamento de Kit."));
                EXPECT_EQ(m.text, QStringLiteral("Informe a Quantidade de Kits: "));
                iniciais << m.initial;
            } else {
                // Any message that is not a question must be the one the case expects; a message
                // in a case without one stops the test here.
                ASSERT_TRUE(c.mensagem);
                EXPECT_EQ(m.text.toStdString(), c.mensagem);
                EXPECT_EQ(m.caption, QStringLiteral("Lança Kit"));
                EXPECT_EQ(m.flags, MsgFlags::Error);
            }
        }
        EXPECT_EQ(perguntas, c.perguntas);
        if (c.perguntas == 3) {
            EXPECT_EQ(iniciais, (QStringList{"", "abc", "0"}));
        }
        if (c.mensagem) {
            EXPECT_EQ(presenter->shown.size(), 1);
        }
    }
}

TEST_F(EstoqueObjetoTest, LookupWithoutDialogsInstalledFailsClearly)
{
    SetEstoqueDialogos(nullptr);
    TEstoque &e = Estoque();
    // With the location and price table set, no chooser is needed, so the empty code leads to the
    // search dialog and the exception comes from that missing dialog.
    e.SetIdTabelaEstoque(1);
    e.SetIdTabelaPreco(0);
    EXPECT_THROW(e.GetSaida(QString()), Exception);
}

} // namespace Teste_uEstoque
