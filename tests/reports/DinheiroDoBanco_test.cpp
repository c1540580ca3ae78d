// Money read from the database rounded once to four decimals by the ABNT NBR 5891 rule (an exact
// half to the even last decimal, anything past a half up), the rule of the money type's own
// products: a case table on exact halves, negatives and the digits past them, checked against the
// project's ABNT rounding of the same product (TCalculo); and the statements of the sales-in-a-
// period and gain-per-sale reports read on the real database where their products fall on halves.
#include "ImpressaoQt.h"
#include "RelatoriosTeste.h"
#include "core/uCalculo.h"
#include "reports/UComissaoSaldoVendedor.h"
#include "reports/UEstoqueNaData.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/UGanhoPorVendaCalculo.h"
#include "reports/URelatoriosFiscais.h"
#include "reports/URelatoriosProdutos.h"
#include "reports/UVendasPeriodo.h"

namespace Teste_DinheiroDoBanco {

namespace {

Currency DinheiroTeste_V(const char *texto)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return c;
}

struct CasoTexto
{
    const char *texto;
    const char *esperado;
};

// Worked by hand: the fifth decimal and what follows it decide; a lone 5 goes to the even side.
const CasoTexto DinheiroTeste_Textos[] = {
    {"0.00025", "0.0002"},
    {"0.00035", "0.0004"},
    {"0.000250001", "0.0003"},
    {"0.000249999", "0.0002"},
    {"-0.00025", "-0.0002"},
    {"-0.00035", "-0.0004"},
    {"-0.000251", "-0.0003"},
    {"1.00005", "1"},
    {"1.00015", "1.0002"},
    {"0.99985", "0.9998"},
    {"0.99995", "1"},
    {"12.345650", "12.3456"},
    {"12.3456", "12.3456"},
    {"12", "12"},
    {"1.2", "1.2"},
    {"-3", "-3"},
    {"0.000050000", "0"},
    {"2.5e-05", "0"},
    {"1.5e-4", "0.0002"},
    {"2.5E-4", "0.0002"},
    {"1234567.890150", "1234567.8902"},
    {" 7.00045 ", "7.0004"},
};

} // namespace

TEST(DinheiroDoBanco, RoundsOnceAnExactHalfToTheEvenDecimal)
{
    for (const CasoTexto &c : DinheiroTeste_Textos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DinheiroDoTexto(QString::fromLatin1(c.texto)).toSql(), QString::fromLatin1(c.esperado));
    }
    EXPECT_EQ(DinheiroDoBanco(QVariant()), Currency());
    EXPECT_EQ(DinheiroDoBanco(QVariant(QString())), Currency());
    // A value the driver gave as a double reads by its shortest text.
    EXPECT_EQ(DinheiroDoBanco(QVariant(0.00025)).toSql(), QStringLiteral("0.0002"));
    EXPECT_EQ(DinheiroDoBanco(QVariant(0.00035)).toSql(), QStringLiteral("0.0004"));
    EXPECT_THROW(DinheiroDoTexto(QStringLiteral("1,5")), EConvertError);
    EXPECT_THROW(DinheiroDoTexto(QStringLiteral("abc")), EConvertError);
}

TEST(DinheiroDoBanco, AProductReadAsTheMoneyTypeAndTheAbntRuleRoundIt)
{
    struct CasoProduto
    {
        const char *a;
        const char *b;
    };
    const CasoProduto casos[] = {{"0.005", "0.05"},  {"0.005", "0.07"}, {"0.005", "-0.05"}, {"1.005", "0.015"},
                                 {"2.5", "0.0001"},  {"3.3", "0.0005"}, {"0.333", "0.335"}, {"19.99", "0.123"},
                                 {"-0.015", "0.01"}, {"7", "1.0005"}};
    for (const CasoProduto &c : casos) {
        SCOPED_TRACE(std::string(c.a) + " x " + c.b);
        const Currency a = DinheiroTeste_V(c.a);
        const Currency b = DinheiroTeste_V(c.b);
        // The exact product's text, as the database writes a DECIMAL product.
        const __int128 bruto = __int128(a.raw()) * b.raw();
        const __int128 m = bruto < 0 ? -bruto : bruto;
        QString texto = QString::number(qint64(m / 100000000)) + QLatin1Char('.') +
                        QString::number(qint64(m % 100000000)).rightJustified(8, QLatin1Char('0'));
        if (bruto < 0) {
            texto.prepend(QLatin1Char('-'));
        }
        EXPECT_EQ(DinheiroDoTexto(texto), TCalculo::ArredondamentoProduto(a, b, -4)) << texto.toStdString();
        EXPECT_EQ(DinheiroDoTexto(texto), a * b) << texto.toStdString();
    }
}

