// The CF-e sale record: the layout's rounding and truncation rules on the guarded members, the
// item and sale totals, the Law 12,741 value, the apportionment of a sale-level surcharge or
// discount, the code tables, the refusals that keep the old value, and the owning lists.
#include "devices/Dto.SAT.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_Dto_SAT {

namespace {

Currency C(const char *texto)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return c;
}

TItemSATDto *Item(TSATDto &venda, const char *quantidade, const char *unitario, const char *desconto = "0",
                  const char *outro = "0")
{
    TItemSATDto *i = venda.Itens.Add();
    i->Produto()->SetQuantidade(C(quantidade));
    i->Produto()->SetValUnitario(C(unitario));
    i->Produto()->SetValDesconto(C(desconto));
    i->Produto()->SetValOutro(C(outro));
    return i;
}

} // namespace

TEST(SATDto, LayoutArithmetic)
{
    enum Membro { Unitario, Desconto, Subtotal, Total, Lei12741 };
    struct Case
    {
        const char *nome;
        Membro membro;
        bool combustivel;
        const char *quantidade, *unitario, *desconto, *ratDesc;
        const char *nacional, *estadual, *municipal;
        const char *esperado;
    };
    const Case cases[] = {
        {"unit price rounded", Unitario, false, "1", "2.5555", "0", "0", "0", "0", "0", "2.556"},
        {"unit price truncated", Unitario, true, "1", "2.5555", "0", "0", "0", "0", "0", "2.555"},
        {"discount 0.0450 rounded", Desconto, false, "1", "1", "0.0450", "0", "0", "0", "0", "0.04"},
        {"discount 0.0450 truncated", Desconto, true, "1", "1", "0.0450", "0", "0", "0", "0", "0.04"},
        {"discount 0.0550 rounded", Desconto, false, "1", "1", "0.0550", "0", "0", "0", "0", "0.06"},
        {"discount 0.0550 truncated", Desconto, true, "1", "1", "0.0550", "0", "0", "0", "0", "0.05"},
        // 1.005: a dropped 5 followed by nothing leaves the even kept digit.
        {"3 x 0.335 rounded", Subtotal, false, "3", "0.335", "0", "0", "0", "0", "0", "1.00"},
        {"3 x 0.335 truncated", Subtotal, true, "3", "0.335", "0", "0", "0", "0", "0", "1.00"},
        {"3 x 0.345 rounded", Subtotal, false, "3", "0.345", "0", "0", "0", "0", "0", "1.04"},
        {"3 x 0.345 truncated", Subtotal, true, "3", "0.345", "0", "0", "0", "0", "0", "1.03"},
        {"total with own discount and share", Total, false, "1", "10", "0.50", "0.25", "0", "0", "0", "9.25"},
        {"Law 12,741 value", Lei12741, false, "1", "10", "0", "0", "4.20", "18.00", "0", "2.22"},
        // Kept at four decimals: 9.99 x (4.20 + 18.00) % is 2.21778 -> 2.2178 (not 2.22).
        {"Law 12,741 keeps four decimals", Lei12741, false, "1", "9.99", "0", "0", "4.20", "18.00", "0", "2.2178"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TItemSATDto item;
        TProdutoSATDto *p = item.Produto();
        p->EhCombustivel = c.combustivel;
        p->SetQuantidade(C(c.quantidade));
        p->SetValUnitario(C(c.unitario));
        p->SetValDesconto(C(c.desconto));
        p->ValRatDesc = C(c.ratDesc);
        item.Impostos()->Lei12741.Nacional = C(c.nacional);
        item.Impostos()->Lei12741.Estadual = C(c.estadual);
        item.Impostos()->Lei12741.Municipal = C(c.municipal);
        Currency lido;
        switch (c.membro) {
        case Unitario:
            lido = p->ValUnitario();
            break;
        case Desconto:
            lido = p->ValDesconto();
            break;
        case Subtotal:
            lido = p->GetSubtotal();
            break;
        case Total:
            lido = p->GetTotal();
            break;
        case Lei12741:
            lido = item.GetValorLei12741();
            break;
        }
        EXPECT_EQ(C(c.esperado), lido) << toString(lido).toStdString();
        EXPECT_EQ(c.combustivel ? irTruncamento : irArredondamento, p->GetIndRegra());
    }
}

TEST(SATDto, ApportionmentPutsTheRemainderOnTheFirstLargestBase)
{
    struct Case
    {
        const char *nome;
        bool acrescimo;
        QList<const char *> unitarios; // one item each, quantity 1
        const char *valor;
        QList<const char *> partes;
    };
    const Case cases[] = {
        // Factor 0.0333, shares 0.33, remainder 0.01 on the first item.
        {"surcharge 1.00 over 10/10/10", true, {"10", "10", "10"}, "1.00", {"0.34", "0.33", "0.33"}},
        {"discount 1.00 over 10/10/10", false, {"10", "10", "10"}, "1.00", {"0.34", "0.33", "0.33"}},
        // Factor 0.0143; shares 0.14, 0.29, 0.29, 0.29 sum 1.01: -0.01 on the second item,
        // the first of the equal largest bases.
        {"remainder stays on the earlier equal base",
         true,
         {"10", "20", "20", "20"},
         "1.00",
         {"0.14", "0.28", "0.29", "0.29"}},
        {"exact shares", false, {"25", "75"}, "2.00", {"0.50", "1.50"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TSATDto venda;
        for (const char *u : c.unitarios) {
            TItemSATDto *i = Item(venda, "1", u);
            // The other share goes to zero.
            i->Produto()->ValRatAcr = C("9.99");
            i->Produto()->ValRatDesc = C("9.99");
        }
        if (c.acrescimo) {
            venda.SetAcrecimo(C(c.valor));
        } else {
            venda.SetDesconto(C(c.valor));
        }
        ASSERT_EQ(venda.Itens.Count(), c.partes.size());
        for (qsizetype i = 0; i < c.partes.size(); ++i) {
            const TProdutoSATDto *p = venda.Itens.GetObject(i)->Produto();
            EXPECT_EQ(C(c.partes.at(i)), c.acrescimo ? p->ValRatAcr : p->ValRatDesc) << i;
            EXPECT_EQ(Currency(), c.acrescimo ? p->ValRatDesc : p->ValRatAcr) << i;
        }
        EXPECT_EQ(C(c.valor), c.acrescimo ? venda.GetRatAcrecimo() : venda.GetRatDesconto());
    }
}

TEST(SATDto, ApportionmentRefusesWhatItCannotSpreadAndChangesNothing)
{
    TSATDto vazia;
    EXPECT_THROW(vazia.SetAcrecimo(C("1")), ESat);

    TSATDto semBase;
    Item(semBase, "1", "5", "5"); // base 5 - 5 = 0
    semBase.Itens.GetObject(0)->Produto()->ValRatDesc = C("0.10");
    EXPECT_THROW(semBase.SetDesconto(C("1")), ESat);
    EXPECT_EQ(C("0.10"), semBase.Itens.GetObject(0)->Produto()->ValRatDesc);

    TSATDto venda;
    Item(venda, "1", "10");
    EXPECT_THROW(venda.SetAcrecimo(C("-1")), ESat);
    EXPECT_EQ(Currency(), venda.GetRatAcrecimo());
}

TEST(SATDto, GuardedMembersRefuseNegativesAndKeepTheOldValue)
{
    struct Case
    {
        const char *mensagem;
        std::function<void(TProdutoSATDto &, Currency)> gravar;
        std::function<Currency(const TProdutoSATDto &)> ler;
    };
    const Case cases[] = {
        {"A quantidade deve ser maior ou igual a zero.", &TProdutoSATDto::SetQuantidade, &TProdutoSATDto::Quantidade},
        {"O valor unitário deve ser maior ou igual a zero.", &TProdutoSATDto::SetValUnitario,
         &TProdutoSATDto::ValUnitario},
        {"O valor de desconto deve ser maior ou igual a zero.", &TProdutoSATDto::SetValDesconto,
         &TProdutoSATDto::ValDesconto},
        {"O valor de outros deve ser maior ou igual a zero.", &TProdutoSATDto::SetValOutro, &TProdutoSATDto::ValOutro},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        TProdutoSATDto p;
        c.gravar(p, C("1.5"));
        try {
            c.gravar(p, C("-0.01"));
            ADD_FAILURE() << "no refusal";
        } catch (const ESat &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        EXPECT_EQ(C("1.5"), c.ler(p));
        c.gravar(p, Currency()); // zero is accepted
        EXPECT_EQ(Currency(), c.ler(p));
    }

    TFormaPgtoSATDto linha;
    linha.SetValor(C("20"));
    try {
        linha.SetValor(C("-1"));
        ADD_FAILURE() << "no refusal";
    } catch (const ESat &e) {
        EXPECT_EQ(QStringLiteral("O valor deve ser maior ou igual a zero."), e.message());
    }
    EXPECT_EQ(C("20"), linha.Valor());
}

TEST(SATDto, AnyOtherRuleIsRefusedAsAnIndRegraError)
{
    EXPECT_EQ(C("1.23"), TProdutoSATDto::AplicarRegra(C("1.2345"), 2, irArredondamento));
    EXPECT_EQ(C("1.23"), TProdutoSATDto::AplicarRegra(C("1.2399"), 2, irTruncamento));
    try {
        TProdutoSATDto::AplicarRegra(C("1"), 2, irSem);
        ADD_FAILURE() << "no refusal";
    } catch (const ESatIndRegra &e) {
        EXPECT_EQ(QStringLiteral("Informe se a regra é arredondamento ou truncamento."), e.message());
    }
}

TEST(SATDto, CodeTables)
{
    struct Case
    {
        int (*converter)(const QString &);
        const char *texto;
        int esperado;
    };
    const Case cases[] = {
        {&TICMSSATDto::StringToCst, "000", icms00},   {&TICMSSATDto::StringToCst, "00", -1},
        {&TICMSSATDto::StringToCst, "0000", -1},      {&TICMSSATDto::StringToCst, "", icmsVazio},
        {&TICMSSATDto::StringToCst, "090", icms90},   {&TICMSSATDto::StringToCst, "101", csosn101},
        {&TICMSSATDto::StringToCst, "900", csosn900}, {&TICMSSATDto::StringToCst, "060 ", -1},
        {&TPISSATDto::StringToCst, "", pisVazio},     {&TPISSATDto::StringToCst, "01", pis01},
        {&TPISSATDto::StringToCst, "49", pis49},      {&TPISSATDto::StringToCst, "75", pis75},
        {&TPISSATDto::StringToCst, "1", -1},          {&TCOFINSSATDto::StringToCst, "", cofVazio},
        {&TCOFINSSATDto::StringToCst, "99", cof99},   {&TCOFINSSATDto::StringToCst, "57", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, c.converter(QString::fromLatin1(c.texto))) << c.texto;
    }
    EXPECT_EQ(QStringLiteral("060"), TICMSSATDto::CstToString(icms60));
    EXPECT_EQ(QString(), TICMSSATDto::CstToString(cstPart10));
    EXPECT_EQ(QString(), TICMSSATDto::CstToString(cstRep41));
    EXPECT_EQ(QStringLiteral("500"), TICMSSATDto::CstToString(csosn500));
    EXPECT_EQ(QStringLiteral("98"), TPISSATDto::CstToString(pis98));
    EXPECT_EQ(QStringLiteral("56"), TCOFINSSATDto::CstToString(cof56));
    // Every PIS code converts back to itself: 34 positions, the empty text last.
    EXPECT_EQ(33, int(pisVazio));
    for (int p = 0; p <= int(pisVazio); ++p) {
        EXPECT_EQ(p, TPISSATDto::StringToCst(TPISSATDto::CstToString(TCstPis(p))));
        EXPECT_EQ(p, TCOFINSSATDto::StringToCst(TCOFINSSATDto::CstToString(TCstCofins(p))));
    }
    TICMSSATDto icms;
    icms.CST = icms41;
    EXPECT_EQ(QStringLiteral("041"), icms.CstToString());
}

TEST(SATDto, ItemListNumbersItsItems)
{
    TListaItensSATDto lista;
    for (int i = 0; i < 3; ++i) {
        lista.Add()->Produto()->Codigo = QString::number(i + 1);
    }
    EXPECT_EQ(3, lista.GetObject(2)->Item);
    lista.Delete(0);
    ASSERT_EQ(2, lista.Count());
    EXPECT_EQ(1, lista.GetObject(0)->Item);
    EXPECT_EQ(QStringLiteral("2"), lista.GetObject(0)->Produto()->Codigo);
    EXPECT_EQ(2, lista.GetObject(1)->Item);

    // An item added as it is keeps its number; the next new one follows the last.
    auto *avulso = new TItemSATDto;
    avulso->Item = 7;
    EXPECT_EQ(2, lista.Add(avulso));
    EXPECT_EQ(7, lista.GetObject(2)->Item);
    EXPECT_EQ(8, lista.Add()->Item);

    auto *troca = new TItemSATDto;
    troca->Item = 1;
    lista.SetObject(0, troca);
    EXPECT_EQ(troca, lista.GetObject(0));

    // A new part releases the old one.
    auto produto = std::make_unique<TProdutoSATDto>();
    produto->Nome = QStringLiteral("Novo");
    troca->SetProduto(std::move(produto));
    EXPECT_EQ(QStringLiteral("Novo"), troca->Produto()->Nome);
    EXPECT_THROW(troca->SetProduto(nullptr), ESat);

    TListaItensSATDto vazia;
    EXPECT_EQ(1, vazia.Add()->Item);
}

TEST(SATDto, SaleTotalsAndClear)
{
    TSATDto venda;
    TItemSATDto *a = Item(venda, "2", "10", "1.00", "0.50");
    a->Produto()->ValRatDesc = C("0.30");
    a->Impostos()->ICMS.Valor = C("3.24");
    a->Impostos()->PIS.Valor = C("0.30");
    a->Impostos()->COFINS.Valor = C("1.37");
    a->Impostos()->Lei12741.Nacional = C("10");
    TItemSATDto *b = Item(venda, "1", "5.555");
    b->Produto()->ValRatAcr = C("0.20");
    b->Impostos()->ICMS.Valor = C("1");
    venda.Pagamento.Add()->SetValor(C("20"));
    TFormaPgtoSATDto *cartao = venda.Pagamento.Add();
    cartao->Codigo = 3;
    cartao->SetValor(C("5"));

    struct Case
    {
        const char *nome;
        Currency (TSATDto::*total)() const;
        const char *esperado;
    };
    const Case cases[] = {
        {"subtotal", &TSATDto::GetSubtotal, "25.56"}, // 20.00 + 5.56
        {"total", &TSATDto::GetTotal, "24.96"},       // 20 - 1.30 + 0.50 = 19.20; 5.56 + 0.20 = 5.76
        {"own surcharge", &TSATDto::GetAcrecimo, "0.50"},
        {"own discount", &TSATDto::GetDesconto, "1.00"},
        {"surcharge shares", &TSATDto::GetRatAcrecimo, "0.20"},
        {"discount shares", &TSATDto::GetRatDesconto, "0.30"},
        {"all surcharges", &TSATDto::GetTotalAcrecimo, "0.70"},
        {"all discounts", &TSATDto::GetTotalDesconto, "1.30"},
        {"paid", &TSATDto::GetTotalPago, "25"},
        {"ICMS", &TSATDto::GetValorICMS, "4.24"},
        {"PIS", &TSATDto::GetValorPIS, "0.30"},
        {"COFINS", &TSATDto::GetValorCOFINS, "1.37"},
        {"Law 12,741", &TSATDto::GetValorLei12741, "1.92"}, // 10 % of 19.20
    };
    for (const Case &c : cases) {
        EXPECT_EQ(C(c.esperado), (venda.*c.total)()) << c.nome;
    }
    EXPECT_EQ(1, venda.Pagamento.GetObject(0)->Codigo); // a new line is money

    venda.Destinatario.CnpjCpf = QStringLiteral("14808815893");
    venda.Destinatario.Endereco.Cidade = QStringLiteral("Campinas");
    venda.InfCpl = QStringLiteral("obs");
    venda.Chave = QStringLiteral("CFe1");
    venda.Data = QDate(2024, 5, 1);
    venda.Hora = QTime(10, 0);
    venda.NumCFe = 9;
    venda.NumSerie = 900004019;
    venda.Clear();
    EXPECT_TRUE(venda.Destinatario.CnpjCpf.isEmpty());
    EXPECT_TRUE(venda.Destinatario.Endereco.Cidade.isEmpty());
    EXPECT_TRUE(venda.Itens.IsEmpty());
    EXPECT_TRUE(venda.Pagamento.IsEmpty());
    EXPECT_TRUE(venda.InfCpl.isEmpty());
    EXPECT_TRUE(venda.Chave.isEmpty());
    EXPECT_FALSE(venda.Data.isValid());
    EXPECT_FALSE(venda.Hora.isValid());
    EXPECT_EQ(0, venda.NumCFe);
    EXPECT_EQ(0, venda.NumSerie);

    TItemSATDto item;
    item.Item = 4;
    item.Produto()->SetQuantidade(C("2"));
    item.Impostos()->ICMS.CST = icms00;
    item.Impostos()->PIS.CST = pis01;
    item.Clear();
    EXPECT_EQ(0, item.Item);
    EXPECT_EQ(Currency(), item.Produto()->Quantidade());
    EXPECT_EQ(icmsVazio, item.Impostos()->ICMS.CST);
    EXPECT_EQ(pisVazio, item.Impostos()->PIS.CST);
    EXPECT_EQ(cofVazio, item.Impostos()->COFINS.CST);
    EXPECT_EQ(omNacional, item.Impostos()->ICMS.orig);
}

} // namespace Teste_Dto_SAT
