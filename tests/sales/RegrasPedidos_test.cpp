// The sale-order rules: the entry to pay and its change, the RT amount, the down-payment check
// against the plan's minimum, the sale-level discount and surcharge with their caps on a sale in
// memory, and, against the whole schema, the beneficiary by key, the credit figures with the
// server's date, the stored status and the operator's seller, every key bound.
#include "../stock/EstoqueTeste.h"
#include "core/Exception.h"
#include "fiscal/uDtoVenda.h"
#include "sales/RegrasPedidos.h"
#include "sales/uVenda.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_RegrasPedidos {

using namespace RegrasPedidos;
using uDtoItensVenda::TItemVendaDto;

namespace {

Currency RegrasPedidosTest_M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

TEST(RegrasPedidosTest, EntryChangeAndRtFigures)
{
    struct Case
    {
        const char *frete, *entrada, *esperado;
    };
    const Case entradas[] = {
        {"10", "25.554", "35.55"}, {"0", "50", "50"},         {"0", "0.005", "0"},
        {"0", "0.015", "0.02"},    {"1.1", "0.0051", "1.11"},
    };
    for (const Case &c : entradas) {
        EXPECT_EQ(EntradaAPagar(RegrasPedidosTest_M(c.frete), RegrasPedidosTest_M(c.entrada)),
                  RegrasPedidosTest_M(c.esperado))
            << c.frete << " + " << c.entrada;
    }
    EXPECT_EQ(SinalTroco(RegrasPedidosTest_M("-0.01")), TSinalTroco::Negativo);
    EXPECT_EQ(SinalTroco(Currency()), TSinalTroco::Zero);
    EXPECT_EQ(SinalTroco(RegrasPedidosTest_M("50")), TSinalTroco::Positivo);
    EXPECT_EQ(ValorDigitado(QStringLiteral("1.234,5")), RegrasPedidosTest_M("1234.5"));
    EXPECT_EQ(ValorDigitado(QStringLiteral("abc")), Currency());

    struct CaseRT
    {
        const char *pRT, *valor, *esperado;
    };
    const CaseRT rts[] = {
        {"5", "1234.56", "61.728"},
        {"50", "0.0001", "0"},      // 0.00005: an exact half goes to the even 0
        {"50", "0.0003", "0.0002"}, // 0.00015: to the even 0.0002
        {"12.34", "999.99", "123.3988"},
    };
    for (const CaseRT &c : rts) {
        EXPECT_EQ(ValorRT(RegrasPedidosTest_M(c.pRT), RegrasPedidosTest_M(c.valor)), RegrasPedidosTest_M(c.esperado))
            << c.pRT << " % of " << c.valor;
    }
}

TEST(RegrasPedidosTest, DownPaymentAgainstThePlansMinimum)
{
    struct Case
    {
        const char *minimo, *entrada, *total;
        bool abaixo;
    };
    const Case cases[] = {
        {"20", "199.9", "1000", false},                                  // 19,99 %: within 0.01 point
        {"20", "199.8", "1000", true},                                   // 19,98 %
        {"20", "200", "1000", false},   {"100", "999.9", "1000", false}, // 99,99 %
        {"20", "0", "0", false},                                         // no total: no percentage yet
        {"20", "50", "0", false},       {"0", "0", "1000", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EntradaAbaixoDoMinimo(RegrasPedidosTest_M(c.minimo), RegrasPedidosTest_M(c.entrada),
                                        RegrasPedidosTest_M(c.total)),
                  c.abaixo)
            << c.entrada << " of " << c.total << " against " << c.minimo;
    }
    EXPECT_FALSE(PercentualEntrada(Currency(10), Currency()).has_value());
    EXPECT_EQ(PercentualEntrada(Currency(1), Currency(3)), RegrasPedidosTest_M("33.33"));
}

// A sale order in memory: nothing here reads the database.
class RegrasPedidosVendaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        venda = std::make_unique<TVenda>(&conexao, TModoVenda::Pedidos);
        venda->NewVenda();
        for (const char *valor : {"100", "200"}) {
            auto *i = new TItemVendaDto(true);
            i->Qtde = Currency(1);
            i->ValUn = RegrasPedidosTest_M(valor);
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            venda->AddItem(i);
        }
    }
    TVendaDto &d() { return *venda->GetDados(); }
    TConexao conexao;
    std::unique_ptr<TVenda> venda;
};