// The taxes of a sold item: vtotal x pImpVenda / 100 rounded once. 0,2998 x 0,05 / 100 is
// 0,0001499; rounding the product first (0,0150) would give 0,00015 and then 0,0002.
TEST(DinheiroDoBanco, TheTaxesOfAGainRowAreRoundedOnce)
{
    struct CasoImposto
    {
        const char *vtotal;
        const char *pImpVenda;
        const char *impostos;
    };
    const CasoImposto casos[] = {
        {"0.2998", "0.05", "0.0001"},  {"0.0025", "10", "0.0002"},  {"0.0035", "10", "0.0004"},
        {"12.3450", "1.21", "0.1494"}, {"99.9999", "17.5", "17.5"}, {"0.1", "0.25", "0.0002"},
        {"-0.0025", "10", "-0.0002"},
    };
    for (const CasoImposto &c : casos) {
        SCOPED_TRACE(c.vtotal);
        TItemGanho item;
        item.qtde = Currency(1);
        item.valUn = DinheiroTeste_V(c.vtotal);
        item.vtotal = DinheiroTeste_V(c.vtotal);
        item.totalVenda = DinheiroTeste_V(c.vtotal);
        item.pImpVenda = DinheiroTeste_V(c.pImpVenda);
        EXPECT_EQ(CalcularGanho(item).impostos.toSql(), QString::fromLatin1(c.impostos));
    }
}

// Items whose products fall on exact halves, read from the reports' statements.
class DinheiroDoBancoTest : public RelatoriosTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal) VALUES "
                               "(990, 'F', CURDATE(), '10:00:00', 1)"));
        // 0,005 x 0,050 = 0,00025 of cost and of profit; 0,005 x 0,030 = 0,00015 of referral.
        Segunda(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vAquisicao, "
                               "custoUn, vDesconto, vComissao3, vTotal, cancelado) VALUES "
                               "(990, 1, 301, 'RACAO', 0.005, 0.100, 0.050, 0, 0, 0.030, 1, 'N')"));
    }

    // Field -> the amount as the reports read it, over the statement's first row.
    std::map<QString, QString> Ler(const TSqlRelatorio &sql, const QStringList &campos)
    {
        TDataSet q(conexao.get());
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        std::map<QString, QString> r;
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return r;
        }
        q.First();
        if (q.Eof()) {
            ADD_FAILURE() << "no row";
            return r;
        }
        for (const QString &campo : campos) {
            r[campo] = DinheiroDoBanco(q.FieldByName(campo)->Value()).toSql();
        }
        return r;
    }
};

TEST_F(DinheiroDoBancoTest, TheSalesInAPeriodItemsRoundTheirHalvesToEven)
{
    // 0,005 x (0,100 - 0,050) = 0,00025 of real profit: 0,0002, not 0,0003.
    const auto r = Ler(SqlItensVendasPeriodo(990),
                       {QStringLiteral("CustoTotal"), QStringLiteral("LUCROREAL"), QStringLiteral("CustoEmpresa")});
    EXPECT_EQ(r.at(QStringLiteral("CustoTotal")), QStringLiteral("0.0002"));
    EXPECT_EQ(r.at(QStringLiteral("LUCROREAL")), QStringLiteral("0.0002"));
    EXPECT_EQ(r.at(QStringLiteral("CustoEmpresa")), QStringLiteral("0"));
}

TEST_F(DinheiroDoBancoTest, TheGainPerSaleNetValuesRoundTheirHalvesToEven)
{
    TFiltroGanho f;
    f.IdVenda = QStringLiteral("990");
    TSqlRelatorio sql;
    sql.SQL = SqlGanhoPorVendaBase();
    const TSqlRelatorio cond = SqlGanhoPorVendaCondicoes(f);
    sql.SQL << cond.SQL;
    sql.Parametros = cond.Parametros;
    // 1 - 0,005 x 0,030 = 0,99985: 0,9998, not 0,9999.
    const auto r = Ler(sql, {QStringLiteral("vtotal"), QStringLiteral("totalVenda")});
    EXPECT_EQ(r.at(QStringLiteral("vtotal")), QStringLiteral("0.9998"));
    EXPECT_EQ(r.at(QStringLiteral("totalVenda")), QStringLiteral("0.9998"));
}

