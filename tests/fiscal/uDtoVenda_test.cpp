// The sale records in memory: item and sale totals (ABNT halves, truncation for kind "C", the
// referral value, cancelled items, the interest and freight flags, percentages to 3 decimals),
// the commissions, Find, Clear and Clone, and the plan's instalment intervals.
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoPlanoVendas.h"
#include "fiscal/uDtoVenda.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uDtoVenda {

using uDtoItensVenda::TItemVendaDto;
using uDtoItensVenda::TListaItensVendaDto;

namespace {

Currency cur(const char *text)
{
    bool ok = false;
    const Currency v = Currency::fromSql(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

struct Item
{
    const char *qtde;
    const char *valUn;
    const char *tipo = "P";
    const char *vComissao3 = "0";
    const char *vAcrescimo = "0";
    const char *vAcrRateio = "0";
    const char *vDesconto = "0";
    const char *vDesRateio = "0";
    const char *cancelado = "N";
};

TItemVendaDto *NovoItem(const Item &i, int idItem = 0)
{
    auto *item = new TItemVendaDto;
    item->IdItem = idItem;
    item->Qtde = cur(i.qtde);
    item->ValUn = cur(i.valUn);
    item->Tipo = QString::fromLatin1(i.tipo);
    item->VComissao3 = cur(i.vComissao3);
    item->VAcrescimo = cur(i.vAcrescimo);
    item->VAcrRateio = cur(i.vAcrRateio);
    item->VDesconto = cur(i.vDesconto);
    item->VDesRateio = cur(i.vDesRateio);
    item->Cancelado = QString::fromLatin1(i.cancelado);
    return item;
}

TEST(uDtoVenda, ItemTotals)
{
    struct Case
    {
        const char *nome;
        Item item;
        const char *subTotal;     // GetSubTotal(false)
        const char *subTotalCom3; // GetSubTotal(true)
        const char *total;        // GetTotal(false)
        const char *totalCom3;    // GetTotal(true)
        const char *pAcrescimo;
        const char *pDesconto;
    };
    const Case cases[] = {
        {"3 x 0.3333", {"3", "0.3333"}, "1", "1", "1", "1", "0", "0"},
        {"3 x 0.3333 kind C", {"3", "0.3333", "C"}, "0.99", "0.99", "0.99", "0.99", "0", "0"},
        {"3 x 0.3333 kind c", {"3", "0.3333", "c"}, "0.99", "0.99", "0.99", "0.99", "0", "0"},
        {"half to even below", {"1", "2.625"}, "2.62", "2.62", "2.62", "2.62", "0", "0"},
        {"half to even above", {"1", "2.635"}, "2.64", "2.64", "2.64", "2.64", "0", "0"},
        // 0.12505 exactly: above the half, though four decimals would make it 0.1250.
        {"exact product rounds once", {"0.5", "0.2501"}, "0.13", "0.13", "0.13", "0.13", "0", "0"},
        {"exact product truncates once", {"1.001", "0.999", "C"}, "0.99", "0.99", "0.99", "0.99", "0", "0"},
        {"referral value", {"2", "10", "P", "1"}, "20", "22", "20", "22", "0", "0"},
        {"surcharge of 5 on 30", {"1", "29", "P", "1", "3", "2"}, "29", "30", "34", "35", "16.667", "0"},
        // 9.875 goes to 9.88 by the ABNT rule (7 is odd); 0.125 of 10 is 1.25 %.
        {"discount rounds the total",
         {"1", "10", "P", "0", "0", "0", "0.1", "0.025"},
         "10",
         "10",
         "9.88",
         "9.88",
         "0",
         "1.25"},
        {"subtotal 0", {"0", "10", "P", "0", "5", "0", "1"}, "0", "0", "4", "4", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const std::unique_ptr<TItemVendaDto> item(NovoItem(c.item));
        EXPECT_EQ(item->GetSubTotal(false), cur(c.subTotal));
        EXPECT_EQ(item->GetSubTotal(true), cur(c.subTotalCom3));
        EXPECT_EQ(item->GetTotal(false), cur(c.total));
        EXPECT_EQ(item->GetTotal(true), cur(c.totalCom3));
        EXPECT_EQ(item->GetPAcrescimoTotal(), cur(c.pAcrescimo));
        EXPECT_EQ(item->GetPDescontoTotal(), cur(c.pDesconto));
    }
}

// Commissions are computed on the total without the referral value.
TEST(uDtoVenda, ItemCommissionsWeightsAndArea)
{
    const std::unique_ptr<TItemVendaDto> item(NovoItem({"2", "10", "P", "1", "1", "0", "0.5"}));
    item->PComissaoVendedor = cur("10");
    item->PComissaoGrupoProdutos = cur("2.5");
    item->PComissaoTabelaPreco = cur("12.345");
    item->CustoUn = cur("4.25");
    item->PesoBruto = cur("1.5");
    item->PesoLiquido = cur("1.25");
    EXPECT_EQ(item->GetTotal(false), cur("20.5"));
    EXPECT_EQ(item->GetVComissaoVendedor(), cur("2.05"));
    EXPECT_EQ(item->GetVComissaoGrupoProdutos(), cur("0.5125"));
    EXPECT_EQ(item->GetVComissaoTabelaPreco(), cur("2.5307")); // 2.530725 to four decimals
    EXPECT_EQ(item->GetComissao3(), cur("2"));
    EXPECT_EQ(item->GetCustoTotal(), cur("8.5"));
    EXPECT_EQ(item->GetTotalPesoBruto(), cur("3"));
    EXPECT_EQ(item->GetTotalPesoLiquido(), cur("2.5"));
    EXPECT_EQ(item->GetValUn(true), cur("11"));
    EXPECT_EQ(item->GetValUn(false), cur("10"));
    item->QtdeM2 = cur("2");
    item->AlturaM2 = cur("1.5");
    item->LarguraM2 = cur("0.75");
    EXPECT_EQ(item->GetM2(), QStringLiteral("2 X 1,5 X 0,75"));
}

TEST(uDtoVenda, ItemClearCloneAndFind)
{
    TItemVendaDto item(true);
    EXPECT_EQ(item.Cancelado, QStringLiteral("N"));
    EXPECT_TRUE(item.CobrarTaxaServico);
    item.Nome = QStringLiteral("RACAO");
    item.Qtde = cur("2");
    item.Cancelado = QStringLiteral("S");
    item.CobrarTaxaServico = false;
    item.IdProduto = 5000000000LL;
    const std::unique_ptr<TItemVendaDto> copia = item.Clone();
    item.Clear();
    EXPECT_TRUE(item.Nome.isEmpty());
    EXPECT_EQ(item.Qtde, Currency());
    EXPECT_EQ(item.Cancelado, QStringLiteral("N"));
    EXPECT_TRUE(item.CobrarTaxaServico);
    EXPECT_EQ(item.IdProduto, 0);
    EXPECT_EQ(copia->Nome, QStringLiteral("RACAO"));
    EXPECT_EQ(copia->Cancelado, QStringLiteral("S"));
    EXPECT_FALSE(copia->CobrarTaxaServico);
    EXPECT_EQ(copia->IdProduto, 5000000000LL);

    TListaItensVendaDto lista;
    EXPECT_EQ(lista.Find(1), nullptr);
    TItemVendaDto *primeiro = NovoItem({"1", "1"}, 2);
    lista.Add(NovoItem({"1", "1"}, 1));
    lista.Add(primeiro);
    lista.Add(NovoItem({"1", "1"}, 2));
    EXPECT_EQ(lista.Find(2), primeiro);
    EXPECT_EQ(lista.Find(3), nullptr);
}

// Sale totals walk the items in force only: "S" and any text other than "N" are left out, and
// stay in the list.
TEST(uDtoVenda, SaleTotals)
{
    struct Case
    {
        const char *nome;
        QList<Item> itens;
        const char *adiantado; // one advance payment, "0" for none
        const char *subTotal;  // GetSubTotal(true)
        const char *totalSem;  // GetTotal(true, false, false)
        const char *totalCom;  // GetTotal(true, true, true)
        const char *totalSem3; // GetTotal(false, true, false)
        const char *pAcrescimo;
        int qtdeItens;
    };
    const Case cases[] = {
        {"two items", {{"3", "0.3333"}, {"1", "2.625", "P", "0.5"}}, "0", "4.12", "4.12", "16.67", "11.12", "0", 2},
        {"cancelled items left out",
         {{"2", "10", "P", "1"},
          {"5", "100", "P", "0", "0", "0", "0", "0", "S"},
          {"1", "7", "P", "0", "0", "0", "0", "0", "n"}},
         "0",
         "22",
         "22",
         "34.55",
         "27.5",
         "0",
         1},
        {"only cancelled items",
         {{"5", "100", "P", "0", "0", "0", "0", "0", "S"}},
         "0",
         "0",
         "0",
         "12.55",
         "7.5",
         "0",
         0},
        {"surcharge share of 16.667 %",
         {{"1", "29", "P", "1", "3", "2"}},
         "0",
         "30",
         "35",
         "47.55",
         "41.5",
         "16.667",
         1},
        {"advance payment, no lower bound", {{"1", "3"}}, "5", "3", "-2", "10.55", "5.5", "0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TVendaDto venda;
        venda.VJuros = cur("7.5");
        venda.Frete = cur("5.05");
        int n = 0;
        for (const Item &i : c.itens) {
            venda.Itens.Add(NovoItem(i, ++n));
        }
        if (cur(c.adiantado) != Currency()) {
            auto *pgto = new TPgtoAntecipado;
            pgto->Valor = cur(c.adiantado);
            EXPECT_EQ(venda.LstPgtoParcial.Add(pgto), 0);
        }
        EXPECT_EQ(venda.GetSubTotal(true), cur(c.subTotal));
        EXPECT_EQ(venda.GetTotal(true, false, false), cur(c.totalSem));
        EXPECT_EQ(venda.GetTotal(true, true, true), cur(c.totalCom));
        EXPECT_EQ(venda.GetTotal(false, true, false), cur(c.totalSem3));
        EXPECT_EQ(venda.GetTotalPagoAntecipado(), cur(c.adiantado));
        EXPECT_EQ(venda.GetPAcrescimoTotal(), cur(c.pAcrescimo));
        EXPECT_EQ(venda.GetQtdeItens(), c.qtdeItens);
        EXPECT_EQ(venda.Itens.Count(), c.itens.size());
    }
}

TEST(uDtoVenda, SaleSumsOfItemValues)
{
    TVendaDto venda;
    auto *a = NovoItem({"2", "10", "P", "1", "1", "0.5", "0.25", "0.75"});
    a->CustoUn = cur("4");
    a->PesoBruto = cur("1.5");
    a->PesoLiquido = cur("1.2");
    auto *b = NovoItem({"1", "50", "P", "0", "2", "0", "1", "0"});
    b->CustoUn = cur("30");
    b->PesoBruto = cur("3");
    b->PesoLiquido = cur("2.5");
    auto *cancelado = NovoItem({"9", "9", "P", "9", "9", "9", "9", "9", "S"});
    cancelado->CustoUn = cur("9");
    cancelado->PesoBruto = cur("9");
    cancelado->PesoLiquido = cur("9");
    venda.Itens.Add(a);
    venda.Itens.Add(cancelado);
    venda.Itens.Add(b);
    EXPECT_EQ(venda.GetVAcrescimoTotal(), cur("3.5"));
    EXPECT_EQ(venda.GetVDescontoTotal(), cur("2"));
    EXPECT_EQ(venda.GetCustoVenda(), cur("38"));
    EXPECT_EQ(venda.GetTotalPesoBruto(), cur("6"));
    EXPECT_EQ(venda.GetTotalPesoLiquido(), cur("4.9"));
    EXPECT_EQ(venda.GetComissao3(), cur("2"));
    // 2 of 72 is 2.7777... %.
    EXPECT_EQ(venda.GetPDescontoTotal(), cur("2.778"));
}

// Clear keeps the snapshot and plan objects and empties them; the items are freed.
TEST(uDtoVenda, ClearKeepsSnapshotsAndPlan)
{
    TVendaDto venda;
    EXPECT_EQ(venda.Cliente, nullptr);
    EXPECT_EQ(venda.PlanoVenda, nullptr);
    EXPECT_EQ(venda.Tipo, QStringLiteral("NOR"));
    EXPECT_EQ(venda.TipoFrete, 1);
    EXPECT_EQ(venda.Status, svTodos);
    venda.Cliente = std::make_unique<TPessoaDto>(nullptr);
    venda.Vendedor = std::make_unique<TPessoaDto>(nullptr);
    venda.PlanoVenda = std::make_shared<TPlanoVendasDto>();
    TPessoaDto *cliente = venda.Cliente.get();
    venda.Cliente->Razaosocial = QStringLiteral("FULANO");
    venda.Vendedor->ForceId(7);
    venda.PlanoVenda->IdPlanoVenda = 3;
    venda.PlanoVenda->Intervalo = QStringLiteral("30\\60");
    venda.IdVenda = 9000000000LL;
    venda.Status = svFinalizada;
    venda.TipoFrete = 0;
    venda.Tipo = QStringLiteral("ESP");
    venda.VDesconto = cur("3");
    venda.Itens.Add(NovoItem({"1", "1"}, 1));
    venda.DeleteItems << 4 << 5;
    venda.LstPgtoParcial.Add(new TPgtoAntecipado);

    venda.Clear();
    EXPECT_EQ(venda.Cliente.get(), cliente);
    EXPECT_TRUE(venda.Cliente->Razaosocial.isEmpty());
    EXPECT_EQ(venda.Vendedor->Idpessoa(), 0);
    ASSERT_NE(venda.PlanoVenda, nullptr);
    EXPECT_EQ(venda.PlanoVenda->IdPlanoVenda, 0);
    EXPECT_TRUE(venda.PlanoVenda->Intervalo.isEmpty());
    EXPECT_EQ(venda.IdVenda, 0);
    EXPECT_EQ(venda.Status, svTodos);
    EXPECT_EQ(venda.TipoFrete, 1);
    EXPECT_EQ(venda.Tipo, QStringLiteral("NOR"));
    EXPECT_EQ(venda.VDesconto, Currency());
    EXPECT_TRUE(Datas::IsZeroDate(venda.DtVenda));
    EXPECT_EQ(venda.Itens.Count(), 0);
    EXPECT_TRUE(venda.DeleteItems.isEmpty());
    EXPECT_EQ(venda.LstPgtoParcial.Count(), 0);
}

TEST(uDtoVenda, AdvancePaymentList)
{
    TListaPgtoAntecipado lista;
    auto *a = new TPgtoAntecipado;
    a->IdConta = 5000000001LL;
    a->Valor = cur("10");
    EXPECT_EQ(lista.Add(a), 0);
    auto *b = new TPgtoAntecipado;
    b->Forma = QStringLiteral("DINHEIRO");
    lista.SetObject(0, b);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.GetObject(0), b);
    b->Clear();
    EXPECT_TRUE(b->Forma.isEmpty());
    EXPECT_TRUE(Datas::IsZeroDateTime(b->Lancamento));
}

TEST(uDtoVenda, PlanIntervals)
{
    struct Case
    {
        QString intervalo;
        int parcelas;
        QList<int> dias;
    };
    const Case cases[] = {
        {QStringLiteral("30\\60\\90"), 3, {30, 60, 90}}, {QString(), 0, {}},
        {QStringLiteral("30\\x\\90"), 3, {30, 30, 90}},  {QStringLiteral("30\\\\60"), 3, {30, 30, 60}},
        {QStringLiteral("30\\60\\"), 3, {30, 60, 30}},   {QStringLiteral("45"), 1, {45}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.intervalo.toStdString());
        TPlanoVendasDto plano;
        plano.Intervalo = c.intervalo;
        EXPECT_EQ(plano.GetQtdeParcelas(), c.parcelas);
        EXPECT_EQ(plano.GetIntervalo(), c.dias);
    }
    TPlanoVendasDto plano;
    plano.Nome = QStringLiteral("3X");
    plano.Juros = cur("2");
    plano.IdPlanoVenda = 4;
    plano.Clear();
    EXPECT_TRUE(plano.Nome.isEmpty());
    EXPECT_EQ(plano.Juros, Currency());
    EXPECT_EQ(plano.IdPlanoVenda, 0);
}

} // namespace

} // namespace Teste_uDtoVenda
