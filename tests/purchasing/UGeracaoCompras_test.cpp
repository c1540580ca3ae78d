// Purchase-order generation against the test server: the candidates by minimum stock, margin and
// supplier, and the open orders written from the rows with a quantity, one per supplier.
#include "ComprasTeste.h"
#include "purchasing/UGeracaoCompras.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace Teste_UGeracaoCompras {

namespace {

class GeracaoComprasTest : public ComprasTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM itens_compras"));
        Exec(QStringLiteral("DELETE FROM compras"));
        Exec(QStringLiteral("DELETE FROM fornecedor_produtos"));
        Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, "
                            "valCompra, valVenda, EstoqueMin) VALUES (105, 10, 'BRINQUEDO', 'UN', 'A', 'T', 1, 2, 9)"));
        Exec(QStringLiteral("DELETE FROM produtos_estoque WHERE idProduto = 105"));
        Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = CASE idProduto WHEN 101 THEN 2 WHEN 102 THEN 12 "
                            "WHEN 103 THEN 2 WHEN 104 THEN 5 ELSE estoque END"));
        // 101 is linked twice to supplier 500 and once to 501; 105 has no stock row.
        Exec(QStringLiteral(
            "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor, fatorConversao) VALUES "
            "(500, 101, 'R-CX', 12), (500, 101, 'R-UN', 1), (501, 101, 'N-101', 1), "
            "(500, 102, 'AR', 1), (501, 103, 'CL', 1), (500, 104, 'SH', 1), (500, 105, 'BR', 1)"));
    }

    static QStringList Lista(const QList<TCandidatoCompra> &l)
    {
        QStringList r;
        for (const TCandidatoCompra &c : l) {
            r << QStringLiteral("%1@%2 %3/%4 %5")
                     .arg(c.idProduto)
                     .arg(c.idFornecedor)
                     .arg(c.estoque.toPlain(), c.estoqueMin.toPlain(), c.ValUn.toPlain());
        }
        return r;
    }
};

TEST_F(GeracaoComprasTest, CandidatesByMinimumMarginAndSupplier)
{
    struct Case
    {
        bool somenteMinimo;
        const char *acima;
        qint64 fornecedor;
        QStringList esperado;
    };
    const Case cases[] = {
        {true, "9", 0, {"101@500 2/5 12.5", "103@501 2/2 8", "101@501 2/5 12.5"}},
        {false, "2,5", 0, {"102@500 12/10 3.2", "101@500 2/5 12.5", "103@501 2/2 8", "101@501 2/5 12.5"}},
        {false, "4", 500, {"102@500 12/10 3.2", "101@500 2/5 12.5", "104@500 5/1 4"}},
        {true, "", 501, {"103@501 2/2 8", "101@501 2/5 12.5"}},
    };
    for (const Case &c : cases) {
        const Currency acima = QuantidadeAcimaMinimoCompra(QString::fromLatin1(c.acima));
        EXPECT_EQ(Lista(CarregarProdutosCompra(*dm->ZConnection, c.somenteMinimo, acima, c.fornecedor))
                      .join(QStringLiteral("; "))
                      .toStdString(),
                  c.esperado.join(QStringLiteral("; ")).toStdString())
            << c.acima << " " << c.fornecedor;
    }
    EXPECT_EQ(QuantidadeAcimaMinimoCompra(QStringLiteral("2,5")), Currency::fromSql(QStringLiteral("2.5")));
    EXPECT_EQ(QuantidadeAcimaMinimoCompra(QStringLiteral("x")), Currency());
}

TEST_F(GeracaoComprasTest, OneOpenOrderPerSupplierFromTheRowsWithAQuantity)
{
    QList<TCandidatoCompra> l =
        CarregarProdutosCompra(*dm->ZConnection, false, QuantidadeAcimaMinimoCompra(QStringLiteral("2,5")), 0);
    ASSERT_EQ(l.size(), 4);
    l[0].QtdeCompra = Currency(10); // 102 of 500
    l[1].QtdeCompra = Currency(4);  // 101 of 500
    l[2].QtdeCompra = Currency();   // 103 of 501: skipped
    l[3].QtdeCompra = Currency(6);  // 101 of 501
    const QDateTime agora(QDate(2024, 5, 6), QTime(14, 20, 0));
    EXPECT_EQ(GerarPedidosCompra(*dm, l, agora), 2);
    const std::string pedidos = Linhas(QStringLiteral(
        "SELECT idCompra, idPessoa, status, dtEmissao, hrEmissao, vTotal FROM compras ORDER BY idCompra"));
    const QStringList p = QString::fromStdString(pedidos).split(QLatin1Char(';'));
    ASSERT_EQ(p.size(), 2) << pedidos;
    EXPECT_EQ(p[0].section(QLatin1Char('|'), 1), QStringLiteral("500|A|2024-05-06|14:20:00|82.00"));
    EXPECT_EQ(p[1].section(QLatin1Char('|'), 1), QStringLiteral("501|A|2024-05-06|14:20:00|75.00"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT c.idPessoa, i.idItem, i.idProduto, i.qtde, i.valUn, i.subTotal "
                                    "FROM itens_compras i JOIN compras c ON c.idCompra = i.idCompra "
                                    "ORDER BY c.idCompra, i.idItem")),
              "500|1|102|10.000|3.200|32.000;500|2|101|4.000|12.500|50.000;501|1|101|6.000|12.500|75.000");
    EXPECT_FALSE(dm->zqCompras->Active());
    EXPECT_FALSE(dm->zqItensCompras->Active());
}

TEST_F(GeracaoComprasTest, NoQuantityWritesNothing)
{
    const QList<TCandidatoCompra> l = CarregarProdutosCompra(*dm->ZConnection, true, Currency(), 0);
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(GerarPedidosCompra(*dm, l, QDateTime::currentDateTime()), 0);
    EXPECT_EQ(GerarPedidosCompra(*dm, {}, QDateTime::currentDateTime()), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM compras")), "0");
}

} // namespace

} // namespace Teste_UGeracaoCompras