// The statements of the commission, stock, tax and product reports hand the exact product of their
// columns to the reading above: no rounding of their own in the database (whose ROUND takes an
// exact half away from zero), so an amount that falls on a half is rounded once, to even.
TEST_F(DinheiroDoBancoTest, TheReportsStatementsLeaveTheirProductsToTheOneReading)
{
    auto exec = [this](const char *sql) {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
    };
    // 1,250 x 0,001 = 0,00125 everywhere: 0,0012 (half away from zero would give 0,0013).
    exec("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valCompra, valVenda, "
         "valAquisicao, EstoqueMin) VALUES (390, 10, 'MEIO', 'UN', 'A', 'T', 0.001, 0.001, 0.001, 0), "
         "(391, 10, 'COMPONENTE', 'UN', 'A', 'T', 0.001, 0.001, 0.001, 2.5), "
         "(392, 10, 'VARIOS PRECOS', 'UN', 'A', 'T', 0, 0, 0, 0)");
    exec("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (390, 391, 1.25)");
    exec("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, dtEmissao) VALUES "
         "(990, 'E', 'E', 'AJU', CURDATE() - INTERVAL 1 DAY, CURDATE() - INTERVAL 1 DAY)");
    // The note's unit price of 390, weighted: (3 x 0,001 + 1 x 0,002) / 4 = 0,00125.
    exec("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, idEstoque, codCfop, cancelado) VALUES "
         "(990, 1, 390, 1.25, 0, 1, NULL, 'N'), (990, 2, 392, 3, 0.001, 1, NULL, 'N'), "
         "(990, 3, 392, 1, 0.002, 1, NULL, 'N')");
    // 391 is missing 2,5 - 1,25 of its minimum.
    exec("INSERT INTO produtos_estoque (idProduto, estoque) VALUES (391, 1.25) "
         "ON DUPLICATE KEY UPDATE estoque = 1.25");
    // A seller of the manager's team sells 0,250: the manager's 0,5 % is 0,00125.
    exec("INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor) VALUES (880, 'GERENTE', 'S')");
    exec("INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor, idGerente) VALUES (881, 'VENDEDOR', 'S', 880)");
    exec("SET FOREIGN_KEY_CHECKS = 0"); // the plan's payment types are not what is tested
    exec("INSERT INTO plano_vendas (idPlanoVenda, nome, entradaMin, codTipoPgEnt, codTipoPgPar) "
         "VALUES (880, 'A VISTA', 100, '01', '01')");
    exec("INSERT INTO vendas (idVenda, status, dtVenda, idVendedor, idPlanoVenda, subtotal, vDesconto, vAcrescimo, "
         "comissao, vTotal) VALUES (991, 'F', CURDATE(), 881, 880, 0.25, 0, 0, 0, 0.25)");
    exec("SET FOREIGN_KEY_CHECKS = 1");

    TFiltroSaldo grupo;
    grupo.IdGrupo = 10;
    struct Caso
    {
        const char *nome;
        TSqlRelatorio sql;
        const char *chave; // the key column of the row read, and its value
        qint64 valorChave;
        const char *campo;
    };
    const Caso casos[] = {
        {"stock position: balance x sale price", SqlPosicaoEstoque(grupo, std::nullopt), "idProduto", 390, "subTotal"},
        {"composition: quantity x acquisition price", SqlComponentes(390), "idComponente", 391, "subTotal"},
        {"minimum stock: missing quantity x purchase price", SqlProdutoEstoqueMinimo(std::nullopt), "idProduto", 391,
         "FaltaPreco"},
        {"total by CST, items: weighted unit price", SqlItensDaNotaPorProduto(990), "idProduto", 392, "valUn"},
        {"commission of the manager over his team",
         SqlComissaoVendas(880, true, Currency::fromSql(QStringLiteral("0.5")), QDate::currentDate(),
                           QDate::currentDate()),
         nullptr, 0, "comissao"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TDataSet q(conexao.get());
        q.SetSQL(c.sql.SQL);
        for (auto it = c.sql.Parametros.cbegin(); it != c.sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        try {
            q.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        QString lido = QStringLiteral("<no row>");
        for (q.First(); !q.Eof(); q.Next()) {
            if (!c.chave || q.FieldByName(QLatin1String(c.chave))->AsInt64() == c.valorChave) {
                lido = DinheiroDoBanco(q.FieldByName(QLatin1String(c.campo))->Value()).toSql();
                break;
            }
        }
        EXPECT_EQ(lido, QStringLiteral("0.0012"));
    }
}

} // namespace Teste_DinheiroDoBanco