TEST_F(RegrasPedidosVendaTest, DiscountsAndSurchargesAreCappedOnceAndExcludeEachOther)
{
    struct Case
    {
        TLado lado;
        bool percentual;
        const char *valor;
        const char *pDesconto, *vDesconto, *pAcrescimo, *vAcrescimo;
    };
    const Case cases[] = {
        {TLado::Desconto, false, "500", "100", "300", "0", "0"}, // above the subtotal: the subtotal
        {TLado::Desconto, true, "99.99", "99.99", "299.97", "0", "0"},
        {TLado::Acrescimo, true, "250", "0", "0", "100", "300"}, // above 100 %: 100 %
        {TLado::Desconto, true, "10", "10", "30", "0", "0"},
        {TLado::Acrescimo, false, "900", "0", "0", "100", "300"},
        {TLado::Acrescimo, true, "5", "0", "0", "5", "15"},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_TRUE(AplicarNaVenda(*venda, c.lado, c.percentual, RegrasPedidosTest_M(c.valor))) << c.valor;
        EXPECT_EQ(d().GetPDescontoTotal(), RegrasPedidosTest_M(c.pDesconto)) << c.valor;
        EXPECT_EQ(d().GetVDescontoTotal(), RegrasPedidosTest_M(c.vDesconto)) << c.valor;
        EXPECT_EQ(d().GetPAcrescimoTotal(), RegrasPedidosTest_M(c.pAcrescimo)) << c.valor;
        EXPECT_EQ(d().GetVAcrescimoTotal(), RegrasPedidosTest_M(c.vAcrescimo)) << c.valor;
    }

    // A surcharge in place drops a typed discount; a discount in place is replaced by a new one.
    SetUp();
    ASSERT_TRUE(AplicarNaVenda(*venda, TLado::Acrescimo, true, Currency(10)));
    EXPECT_FALSE(AplicarNaVenda(*venda, TLado::Desconto, true, Currency(5)));
    EXPECT_FALSE(AplicarNaVenda(*venda, TLado::Desconto, false, Currency(5)));
    EXPECT_EQ(d().GetVAcrescimoTotal(), Currency(30));
    EXPECT_TRUE(d().GetVDescontoTotal().isZero());

    // No subtotal: the calculator refuses and nothing is spread.
    TVenda vazia(&conexao, TModoVenda::Pedidos);
    vazia.NewVenda();
    try {
        AplicarNaVenda(vazia, TLado::Desconto, false, Currency(10));
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O valor principal deve ser maior que ZERO."));
    }
}

class RegrasPedidosBancoTest : public EstoqueTeste::Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, tpBeneficiario, tpVendedor, pRT, "
                 "limiteCredito) VALUES (901, 'ARQUITETA ANA', 'N', 'S', 'N', 5, 0), "
                 "(902, 'JOAO CLIENTE', 'S', 'N', 'N', 3.25, 1500), (903, '', 'S', 'N', 'N', 0, 0), "
                 "(904, 'VENDEDOR VITOR', 'N', 'N', 'S', 0, 0), (905, 'SEM CONTAS', 'S', 'N', 'N', 0, 800)",
                 "INSERT INTO setores (idSetor, nome) VALUES (91, 'VENDAS')",
                 "INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (7, 91, 902), (8, 91, 904)",
                 "INSERT INTO contas (idConta, tipo, status, idPessoa, idCaixa, codTipoPg, valor, dtVencimento) "
                 "VALUES (9901, 'C', 'A', 902, 1, '01', 100.5, CURDATE() - INTERVAL 1 DAY), "
                 "(9902, 'C', 'A', 902, 1, '01', 200, CURDATE()), "
                 "(9903, 'C', 'P', 902, 1, '01', 999, CURDATE() - INTERVAL 9 DAY)",
                 "INSERT INTO vendas (idVenda, status, dtVenda) VALUES (9801, 'R', CURDATE()), (9802, '', CURDATE())",
             }) {
            QSqlQuery q(conexao->Db());
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
    }
};

TEST_F(RegrasPedidosBancoTest, BeneficiaryCreditStatusAndSellerByBoundKeys)
{
    const TBeneficiario ana = BuscarBeneficiario(*conexao, 901);
    EXPECT_TRUE(ana.Encontrado);
    EXPECT_EQ(ana.Nome, QStringLiteral("ARQUITETA ANA"));
    EXPECT_EQ(ana.PRT, Currency(5));
    // Any person by key; a person without a name and a key nobody has find nobody.
    EXPECT_EQ(BuscarBeneficiario(*conexao, 902).PRT, RegrasPedidosTest_M("3.25"));
    EXPECT_FALSE(BuscarBeneficiario(*conexao, 903).Encontrado);
    EXPECT_FALSE(BuscarBeneficiario(*conexao, 99999).Encontrado);

    struct Case
    {
        int pessoa;
        const char *limite, *disponivel, *atraso;
    };
    const Case creditos[] = {
        {902, "1500", "1199.5", "100.5"}, // due today is not late; paid accounts do not count
        {905, "800", "800", "0"},
        {99999, "0", "0", "0"},
    };
    for (const Case &c : creditos) {
        const TCredito r = CarregarCredito(*conexao, c.pessoa);
        EXPECT_EQ(r.Limite, RegrasPedidosTest_M(c.limite)) << c.pessoa;
        EXPECT_EQ(r.Disponivel, RegrasPedidosTest_M(c.disponivel)) << c.pessoa;
        EXPECT_EQ(r.EmAtraso, RegrasPedidosTest_M(c.atraso)) << c.pessoa;
    }

    EXPECT_EQ(StatusGravado(*conexao, 9801), QStringLiteral("R"));
    EXPECT_FALSE(StatusGravado(*conexao, 0).has_value());
    EXPECT_FALSE(StatusGravado(*conexao, 99999).has_value());
    QString ultimo;
    EXPECT_TRUE(StatusConfere(StatusGravado(*conexao, 9801), ultimo));
    EXPECT_EQ(ultimo, QStringLiteral("R"));
    EXPECT_FALSE(StatusConfere(QStringLiteral("F"), ultimo));
    EXPECT_TRUE(StatusConfere(QString(), ultimo)); // an empty stored letter passes
    EXPECT_TRUE(StatusConfere(std::nullopt, ultimo));

    EXPECT_EQ(VendedorDoOperador(*conexao, 8), 904);
    EXPECT_EQ(VendedorDoOperador(*conexao, 7), 0); // linked to a person who is no seller
    EXPECT_EQ(VendedorDoOperador(*conexao, 99), 0);
}

} // namespace

} // namespace Teste_RegrasPedidos
