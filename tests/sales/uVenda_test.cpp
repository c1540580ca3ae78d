// The sale object: item numbering and cancelling, the four sale-level spreads (a case table and a
// property check over random sales), the plan figures, the payment lines with their change, the
// commission and its spread over the lines; then, against the private server with the accounts
// poster, the receivables, the commission-3 and RT payables and the commission rows, each case
// rolled back.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/URelogio.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "devices/Dto.SAT.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/URaizXML.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/RegrasPedidos.h"
#include "sales/uBloVenda.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/URelatoriosEstoque.h"

#include "ImpressaoQt.h"
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace Teste_uVenda {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoFormaPgto::TTipoFormaPgto;
using uDtoItensVenda::TItemVendaDto;

// Expected amounts are written as decimal text and parsed, so no binary floating point enters a
// comparison. Text with four decimals such as "353.7333" keeps them all, because the type counts
// in steps of 0.0001.
Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

// Allocates an item that a sale takes over through AddItem; an item that is refused stays with the
// test, which must delete it. With the default quantity of 1 the unit price is also the line
// total, so the case tables can be read directly as sale totals.
TItemVendaDto *Item(const char *valUn, const char *tipo = "P", const char *qtde = "1")
{
    auto *i = new TItemVendaDto(true);
    i->Qtde = M(qtde);
    i->ValUn = M(valUn);
    i->Tipo = QLatin1String(tipo);
    i->Un = QStringLiteral("UN");
    return i;
}

// The message of what `f` raises, prefixed by the class; empty when it raises nothing.
QString Erro(const std::function<void()> &f)
{
    // Handlers are tried in the order written, so the specific classes stand before Exception; a
    // base class listed first would take their errors and the expected "EParamError: " or
    // "EPropertyError: " prefix would be lost. Anything thrown that is not one of these three
    // types leaves the function and fails the test in GoogleTest itself.
    try {
        f();
    } catch (const EParamError &e) {
        return QStringLiteral("EParamError: ") + e.message();
    } catch (const EPropertyError &e) {
        return QStringLiteral("EPropertyError: ") + e.message();
    } catch (const Exception &e) {
        return QStringLiteral("Exception: ") + e.message();
    }
    return QString();
}

// A sale on a connection that is never opened: nothing here reads the database.
class VendaTest : public ::testing::Test
{
protected:
    // The sales in the test bodies are built with the address of this member. As part of the
    // fixture it is constructed before the body runs and destroyed after it, so it outlives those
    // sales. GoogleTest makes a new fixture per test, so no state is carried over.
    TConexao conexao;
};

// AddItem and DeletarItem return list positions from 0, while IdItem starts at 1, and the two
// drift apart after a removal. Trace: items 1, 2, 3; removing position 1 leaves 1, 3; the next
// item gets 3 + 1 = 4; removing that one makes 3 the highest again, so the next item gets 4 once
// more.
TEST_F(VendaTest, ItemsAreNumberedAfterTheHighestAndCancelledOnesStay)
{
    TVenda venda(&conexao, TModoVenda::VendaBalcao);
    // A counter sale has no payment list until NewVenda creates one. Code that adds payment lines
    // must therefore call NewVenda or SetPagamento first, or it would work on an empty pointer.
    EXPECT_FALSE(venda.GetListaFormaPgto());
    EXPECT_TRUE(venda.NewVenda());
    ASSERT_TRUE(venda.GetListaFormaPgto());
    TVendaDto &v = *venda.GetDados();
    for (int n = 0; n < 3; ++n) {
        const TReturnInteger r = venda.AddItem(Item("10"));
        EXPECT_FALSE(r.HasError);
        EXPECT_EQ(n, r.Value);
        // The date is stamped by AddItem, since Item() leaves it unset. A run that crosses
        // midnight between the two calls would compare different days.
        EXPECT_EQ(QDate::currentDate(), v.Itens[n]->DtInclusao);
    }
    EXPECT_TRUE(venda.RegistroAlterado());
    // Removing item 2 keeps 4 for the next; removing the last frees its number.
    EXPECT_EQ(1, venda.DeletarItem(v.Itens[1]));
    EXPECT_EQ(4, v.Itens[venda.AddItem(Item("1")).Value]->IdItem);
    EXPECT_EQ(2, venda.DeletarItem(v.Itens[2]));
    EXPECT_EQ(4, v.Itens[venda.AddItem(Item("1")).Value]->IdItem);
    EXPECT_TRUE(v.DeleteItems.isEmpty()) << "a sale not stored yet has no rows to delete";

    // A stored sale lists what it removes; an item edited in place stays the list's own.
    v.IdVenda = 50;
    // The sale now holds the numbers 1, 3 and 4. With IdVenda set to 50 it counts as stored, and
    // from here a removal must also be remembered, because a database row would otherwise stay
    // behind after the next save.
    TItemVendaDto *primeiro = v.Itens[0];
    EXPECT_EQ(0, venda.DeletarItem(primeiro));
    EXPECT_EQ(QList<int>{1}, v.DeleteItems);
    // After the removal the list is 3, 4. Passing EditarItem the very object the list already
    // holds must leave both the pointer and DeleteItems alone; listing the number here would
    // delete the row that was merely edited.
    TItemVendaDto *emLugar = v.Itens[0];
    emLugar->Nome = QStringLiteral("EDITADO");
    venda.EditarItem(emLugar);
    EXPECT_EQ(emLugar, v.Itens[0]);
    EXPECT_EQ(QList<int>{1}, v.DeleteItems);
    auto *novo = Item("7");
    // A different object with the number of an item in the list takes that item's position. The
    // replaced item's number 4 joins the 1 in DeleteItems, so the old row goes before the new one
    // is written under the same number.
    novo->IdItem = v.Itens[1]->IdItem;
    venda.EditarItem(novo);
    EXPECT_EQ(novo, v.Itens[1]);
    EXPECT_EQ((QList<int>{1, 4}), v.DeleteItems);
    venda.LimparItensDeletados();
    EXPECT_TRUE(v.DeleteItems.isEmpty());

    // A cancelled item keeps its place and number and counts for neither document.
    v.Itens.Clear();
    // With the list cleared numbering starts again: the service gets 1 and the product 2.
    // CriarServico depends on a live item of kind "S" and CriarMovimentacao on the live product,
    // so cancelling the product turns off the movement and leaves the service document. The next
    // item gets 3, which shows that a cancelled item still counts as the highest number.
    venda.AddItem(Item("10", "S"));
    venda.AddItem(Item("10", "P"));
    EXPECT_TRUE(venda.CriarMovimentacao());
    EXPECT_TRUE(venda.CriarServico());
    venda.CancelItem(v.Itens[1]);
    EXPECT_EQ(QStringLiteral("S"), v.Itens[1]->Cancelado);
    EXPECT_EQ(2, v.Itens.Count());
    EXPECT_FALSE(venda.CriarMovimentacao());
    EXPECT_TRUE(venda.CriarServico());
    EXPECT_EQ(3, v.Itens[venda.AddItem(Item("1")).Value]->IdItem);

    // Refusals change nothing.
    auto *fora = Item("1");
    // No item in the sale has the number 99, so both the edit and the cancel look it up in vain
    // and refuse it. The sale does not take a refused item, which is why the test deletes this one
    // itself at the end.
    fora->IdItem = 99;
    struct Caso
    {
        const char *nome;
        // Each refusal is held as a call to be made later, so the loop can run it inside Erro and
        // compare the class and the message together. The lambdas capture the sale by reference,
        // so they work on the state left by the steps above.
        std::function<void()> f;
        const char *erro;
    } const casos[] = {
        {"no item to add", [&] { venda.AddItem(nullptr); }, "EParamError: O items está em branco."},
        {"the same item twice", [&] { venda.AddItem(v.Itens[0]); }, "EParamError: O item já está na venda."},
        {"no item to remove", [&] { venda.DeletarItem(nullptr); }, "EParamError: O items está em branco."},
        {"an edit of a number not in the sale", [&] { venda.EditarItem(fora); },
         "EParamError: O items está em branco."},
        {"a cancel of a number not in the sale", [&] { venda.CancelItem(fora); },
         "EParamError: O items está em branco."},
        {"a negative customer", [&] { venda.SetCliente(-1); },
         "EParamError: A ID do cliente deve ser maior ou igual a zero."},
        {"a negative seller", [&] { venda.SetVendedor(-1); },
         "EParamError: A ID do vendedor deve ser maior ou igual a zero."},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(QString::fromUtf8(c.erro), Erro(c.f)) << c.nome;
    }
    // The three items are those from before the refusals: the cancelled product, the service and
    // the last one added. A count of 4 would mean that the duplicate or the item numbered 99 had
    // been let in.
    EXPECT_EQ(3, v.Itens.Count());
    delete fora;

    // Clear starts the next sale; the payment list object stays, emptied.
    const auto lista = venda.GetListaFormaPgto();
    // The line is added through the shared pointer held here, and Clear empties the same object.
    // Holders of the list therefore see it become empty instead of keeping the lines of the
    // previous sale; whoever needs them afterwards must copy them first.
    lista->Add(new TFormaPgtoDto);
    venda.Clear();
    EXPECT_EQ(0, v.Itens.Count());
    EXPECT_FALSE(venda.RegistroAlterado());
    EXPECT_EQ(lista, venda.GetListaFormaPgto());
    EXPECT_EQ(0, lista->Count());
}

// The values must stay 0 to 3 without gaps: the random test draws a number in that range and casts
// it to Op. A new kind of spread also needs its case in Aplicar, its side in EhDesconto and a
// wider draw.
enum class Op { ValDesc, PerDesc, ValAcr, PerAcr };

// Turns a spread into data, so that the case table and the random test can name the setter as a
// value. With zerar true, the setter also clears the items' own discounts and surcharges, which
// the table checks with planted values.
void Aplicar(TVenda &venda, Op op, Currency valor, bool zerar)
{
    switch (op) {
    case Op::ValDesc:
        venda.SetValDesconto(valor, zerar);
        break;
    case Op::PerDesc:
        venda.SetPerDesconto(valor, zerar);
        break;
    case Op::ValAcr:
        venda.SetValAcrescimo(valor, zerar);
        break;
    case Op::PerAcr:
        venda.SetPerAcrescimo(valor, zerar);
        break;
    }
}

// Tells which of an item's two share fields a spread writes: VDesRateio for a discount, VAcrRateio
// for a surcharge. The callers take the other field as the one that must be zero afterwards.
bool EhDesconto(Op op)
{
    return op == Op::ValDesc || op == Op::PerDesc;
}

// Shares are proportional to the unit prices and rounded to cents, and one item, the carrier,
// absorbs the difference. 0.10 over three of 1.00 rounds to 0.03 each, 0.09 in all, so the first
// takes 0.04. At 99.99 per cent of 30/30/40 the rounded shares 30 + 30 + 40 pass 99.99 by a cent,
// so the third falls to 39.99.
TEST_F(VendaTest, SpreadsOverTheLiveItems)
{
    struct Antes
    {
        Op op;
        const char *valor;
    };
    struct Caso
    {
        const char *nome;
        // The sign is a marker and is cut off before the price is parsed. "-30" is an item of
        // 30.00 that is added and then cancelled, not a negative price.
        std::vector<const char *> itens; // unit prices; a leading '-' marks a cancelled item
        // These run without Zerar and before the snapshot of the shares. They set up the cases
        // where a second spread must replace the first, as when a surcharge of 5 gives way to a
        // discount of 10.
        std::vector<Antes> antes;        // spreads made first
        Op op;
        // The upper limits differ by setter. A value equal to the subtotal is accepted, so 100.00
        // on 100.00 passes and 100.01 does not, while a percentage must stay below 100: 99.99
        // passes and 100 is refused.
        const char *valor;
        // A value of 0 shows the difference best: without this flag a zero spread leaves the
        // earlier shares of 3, 3 and 4 standing, and with it they go to 0.
        bool zerar;
        // Worked example for an overshoot: 0.39 over 1.35, 1.55, 0.95 and 0.05 is a tenth of each
        // price, 0.135, 0.155, 0.095 and 0.005. Rounded, the first three give 0.14 + 0.16 + 0.10 =
        // 0.40, a cent too much, so the last gets 0 instead of a negative share and the item of
        // 1.55 gives back a cent, ending at 0.15.
        std::vector<const char *> partes; // each item's share of the last spread
        // Null means that the spread must succeed. When a message is given, partes serves for its
        // length alone, since the shares are then compared with those from before the call.
        const char *erro;
    } const casos[] = {
        {"30/30/40 with 10.00", {"30", "30", "40"}, {}, Op::ValDesc, "10", false, {"3", "3", "4"}, nullptr},
        {"three of 1.00 with 0.10", {"1", "1", "1"}, {}, Op::ValDesc, "0.10", false, {"0.04", "0.03", "0.03"}, nullptr},
        {"Zerar: in cents too, the remainder on the first",
         {"10", "10", "10"},
         {},
         Op::ValDesc,
         "10",
         true,
         {"3.34", "3.33", "3.33"},
         nullptr},
        {"Zerar by percentage: in cents",
         {"10", "10", "10"},
         {},
         Op::PerDesc,
         "33.33",
         true,
         {"3.34", "3.33", "3.33"},
         nullptr},
        {"the whole subtotal", {"30", "30", "40"}, {}, Op::ValDesc, "100", false, {"30", "30", "40"}, nullptr},
        {"one cent above the subtotal",
         {"30", "30", "40"},
         {},
         Op::ValDesc,
         "100.01",
         false,
         {"0", "0", "0"},
         "EParamError: O valor do desconto é maior que o valor da venda."},
        {"99.99 per cent, the carrier taking a negative remainder",
         {"30", "30", "40"},
         {},
         Op::PerDesc,
         "99.99",
         false,
         {"30", "30", "39.99"},
         nullptr},
        {"100 per cent",
         {"30", "30", "40"},
         {},
         Op::PerDesc,
         "100",
         false,
         {"0", "0", "0"},
         "EParamError: A porcentagem desconto é maior que o valor da venda."},
        {"a discount replacing a surcharge",
         {"30", "30", "40"},
         {{Op::ValAcr, "5"}},
         Op::ValDesc,
         "10",
         false,
         {"3", "3", "4"},
         nullptr},
        {"a surcharge by percentage", {"33.33", "66.67"}, {}, Op::PerAcr, "10", false, {"3.33", "6.67"}, nullptr},
        {"a cancelled item takes no share", {"30", "-30", "40"}, {}, Op::ValDesc, "7", false, {"3", "0", "4"}, nullptr},
        {"the sum passes the value before the last item: the rest get 0",
         {"0.75", "0.75", "1.15", "0.15"},
         {{Op::ValDesc, "1"}},
         Op::ValDesc,
         "0.02",
         false,
         {"0.01", "0.01", "0", "0"},
         nullptr},
        {"the sum passes the value: the carrier gives back",
         {"1.35", "1.55", "0.95", "0.05"},
         {},
         Op::ValDesc,
         "0.39",
         false,
         {"0.14", "0.15", "0.10", "0"},
         nullptr},
        {"0 without Zerar keeps the shares",
         {"30", "30", "40"},
         {{Op::ValDesc, "10"}},
         Op::ValDesc,
         "0",
         false,
         {"3", "3", "4"},
         nullptr},
        {"0 with Zerar clears them",
         {"30", "30", "40"},
         {{Op::ValDesc, "10"}},
         Op::ValDesc,
         "0",
         true,
         {"0", "0", "0"},
         nullptr},
        {"a value over no live subtotal",
         {"-30"},
         {},
         Op::ValAcr,
         "5",
         false,
         {"0"},
         "EParamError: Não há itens com valor para ratear o acréscimo."},
        {"a percentage over no live subtotal", {"-30"}, {}, Op::PerAcr, "5", false, {"0"}, nullptr},
        {"a negative discount",
         {"10"},
         {},
         Op::ValDesc,
         "-1",
         false,
         {"0"},
         "EParamError: O valor do Desconto deve ser maior ou igual a zero."},
        {"a negative surcharge percentage",
         {"10"},
         {},
         Op::PerAcr,
         "-1",
         false,
         {"0"},
         "EParamError: A porcentagem do Acréscimo deve ser maior ou igual a zero."},
    };
    for (const Caso &c : casos) {
        // Names the case in the report of a failing check inside the loop; the line number alone
        // would be the same for all the rows of the table.
        SCOPED_TRACE(c.nome);
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        TVendaDto &v = *venda.GetDados();
        for (const char *p : c.itens) {
            // The flag is taken from the text before the item exists, because the item has to be
            // in the sale before it can be cancelled: CancelItem refuses a number it does not find
            // in the list.
            const bool cancelado = p[0] == '-';
            TItemVendaDto *i = Item(cancelado ? p + 1 : p);
            // Marker values for the item's own discount and surcharge. They play no part in the
            // expected shares, which follow from the unit prices alone, and show after the spread
            // whether Zerar cleared them or a plain spread left them at 1 and 2.
            i->VDesconto = M("1");
            i->PAcrescimo = M("2");
            venda.AddItem(i);
            if (cancelado) {
                venda.CancelItem(i);
            }
        }
        for (const Antes &a : c.antes) {
            Aplicar(venda, a.op, M(a.valor), false);
        }
        // Taken after the preparatory spreads and right before the one under test, so a refusal is
        // measured against the state it met and not against a fresh sale.
        std::vector<Currency> antes;
        for (const TItemVendaDto *i : v.Itens) {
            antes.push_back(EhDesconto(c.op) ? i->VDesRateio : i->VAcrRateio);
        }
        const QString erro = Erro([&] { Aplicar(venda, c.op, M(c.valor), c.zerar); });
        EXPECT_EQ(c.erro ? QString::fromUtf8(c.erro) : QString(), erro);
        // An ASSERT rather than an EXPECT: partes is indexed by item position in the loop below,
        // and a row of the table with too few shares would be read past its end.
        ASSERT_EQ(c.partes.size(), size_t(v.Itens.Count()));
        for (qsizetype k = 0; k < v.Itens.Count(); ++k) {
            const TItemVendaDto &i = *v.Itens[k];
            const Currency parte = EhDesconto(c.op) ? i.VDesRateio : i.VAcrRateio;
            // A sale carries either a discount or a surcharge at sale level. After a spread the
            // opposite share of a live item must be zero, even where the case first made a spread
            // of the other kind.
            const Currency outra = EhDesconto(c.op) ? i.VAcrRateio : i.VDesRateio;
            if (c.erro) {
                EXPECT_EQ(antes[k], parte) << "item " << k << " changed by a refused spread";
                continue;
            }
            EXPECT_EQ(M(c.partes[k]), parte) << "item " << k;
            // Cancelled items are left out of the checks on the other share and the markers; for
            // them the table fixes just the share of 0 in the spread itself.
            if (i.EmVigor()) {
                EXPECT_EQ(Currency(), outra) << "item " << k;
                EXPECT_EQ(c.zerar ? Currency() : M("1"), i.VDesconto) << "item " << k;
                EXPECT_EQ(c.zerar ? Currency() : M("2"), i.PAcrescimo) << "item " << k;
            }
        }
    }
}

// Random sales: the shares of every spread are whole cents, add up to its value and none is below 0.
TEST_F(VendaTest, SharesAlwaysAddUpAndAreNeverNegative)
{
    // The fixed seed makes a failing round repeatable, and the messages print its number. The
    // standard fixes the output of mt19937 but not the algorithm of uniform_int_distribution, so
    // another standard library may produce other sales from the same seed.
    std::mt19937 gerador(20260316);
    std::uniform_int_distribution<int> qtdeItens(1, 7);
    // Prices are drawn in cents: up to 2,000.00 here and up to 3.00 from the next distribution.
    // One draw in four of moeda picks the wide range, so most sales mix small prices, where a cent
    // of rounding weighs most.
    std::uniform_int_distribution<int> centavos(0, 200000);
    std::uniform_int_distribution<int> pequeno(0, 300);
    std::uniform_int_distribution<int> moeda(0, 3);
    std::uniform_int_distribution<int> operacao(0, 3);
    int feitos = 0;
    for (int rodada = 0; rodada < 3000; ++rodada) {
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        TVendaDto &v = *venda.GetDados();
        const int n = qtdeItens(gerador);
        for (int k = 0; k < n; ++k) {
            // Small prices often, so that rounding matters.
            const int c = moeda(gerador) == 0 ? centavos(gerador) : pequeno(gerador);
            TItemVendaDto *i = Item("0");
            // The raw unit is 0.0001, so a cent is 100 raw units: 333 cents become raw 33300,
            // which is 3.33. The same factor explains the division by 100 when a value is drawn
            // and the modulo 100 that tests for whole cents.
            i->ValUn = Currency::fromRaw(qint64(c) * 100);
            venda.AddItem(i);
            // The first item is kept live, so a sale has at least one live item. Its price may
            // still be drawn as 0, so a subtotal of zero remains possible and is handled below.
            if (moeda(gerador) == 0 && k > 0) {
                venda.CancelItem(i);
            }
        }
        const Currency base = v.GetSubTotal(true);
        // Without a live subtotal there is nothing to spread over, and the draw of a value from 1
        // to 0 cents below would break the precondition of the distribution. Such rounds are
        // skipped and not counted in feitos.
        if (base.isZero()) {
            continue;
        }
        const Op op = Op(operacao(gerador));
        const bool zerar = moeda(gerador) == 0;
        const bool percentual = op == Op::PerDesc || op == Op::PerAcr;
        // The ranges keep clear of the refusals: percentages run from 0.01 to 99.99, since 100 is
        // refused, and values from one cent to the whole subtotal, which is still accepted. Any
        // exception here therefore points to the spread itself.
        Currency valor =
            percentual
                ? Currency::fromRaw(qint64(std::uniform_int_distribution<int>(1, 9999)(gerador)) * 100)
                : Currency::fromRaw(qint64(std::uniform_int_distribution<qint64>(1, base.raw() / 100)(gerador)) * 100);
        // A surcharge has no upper limit at the subtotal, so it sometimes gets a value from 0.01
        // to 3.01 regardless of it, which can be more than the sale is worth. A discount could not
        // take this path, as one above the subtotal raises.
        if (op == Op::ValAcr && moeda(gerador) == 0) {
            valor = Currency::fromRaw(qint64(pequeno(gerador) + 1) * 100);
        }
        Aplicar(venda, op, valor, zerar);
        // The percentage is applied to the whole subtotal and rounded once, and the shares must
        // add up to that figure, not to the sum of separately rounded percentages. Dividing first
        // loses nothing: a subtotal in whole cents such as 33.33 becomes 0.3333, which fits the
        // four decimals.
        const Currency alvo = percentual ? TCalculo::ArredondamentoProduto(valor, base / Currency(100), 2) : valor;
        Currency soma;
        for (const TItemVendaDto *i : v.Itens) {
            if (!i->EmVigor()) {
                continue;
            }
            const Currency parte = EhDesconto(op) ? i->VDesRateio : i->VAcrRateio;
            EXPECT_GE(parte, Currency()) << "round " << rodada;
            EXPECT_EQ(0, parte.raw() % 100) << "round " << rodada << ": a share in whole cents";
            soma += parte;
        }
        EXPECT_EQ(alvo, soma) << "round " << rodada << " value " << valor.toSql().toStdString();
        ++feitos;
    }
    // Guards the test against itself. If the draws gave too many sales without a subtotal, the
    // loop would skip its way to success, so more than 2,500 of the 3,000 rounds must really have
    // been checked.
    EXPECT_GT(feitos, 2500);
}

// The minimum down payment and the interest are percentages, and the interval is a list of days
// separated by backslashes, one entry per instalment; an empty text means no instalments. The
// payment codes 01 and 03 match rows of the test schema, and tests that need another code for the
// instalments overwrite it.
std::shared_ptr<TPlanoVendasDto> Plano(const char *entradaMin, const char *juros, const char *intervalo)
{
    auto p = std::make_shared<TPlanoVendasDto>();
    p->IdPlanoVenda = 1;
    p->Nome = QStringLiteral("PLANO");
    p->EntradaMin = M(entradaMin);
    p->Juros = M(juros);
    p->Intervalo = QLatin1String(intervalo);
    p->CodTipoPgEnt = QStringLiteral("01");
    p->CodTipoPgPar = QStringLiteral("03");
    return p;
}

TEST_F(VendaTest, PlanFigures)
{
    struct Caso
    {
        const char *nome;
        const char *entradaMin, *juros, *intervalo;
        const char *entrada, *vEntrada, *vJuros, *vParcela;
        qint64 parcelas;
    } const casos[] = {
        {"the worked example", "10", "2", "30\\60\\90", "S", "100", "55.08", "318.36", 3},
        {"no minimum: all financed", "0", "2", "30\\60\\90", "N", "0", "61.2", "353.7333", 3},
        {"no instalments: all up front", "10", "2", "", "S", "100", "0", "0", 0},
        {"a minimum of 100", "100", "2", "", "S", "1000", "0", "0", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TVenda venda(&conexao, TModoVenda::Pedidos);
        venda.AddItem(Item("1000"));
        // The three flags record what the operator was allowed to exceed under the former plan.
        // They are raised here so that the check below proves that attaching a plan takes them
        // back.
        venda.DescontoMaior = venda.AcrescimoMaior = venda.EntradaMenor = true;
        venda.SetPlanoVenda(Plano(c.entradaMin, c.juros, c.intervalo));
        const TVendaDto &v = *venda.GetDados();
        EXPECT_EQ(QLatin1String(c.entrada), v.Entrada);
        EXPECT_EQ(M(c.vEntrada), v.VEntrada);
        EXPECT_EQ(M(c.vJuros), v.VJuros);
        EXPECT_EQ(M(c.vParcela), v.VParcela);
        EXPECT_EQ(c.parcelas, v.QtdeParcelas);
        EXPECT_FALSE(venda.DescontoMaior || venda.AcrescimoMaior || venda.EntradaMenor);
        EXPECT_TRUE(venda.GetListaFormaPgto()) << "an order gets a payment list";
    }
    EXPECT_EQ(QStringLiteral("EParamError: Informe o plano de vendas"),
              Erro([&] { TVenda(&conexao, TModoVenda::Pedidos).SetPlanoVenda(nullptr); }));

    // An order follows every change; a down payment typed below the minimum survives one with
    // EntradaMenor, one above the total is brought back to the minimum.
    TVenda pedido(&conexao, TModoVenda::Pedidos);
    // The trace: 1,000 gives a minimum of 100, and the second item raises the total to 2,000 and
    // the minimum to 200. The typed 50.555 rounds up to 50.56 and stays when the discount lowers
    // the total to 1,900. 5,000 is above the total, so the next item, making 1,901, resets it to
    // 10 per cent.
    pedido.AddItem(Item("1000"));
    pedido.SetPlanoVenda(Plano("10", "2", "30\\60\\90"));
    const TVendaDto &v = *pedido.GetDados();
    pedido.AddItem(Item("1000"));
    EXPECT_EQ(M("200"), v.VEntrada);
    // Must be set before the low down payment is typed. Without it the next change of the sale
    // would be free to lift 50.56 back to the plan's minimum.
    pedido.EntradaMenor = true;
    pedido.SetEntrada(M("50.555"));
    EXPECT_EQ(M("50.56"), v.VEntrada);
    pedido.SetValDesconto(M("100"), false);
    EXPECT_EQ(M("50.56"), v.VEntrada);
    pedido.SetEntrada(M("5000"));
    pedido.AddItem(Item("1"));
    EXPECT_EQ(M("190.1"), v.VEntrada.rounded(2)) << "10 per cent of 1,901.00";
    EXPECT_EQ(QStringLiteral("EParamError: O valor da entrada deve ser maior ou igual a zero."),
              Erro([&] { pedido.SetEntrada(M("-1")); }));
    // A down payment of zero is accepted and also turns the indicator to "N", so the amount and
    // the letter cannot contradict each other.
    pedido.SetEntrada(Currency());
    EXPECT_EQ(QStringLiteral("N"), v.Entrada);

    // The RT value follows the sale too.
    TVenda rt(&conexao, TModoVenda::Pedidos);
    // The percentage is set while the sale is still empty, so VRT can only come from a later
    // recalculation: 5 per cent of 300 is 15.
    rt.GetDados()->PRT = M("5");
    rt.AddItem(Item("300"));
    rt.SetPlanoVenda(Plano("0", "0", "30"));
    EXPECT_EQ(M("15"), rt.GetDados()->VRT);

    // A counter sale recomputes only when the plan is attached.
    TVenda balcao(&conexao, TModoVenda::VendaBalcao);
    // The down payment is worked out on the 1,000 present when the plan is attached. The second
    // item doubles the total and leaves the figure at 100, where an order would have moved to 200.
    // Attaching the plan does not create a payment list here either, unlike in an order.
    balcao.AddItem(Item("1000"));
    balcao.SetPlanoVenda(Plano("10", "2", "30\\60\\90"));
    EXPECT_FALSE(balcao.GetListaFormaPgto());
    balcao.AddItem(Item("1000"));
    EXPECT_EQ(M("100"), balcao.GetDados()->VEntrada);
}

class TVendaComJuros : public TVenda
{
public:
    using TVenda::RatearJuros;
    using TVenda::TVenda;
};

TEST_F(VendaTest, InterestSpread)
{
    TVendaComJuros venda(&conexao, TModoVenda::Pedidos);
    venda.AddItem(Item("30"));
    venda.AddItem(Item("30"));
    venda.AddItem(Item("40"));
    TVendaDto &v = *venda.GetDados();
    // Interest follows the same proportions as the other spreads, 3, 3 and 4 for 10.00 over
    // 30/30/40, but in a field of its own. A sale can therefore carry interest together with a
    // discount or a surcharge.
    venda.RatearJuros(M("10"));
    EXPECT_EQ(M("3"), v.Itens[0]->VJuros);
    EXPECT_EQ(M("4"), v.Itens[2]->VJuros);
    EXPECT_EQ(Currency(), v.Itens[0]->VDesRateio + v.Itens[0]->VAcrRateio) << "only VJuros changes";
    venda.RatearJuros(Currency());
    EXPECT_EQ(Currency(), v.Itens[2]->VJuros);
    EXPECT_EQ(QStringLiteral("EParamError: O valor do juros deve ser maior ou igual a zero."),
              Erro([&] { venda.RatearJuros(M("-0.01")); }));
    for (TItemVendaDto *i : v.Itens) {
        // The flag is set straight on the items, which leaves a sale with items but no live
        // subtotal. A positive amount is then refused, as it would belong to no one, while zero is
        // still accepted because there is nothing to place.
        i->Cancelado = QStringLiteral("S");
    }
    EXPECT_EQ(QStringLiteral("EParamError: Não há itens com valor para ratear os juros."),
              Erro([&] { venda.RatearJuros(M("1")); }));
    venda.RatearJuros(Currency());
}

// Builds a line that the list takes over with Add. cod is the shop's own payment type and tPag the
// fiscal payment code; they are separate so that a test can combine them freely. The description
// becomes "FORMA " and the code, a text the refusal messages quote back.
TFormaPgtoDto *Linha(TTipoFormaPgto tipo, int tPag, const char *valor, const char *cod = "01")
{
    auto *f = new TFormaPgtoDto;
    f->SetCodTipoPg(QLatin1String(cod));
    f->SetDescricao(QStringLiteral("FORMA ") + QLatin1String(cod));
    f->SetTipoNFCe(quint8(tPag));
    f->Tipo = tipo;
    f->Valor = M(valor);
    return f;
}

constexpr auto Entrada = uDtoFormaPgto::tfpEntrada;
constexpr auto Credito = uDtoFormaPgto::tfpCredito;
constexpr auto Parcela = uDtoFormaPgto::tfpParcela;

// A sum may fall short of the total by one cent: 99.99 settles 100.00, 99.98 does not. The change
// is the surplus and is taken from the cash lines first, in list order, then from the other lines
// paid up front. With 6 + 6 + 95 = 107 the change of 7 empties the first cash line and takes 1
// from the second.
TEST_F(VendaTest, PaymentLinesAndTheirChange)
{
    struct L
    {
        TTipoFormaPgto tipo;
        int tPag;
        const char *valor;
    };
    struct Caso
    {
        const char *nome;
        std::vector<L> linhas;
        // Allows a sum below the total. The flag is set on the sale before SetPagamento, because
        // the comparison with the total happens inside that call.
        bool parcial;
        const char *troco;
        // The lines are changed in place, so the caller's own list shows what is left after the
        // change. In the last case 30 + 40 + 5 + 40 = 115 gives 15 back: 5 from the cash, 10 from
        // the card, nothing from the credit line or the instalments.
        std::vector<const char *> depois; // the lines' values afterwards
        const char *erro;
    } const casos[] = {
        {"99.99 on 100.00", {{Entrada, 1, "99.99"}}, false, "0", {"99.99"}, nullptr},
        {"99.98 on 100.00",
         {{Entrada, 1, "99.98"}},
         false,
         "0",
         {"99.98"},
         "EParamError: A soma das formas de pagamento é MENOR que o valor total da venda."},
        {"99.98 paid in part", {{Entrada, 1, "99.98"}}, true, "0", {"99.98"}, nullptr},
        {"99.99 paid in part", {{Entrada, 1, "99.99"}}, true, "0", {"99.99"}, nullptr},
        {"the change off the cash, never off the instalments",
         {{Parcela, 1, "80"}, {Entrada, 1, "30"}},
         false,
         "10",
         {"80", "20"},
         nullptr},
        {"a change above what was paid up front",
         {{Parcela, 1, "120"}},
         false,
         "20",
         {"120"},
         "EPropertyError: O valor do troco é maior que o valor da entrada, por favor reduza o valor do parcelamento."},
        {"a change over two cash lines",
         {{Entrada, 1, "6"}, {Entrada, 1, "6"}, {Parcela, 1, "95"}},
         false,
         "7",
         {"0", "5", "95"},
         nullptr},
        {"cash before the card", {{Entrada, 3, "50"}, {Entrada, 1, "60"}}, false, "10", {"50", "50"}, nullptr},
        {"the cash, then the card, before the credit",
         {{Credito, 5, "30"}, {Entrada, 3, "40"}, {Entrada, 1, "5"}, {Parcela, 1, "40"}},
         false,
         "15",
         {"30", "30", "0", "40"},
         nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        venda.NewVenda();
        venda.AddItem(Item("100"));
        // Kept to show that a refused payment leaves the earlier list attached. The new list
        // replaces it only once the sum and the change have been accepted.
        const auto anterior = venda.GetListaFormaPgto();
        auto lst = std::make_shared<TListaFormaPgto>();
        for (const L &l : c.linhas) {
            lst->Add(Linha(l.tipo, l.tPag, l.valor));
        }
        venda.PagamentoParcial = c.parcial;
        EXPECT_EQ(c.erro ? QString::fromUtf8(c.erro) : QString(), Erro([&] { venda.SetPagamento(lst); }));
        // The change is also checked after a refusal: 120 in instalments on 100 leaves a change of
        // 20 in the sale although the list was turned down. GetTroco alone is therefore no sign
        // that a payment was accepted.
        EXPECT_EQ(M(c.troco), venda.GetTroco());
        EXPECT_EQ(c.erro ? anterior : lst, venda.GetListaFormaPgto());
        for (size_t k = 0; k < c.depois.size(); ++k) {
            EXPECT_EQ(M(c.depois[k]), lst->Items(qsizetype(k))->Valor) << "line " << k;
        }
    }
    TVenda venda(&conexao, TModoVenda::VendaBalcao);
    venda.AddItem(Item("100"));
    EXPECT_EQ(QStringLiteral("EParamError: Forma de pagamento em branco"), Erro([&] { venda.SetPagamento(nullptr); }));
    EXPECT_EQ(Currency(), venda.GetTroco());

    // The list stays the caller's too: the sale shares it, and NewVenda lets it go.
    auto minha = std::make_shared<TListaFormaPgto>();
    minha->Add(Linha(Entrada, 1, "100"));
    // The identifier on a single line is enough to make GetVFPe true; the answer is read from the
    // attached list, so it falls back to false when NewVenda attaches a fresh one.
    minha->Items(0)->IdPagamento = QStringLiteral("FP-1");
    venda.SetPagamento(minha);
    EXPECT_TRUE(venda.GetVFPe());
    venda.NewVenda();
    // NewVenda differs from Clear here. Clear empties the list and keeps the object, while
    // NewVenda empties it and then attaches a new one, so a pointer taken before the call is left
    // holding a list without lines.
    EXPECT_NE(minha, venda.GetListaFormaPgto());
    EXPECT_FALSE(venda.GetVFPe());
    EXPECT_EQ(0, minha->Count()) << "Clear empties the list it held";
}

// One live item of 100.00 makes the commission read as a percentage: 9 stands for 9 per cent. The
// second item is cancelled and carries rates of 10, so including it by mistake would change every
// expected figure.
TEST_F(VendaTest, CommissionByModeAndItsSpreadOverTheLines)
{
    struct Caso
    {
        TTipoComissao modo;
        const char *comissao;
    } const casos[] = {
        {TTipoComissao::Normal, "9"},        {TTipoComissao::ParcelaUnica, "9"}, {TTipoComissao::Item, "3"},
        {TTipoComissao::Compartilhada, "3"}, {TTipoComissao::Mesa, "5"},
    };
    for (const Caso &c : casos) {
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        TItemVendaDto *a = Item("100");
        a->PComissaoGrupoProdutos = M("2");
        a->PComissaoTabelaPreco = M("1");
        a->PComissaoVendedor = M("3");
        venda.AddItem(a);
        TItemVendaDto *b = Item("50");
        b->PComissaoGrupoProdutos = b->PComissaoTabelaPreco = b->PComissaoVendedor = M("10");
        venda.AddItem(b);
        venda.CancelItem(b);
        venda.GetDados()->Vendedor->Comissaovenda = M("5");
        auto plano = Plano("0", "0", "");
        plano->Comissao = M("1");
        venda.SetPlanoVenda(plano);
        // The mode has to be in place before the calculation, which reads it together with the
        // rates of the items, the seller and the plan.
        venda.SetTipoComissao(c.modo);
        venda.CalcularComissaoVenda();
        EXPECT_EQ(M(c.comissao), venda.GetDados()->Comissao) << int(c.modo);
    }

    // The 10.00 is shared in proportion to the lines that take part: 33.33 and 66.67 give 3.33 and
    // 6.67, and three equal lines give 3.34, 3.33 and 3.33 with the odd cent on the first. A line
    // left out is also left out of the base, so beside a freight of 5 the line of 50 receives the
    // whole 10.
    struct Rateio
    {
        const char *nome;
        TTipoComissao modo;
        std::vector<const char *> valores;
        std::vector<bool> rateia;
        std::vector<const char *> partes;
    } const rateios[] = {
        {"33.33 and 66.67", TTipoComissao::Normal, {"33.33", "66.67"}, {true, true}, {"3.33", "6.67"}},
        {"three of 10.00", TTipoComissao::Normal, {"10", "10", "10"}, {true, true, true}, {"3.34", "3.33", "3.33"}},
        {"a freight line takes none", TTipoComissao::Normal, {"5", "50"}, {false, true}, {"0", "10"}},
        {"one instalment: the first positive line that takes part",
         TTipoComissao::ParcelaUnica,
         {"0", "5", "50"},
         {true, false, true},
         {"0", "0", "10"}},
    };
    for (const Rateio &r : rateios) {
        SCOPED_TRACE(r.nome);
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        venda.NewVenda();
        venda.SetTipoComissao(r.modo);
        // In the single-instalment row the first line is worth 0 and the second does not take
        // part, so the whole commission lands on the third. Both conditions are needed to tell
        // "first line" from "first line that counts".
        for (size_t k = 0; k < r.valores.size(); ++k) {
            TFormaPgtoDto *f = Linha(Entrada, 1, r.valores[k]);
            f->RatearComissao = r.rateia[k];
            venda.GetListaFormaPgto()->Add(f);
        }
        venda.GetDados()->Comissao = M("10");
        venda.RatearComissaoFormasPgto();
        for (size_t k = 0; k < r.partes.size(); ++k) {
            EXPECT_EQ(M(r.partes[k]), venda.GetListaFormaPgto()->Items(qsizetype(k))->Comissao) << "line " << k;
        }
    }
}

// ---------------------------------------------------------------- against the private server

constexpr int Operador = 9;
// The numbers here must agree with the rows written by Criar, where they stand as literals in the
// SQL. Changing one side alone leaves accounts that refer to a person, register or operator the
// schema does not have.
constexpr int Caixa = 5;
constexpr int Cliente = 20;
constexpr int Vendedor = 21;

class VendaContasTest : public ::testing::Test
{
protected:
    // Static, so a derived fixture shares these members instead of getting its own. GoogleTest
    // runs one suite after the other, and the set-up of the next suite overwrites both after the
    // previous one has dropped its schema.
    static inline std::unique_ptr<QTemporaryDir> home;
    static inline QString schema;

    static void SetUpTestSuite() { Criar(QStringLiteral("_vcontas")); }

    // The whole schema under the program's database name + sufixo, with the persons, payment
    // types, cash-chart accounts, register and operator every case uses.
    static void Criar(const QString &sufixo)
    {
        // Without a server the suite set-up ends quietly and schema stays as it was. The decision
        // for a single test is made again in SetUp, since a return here does not stop the tests
        // from being started.
        if (!TestDb::Available()) {
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", home->path().toUtf8());
        SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
        // The suffix differs between the suites, which keeps their schemas apart on one server.
        // The name is stored before the schema is created, so the suite's tear-down can also drop
        // one that was built halfway.
        schema = TestDb::Connection().database.toLower() + sufixo;
        if (const QString erro = CriarBaseCompleta(schema); !erro.isEmpty()) {
            // FAIL returns from the function it stands in and therefore needs a void one. The rows
            // below are then not attempted against an incomplete schema.
            FAIL() << erro.toStdString();
        }
        QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("segunda") + sufixo, schema);
        for (const char *sql : {
                 "INSERT INTO pessoas (idPessoa, razaoSocial, diaVencimento) VALUES (20, 'CLIENTE', 0), "
                 "(21, 'VENDEDOR', 0), (22, 'SEGUNDO VENDEDOR', 0), (23, 'ANALISADOR', 0), (30, 'ENTREGADOR', 0), "
                 "(40, 'RESPONSAVEL TECNICO', 0)",
                 "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                 "('02', 'CHEQUE', 2), ('03', 'CARTAO CREDITO', 3), ('04', 'CARTAO DEBITO', 4), "
                 "('06', 'CREDITO LOJA', 6)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C'), ('2.01', 'COMISSOES', 'L', 'D'), ('2.02', 'RT', 'L', 'D')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
             }) {
            TestDb::ExecOn(db, QString::fromUtf8(sql));
        }
    }

    static void TearDownTestSuite()
    {
        // The configuration object is a process-wide instance bound to this suite's file. Deleting
        // it lets the next suite build its own from the new directory.
        TConfigIni::DeleteInstance();
        if (TestDb::Available() && !schema.isEmpty()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
        }
        qunsetenv("KELMORA_HOME");
    }

    void SetUp() override
    {
        // Has to come first: where the server is missing it leaves SetUp before dm is created. dm
        // then stays null, which both TearDown and the derived fixture test for.
        REQUIRE_TEST_DB();
        ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        // Stopped before the connection is used, so no reconnection runs in the middle of a case
        // and breaks the open transaction the whole case depends on.
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QString::number(Operador);
        Configurar();
    }

    // The settings of every case, inside the transaction each case rolls back.
    void Configurar()
    {
        // The settings below are written through the case's own connection and vanish with its
        // rollback, so loops that roll back between rows call this again. The register number and
        // the automatic write-off live outside the database and no rollback restores them; they
        // are set again here because some cases change them.
        IdCaixaAtual = Caixa;
        TConexao &c = *dm->ZConnection;
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
        SetCfgCode(c, Cfg::InfoGeral_codContaCaixaComissaoTerceiros, QStringLiteral("2.01"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaRT, QStringLiteral("2.02"));
        SetCfgInt(c, Cfg::InfoGeral_TipoComissao, 0);
        TConfigIni::GetInstance()->SetBaixaAutomatica(true);
    }

    void TearDown() override
    {
        // dm is null when SetUp stopped early, so it is tested before use. The rollback discards
        // what the case left uncommitted, and the globals are cleared because later tests of the
        // process would otherwise start with this operator and register.
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    // A counter sale (or an order) of one item, stored under id 77 only in memory.
    std::unique_ptr<TVenda> Venda(const char *valor, TModoVenda modo = TModoVenda::VendaBalcao)
    {
        // NewVenda goes first, as it starts an empty sale; the item and the ids set before it
        // would be lost. No row with the number 77 is written here: the number only has to reach
        // the posted accounts, where it shows up in the history text "Venda 77".
        auto venda = std::make_unique<TVenda>(dm->ZConnection, modo);
        venda->NewVenda();
        venda->AddItem(Item(valor));
        TVendaDto &v = *venda->GetDados();
        v.IdVenda = 77;
        v.Cliente->ForceId(Cliente);
        v.Vendedor->ForceId(Vendedor);
        return venda;
    }

    // Rows read inside the sale's open transaction, '|' between columns, '-' for NULL.
    QStringList Linhas(const QString &sql) const { return TestDb::Linhas(dm->ZConnection->Db(), sql); }
    // Rows come in posting order through idConta. A row such as "C|P|VEN|900|20|1/0|Venda
    // 77|1.01|0|100.00|01" reads as kind, status, origin, origin id, person, instalment, history,
    // cash-chart account, days to the due date, value and payment type. Days are used instead of
    // dates so that the expected text does not depend on when the test runs.
    QStringList Contas() const
    {
        return Linhas(QStringLiteral(
            "SELECT tipo, status, tpOrigem, idOrigem, idPessoa, CONCAT(parcela, '/', qtdeParcelas), historico, "
            "codContasCaixa, DATEDIFF(dtVencimento, CURDATE()), valor, codTipoPg FROM contas ORDER BY idConta"));
    }
    int Contar(const char *tabela) const
    {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).value(0).toInt();
    }
    // The counterpart of the DATEDIFF in Contas. One side takes today from this machine and the
    // other from the server, so the two clocks must be on the same day.
    static QString Dias(const QDate &d) { return QString::number(QDate::currentDate().daysTo(d)); }

    // Owns the connection whose address the sales keep. Sales are locals of the test bodies and
    // are gone by the time TearDown resets this.
    std::unique_ptr<TDM1> dm;
};

TEST_F(VendaContasTest, ReceivablesByPaymentKind)
{
    // Each due date one month after the one before, as the poster runs them.
    const QDate d1 = QDate::currentDate().addMonths(1);
    // Adding one month twice is not the same as adding two months: from 31 January the first step
    // gives 28 February and the second 28 March, while two months at once give 31 March. The
    // expected days have to follow the same steps.
    const QString mes = Dias(d1);
    const QString dois = Dias(d1.addMonths(1));
    const QString tres = Dias(d1.addMonths(1).addMonths(1));
    struct Caso
    {
        const char *nome;
        bool baixa;
        // Fills the payment list of a fresh sale for each row. The line is created when the row
        // runs, because the list owns what it is given and a line could not be used for two sales.
        std::function<void(TListaFormaPgto &)> linhas;
        QStringList contas;
        int livro;
    } const casos[] = {
        {"cash written off: a paid account with its cash-book entry",
         true,
         [](TListaFormaPgto &l) { l.Add(Linha(Entrada, 1, "100")); },
         {"C|P|VEN|900|20|1/0|Venda 77|1.01|0|100.00|01"},
         1},
        {"cash not written off: an open account",
         false,
         [](TListaFormaPgto &l) { l.Add(Linha(Entrada, 1, "100")); },
         {"C|A|VEN|900|20|1/0|Venda 77|1.01|0|100.00|01"},
         0},
        {"a credit card due one month later",
         true,
         [](TListaFormaPgto &l) { l.Add(Linha(Entrada, 3, "100", "03")); },
         {QStringLiteral("C|A|VEN|900|20|1/1|Venda 77|1.01|%1|100.00|03").arg(mes)},
         0},
        {"a debit card due today",
         true,
         [](TListaFormaPgto &l) { l.Add(Linha(Entrada, 4, "100", "04")); },
         {"C|A|VEN|900|20|1/1|Venda 77|1.01|0|100.00|04"},
         0},
        {"300.00 in 3",
         true,
         [](TListaFormaPgto &l) {
             TFormaPgtoDto *f = Linha(Parcela, 2, "300", "02");
             f->QtdeParcelas = 3;
             // The due date on the line is that of the first cheque, which therefore falls on the
             // day itself; the other two follow at one month each. The 300.00 divides into three
             // equal accounts.
             f->SetVencimento(QDate::currentDate());
             l.Add(f);
         },
         {"C|A|VEN|900|20|1/3|Venda 77|1.01|0|100.00|02",
          QStringLiteral("C|A|VEN|900|20|2/3|Venda 77|1.01|%1|100.00|02").arg(mes),
          QStringLiteral("C|A|VEN|900|20|3/3|Venda 77|1.01|%1|100.00|02").arg(dois)},
         0},
        {"100.00 in 3 on a credit card, in whole cents",
         true,
         [](TListaFormaPgto &l) {
             TFormaPgtoDto *f = Linha(Parcela, 3, "100", "03");
             f->QtdeParcelas = 3;
             // The same date on a credit card line gives a first instalment one month later.
             // 100.00 in three is 33.34 + 33.33 + 33.33, with the odd cent on the first, so the
             // accounts still add up to the sale.
             f->SetVencimento(QDate::currentDate());
             l.Add(f);
             // A line worth nothing must leave no trace: the row expects just the three card
             // accounts and an empty cash book.
             l.Add(Linha(Entrada, 1, "0"));
         },
         {QStringLiteral("C|A|VEN|900|20|1/3|Venda 77|1.01|%1|33.34|03").arg(mes),
          QStringLiteral("C|A|VEN|900|20|2/3|Venda 77|1.01|%1|33.33|03").arg(dois),
          QStringLiteral("C|A|VEN|900|20|3/3|Venda 77|1.01|%1|33.33|03").arg(tres)},
         0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Must follow the Configurar of the previous round, which turns the write-off back on.
        TConfigIni::GetInstance()->SetBaixaAutomatica(c.baixa);
        auto venda = Venda("100");
        c.linhas(*venda->GetListaFormaPgto());
        // The origin id is the number passed in, 900, while the history names the sale, 77. Using
        // two different numbers shows that neither is taken for the other.
        const TReturnInt64 r = venda->LancarContasVenda(toVenda, 900);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.contas, Contas());
        // The call returns the id of the last account it wrote, which for a line in instalments is
        // that of the last one.
        EXPECT_EQ(Linhas(QStringLiteral("SELECT MAX(idConta) FROM contas")).value(0).toLongLong(), r.Value);
        EXPECT_EQ(c.livro, Contar("livro_caixa"));
        dm->ZConnection->Rollback();
        Configurar();
    }
}

// Every payment code the payment-type screen offers is taken at the counter: cash, "Outros" and
// the instant transfers (PIX 17 and 20, a bank transfer 18: the money is in the account before the
// customer leaves) paid into the cash book, the rest an open receivable (a boleto's is the one the
// boleto is issued from); a code outside the table is still refused.
TEST_F(VendaContasTest, EveryOfferedPaymentCodeIsPosted)
{
    // Credit card, code 3, is the one entry of the table that falls due a month later; the other
    // open receivables are due on the day. "1/0" marks an amount received at the sale and goes
    // with a cash-book entry, and "1/1" a single open instalment. The exception is the cheque,
    // open and yet "1/0".
    const QDate mes = QDate::currentDate().addMonths(1);
    struct Caso
    {
        int tPag;
        QString conta; // status, instalment and days to the due date
        int livro;
    } const casos[] = {
        {1, QStringLiteral("P|1/0|0"), 1},
        {2, QStringLiteral("A|1/0|0"), 0},
        {3, QStringLiteral("A|1/1|") + Dias(mes), 0},
        {4, QStringLiteral("A|1/1|0"), 0},
        {5, QStringLiteral("A|1/1|0"), 0},
        {10, QStringLiteral("A|1/1|0"), 0},
        {11, QStringLiteral("A|1/1|0"), 0},
        {12, QStringLiteral("A|1/1|0"), 0},
        {13, QStringLiteral("A|1/1|0"), 0},
        {15, QStringLiteral("A|1/1|0"), 0},
        {16, QStringLiteral("A|1/1|0"), 0},
        {17, QStringLiteral("P|1/0|0"), 1},
        {18, QStringLiteral("P|1/0|0"), 1},
        {19, QStringLiteral("A|1/1|0"), 0},
        {20, QStringLiteral("P|1/0|0"), 1},
        {21, QStringLiteral("A|1/1|0"), 0},
        {22, QStringLiteral("A|1/1|0"), 0},
        {99, QStringLiteral("P|1/0|0"), 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tPag);
        // The shop's code is the fiscal code padded to two digits, so 1 becomes "01". The byte
        // array is a named local because Linha is handed a pointer into it, which a temporary
        // would not keep alive.
        const QByteArray cod = QByteArray::number(c.tPag).rightJustified(2, '0');
        QSqlQuery tipo(dm->ZConnection->Db());
        // Codes such as 01 and 03 already exist in the schema and others do not; the update branch
        // lets one statement serve both. The row disappears with the rollback at the end of the
        // round.
        ASSERT_TRUE(tipo.exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('%1', 'FORMA "
                                             "%1', %2) ON DUPLICATE KEY UPDATE tPag = %2")
                                  .arg(QString::fromLatin1(cod))
                                  .arg(c.tPag)))
            << tipo.lastError().text().toStdString();
        auto venda = Venda("100");
        venda->GetListaFormaPgto()->Add(Linha(Entrada, c.tPag, "100", cod.constData()));
        const TReturnInt64 r = venda->LancarContasVenda(toVenda, 900);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(QStringList{c.conta + QStringLiteral("|100.00|") + QString::fromLatin1(cod)},
                  Linhas(QStringLiteral("SELECT status, CONCAT(parcela, '/', qtdeParcelas), "
                                        "DATEDIFF(dtVencimento, CURDATE()), valor, codTipoPg FROM contas")));
        EXPECT_EQ(c.livro, Contar("livro_caixa"));
        dm->ZConnection->Rollback();
        Configurar();
    }
    // Code 14 gets no row in the payment types and still yields the message about the missing
    // posting, worded from the line's own code and description. The refusal comes back in the
    // result instead of being raised.
    auto fora = Venda("100");
    fora->GetListaFormaPgto()->Add(Linha(Entrada, 14, "100", "14"));
    EXPECT_EQ(fora->LancarContasVenda(toVenda, 900).Mensage,
              QStringLiteral("O tipo de pagamento \"14 - FORMA 14\" não tem um lançamento de contas para a venda "
                             "(código de pagamento 14)."));
}

// PIX, the authority's payment code 17 (NFC-e tPag): taken as a payment line and received at the
// sale like cash, its transaction id kept as the account's authorisation.
TEST_F(VendaContasTest, APixLineIsPostedWithItsTransactionId)
{
    QSqlQuery tipo(dm->ZConnection->Db());
    ASSERT_TRUE(tipo.exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('17', 'PIX', 17)")))
        << tipo.lastError().text().toStdString();
    const QString id = QStringLiteral("PIX20261219160512345");
    auto venda = Venda("100");
    TFormaPgtoDto *f = Linha(Entrada, 17, "100", "17");
    // The field also holds a card's network authorisation. One column of the account thus serves
    // both kinds of payment, and the query below reads the same text back.
    f->NumeroAutorizacaoRede = id;
    venda->GetListaFormaPgto()->Add(f);
    const TReturnInt64 r = venda->LancarContasVenda(toVenda, 900);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("C|P|VEN|900|20|1/0|Venda 77|1.01|0|100.00|17")}, Contas());
    EXPECT_EQ(QStringList{id}, Linhas(QStringLiteral("SELECT NumeroAutorizacaoRede FROM contas")));
    EXPECT_EQ(1, Contar("livro_caixa"));
}

TEST_F(VendaContasTest, CardDataAndCommissionGoToTheAccounts)
{
    auto venda = Venda("100");
    // The line's data must arrive field by field in the account, with one change of name:
    // IdPagamento of the line is stored in the column IdFila. Distinct values make a swap of two
    // columns visible.
    TFormaPgtoDto *f = Linha(Entrada, 3, "100", "03");
    f->DonoCartao = QStringLiteral("MARIA S");
    f->BinCartao = QStringLiteral("411111");
    f->UltimosQuatroDigitos = QStringLiteral("1234");
    f->NumeroAutorizacaoRede = QStringLiteral("AUT99");
    f->IdPagamento = QStringLiteral("FILA7");
    f->CodigoBandeira = 2;
    f->TipoIntegracao = 1;
    venda->GetListaFormaPgto()->Add(f);
    venda->GetDados()->Comissao = M("10");
    // Needed before the posting: the commission rows are written from the share on each payment
    // line, not from the total in the sale. Setting Comissao alone would leave the lines at 0.
    venda->RatearComissaoFormasPgto();
    const TReturnInt64 r = venda->LancarContasVenda(toVenda, 900);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(
        QStringList{QStringLiteral("MARIA S|411111|1234|AUT99|FILA7|2|1")},
        Linhas(QStringLiteral("SELECT DonoCartao, BinCartao, UltimosQuatroDigitos, NumeroAutorizacaoRede, IdFila, "
                              "CodigoBandeira, TipoIntegracao FROM contas")));
    EXPECT_EQ(QStringList{QStringLiteral("21|10.000")},
              Linhas(QStringLiteral("SELECT idVendedor, vValor FROM comissoes")));

    // One instalment: the whole commission on the first account of the series.
    dm->ZConnection->Rollback();
    Configurar();
    // The mode is given twice, in the settings and on the sale, so both sources name it. The three
    // cheques then produce three accounts and just one commission row of 10.00, instead of a share
    // for each instalment.
    SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoComissao, 4);
    auto unica = Venda("90");
    unica->SetTipoComissao(TTipoComissao::ParcelaUnica);
    TFormaPgtoDto *p = Linha(Parcela, 2, "90", "02");
    p->QtdeParcelas = 3;
    p->SetVencimento(QDate::currentDate());
    unica->GetListaFormaPgto()->Add(p);
    unica->GetDados()->Comissao = M("10");
    unica->RatearComissaoFormasPgto();
    ASSERT_FALSE(unica->LancarContasVenda(toVenda, 901).HasError);
    EXPECT_EQ(3, Contar("contas"));
    EXPECT_EQ(QStringList{QStringLiteral("10.000")}, Linhas(QStringLiteral("SELECT vValor FROM comissoes")));
}

TEST_F(VendaContasTest, RefusalsPostNothing)
{
    TConexao &c = *dm->ZConnection;
    struct Caso
    {
        const char *nome;
        // Runs after the sale already has its valid cash line, so a row can take something away
        // from a complete sale, such as an account, the register or the line itself. Each row
        // breaks a single condition, which ties the message to its cause.
        std::function<void(TVenda &)> preparar;
        // Returns the message from whichever poster the row is about. The sales account, the
        // commission-3 account and the RT account are separate settings, so the absence of one is
        // tested against its own poster.
        std::function<QString(TVenda &)> lancar;
        const char *mensagem;
    } const casos[] = {
        {"no sales account", [&](TVenda &) { SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QString()); },
         [](TVenda &v) { return v.LancarContasVenda(toVenda, 1).Mensage; },
         "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa "
         "padrão."},
        {"no cash register", [](TVenda &) { IdCaixaAtual = 0; },
         [](TVenda &v) { return v.LancarContasVenda(toVenda, 1).Mensage; },
         "Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."},
        {"a payment code the accounts do not post",
         [](TVenda &v) { v.GetListaFormaPgto()->Add(Linha(Entrada, 6, "10", "06")); },
         [](TVenda &v) { return v.LancarContasVenda(toVenda, 1).Mensage; },
         "O tipo de pagamento \"06 - FORMA 06\" não tem um lançamento de contas para a venda (código de pagamento "
         "6)."},
        {"no commission-3 account",
         [&](TVenda &) { SetCfgCode(c, Cfg::InfoGeral_codContaCaixaComissaoTerceiros, QString()); },
         [](TVenda &v) { return v.LancarComissaoTerceiros(toVenda, 1).Mensage; },
         "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa "
         "Comissão Terceiros."},
        {"commission-3 without a register", [](TVenda &) { IdCaixaAtual = 0; },
         [](TVenda &v) { return v.LancarComissaoTerceiros(toVenda, 1).Mensage; },
         "Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."},
        {"no RT account", [&](TVenda &) { SetCfgCode(c, Cfg::InfoGeral_codContasCaixaRT, QString()); },
         [](TVenda &v) { return v.LancarComissaoRT(toVenda, 1).Mensage; },
         "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa RT."},
        {"RT without a register", [](TVenda &) { IdCaixaAtual = 0; },
         [](TVenda &v) { return v.LancarComissaoRT(toVenda, 1).Mensage; },
         "Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."},
        {"a payable without a payment line", [](TVenda &v) { v.GetListaFormaPgto()->Clear(); },
         [](TVenda &v) { return v.LancarComissaoRT(toVenda, 1).Mensage; }, "Informe a forma de pagamento da venda."},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        auto venda = Venda("100");
        venda->GetListaFormaPgto()->Add(Linha(Entrada, 1, "90"));
        k.preparar(*venda);
        EXPECT_EQ(QString::fromUtf8(k.mensagem), k.lancar(*venda));
        // Counted before the rollback, so it shows what the refused call itself wrote. In the row
        // with code 06 the valid cash line stands first in the list, and its account must be
        // missing as well.
        EXPECT_EQ(0, Contar("contas"));
        dm->ZConnection->Rollback();
        Configurar();
    }
}

TEST_F(VendaContasTest, CommissionThreeAndRTPayables)
{
    auto venda = Venda("100");
    TVendaDto &v = *venda->GetDados();
    // The commission is a value per unit: 2.50 x 2 gives the 5.00 of the first payable. It is due
    // on the day and names no person, while the RT amount of 7.50 is taken as it stands, belongs
    // to person 40 and is due a month later.
    v.Itens[0]->VComissao3 = M("2.5");
    v.Itens[0]->Qtde = M("2");
    v.VRT = M("7.5");
    v.IdPessoaRT = 40;
    // A fixed date, because it appears in the history of the RT payable, written day first as
    // 02/03/2026. The due date does not come from it but is counted from today.
    v.DtVenda = QDate(2026, 3, 2);
    // The line combines fiscal code 1 with the shop's type 02. The payables show 02, so they take
    // the payment type from the sale's line and not from the fiscal code.
    venda->GetListaFormaPgto()->Add(Linha(Entrada, 1, "200", "02"));
    TReturnBoolean r = venda->LancarComissaoTerceiros(toVenda, 900);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    r = venda->LancarComissaoRT(toVenda, 900);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("D|A|VEN|900|0|0/0|Comissão Terceiros Venda 77|2.01|0|5.00|02"),
                           QStringLiteral("D|A|VEN|900|40|0/0|RT Venda 77 Dt. Venda: 02/03/2026 - Cód. Vendedor: 21|"
                                          "2.02|%1|7.50|02")
                               .arg(Dias(QDate::currentDate().addMonths(1)))}),
              Contas());
}

TEST_F(VendaContasTest, CommissionRows)
{
    // Seller and analyser each have a rate on the item itself. The defaults leave the analyser
    // out, so a row spells out only what its case is about.
    const auto item = [](const char *valor, int vendedor, const char *p, int analisador = 0, const char *pa = "0") {
        TItemVendaDto *i = Item(valor);
        i->IdVendedor = vendedor;
        i->PComissaoVendedor = M(p);
        i->IdAnalisador = analisador;
        i->PComissaoAnalisador = M(pa);
        return i;
    };
    struct Caso
    {
        const char *nome;
        std::function<void(TVenda &)> preparar;
        std::function<TReturnBoolean(TVenda &)> lancar;
        QStringList linhas;
    } const casos[] = {
        {"shared: 6.00 and 4.00 give 5.00 each",
         [&](TVenda &v) {
             // The item commissions are 6.00 and 4.00; this mode adds them to 10.00 and divides by
             // the number of sellers, so 21 and 22 get 5.00 each whatever they sold.
             v.AddItem(item("60", 21, "10"));
             v.AddItem(item("40", 22, "10"));
         },
         [](TVenda &v) { return v.LancarComissaoCompartilhada(555); },
         {"21|555|A|C|5.000|Venda 77", "22|555|A|C|5.000|Venda 77"}},
        {"shared by three, in whole cents",
         [&](TVenda &v) {
             // 5.00 + 3.00 + 2.00 = 10.00 over three sellers is 3.34, 3.33 and 3.33, the odd cent
             // going to the first, so the rows still add up to the commission.
             v.AddItem(item("50", 21, "10"));
             v.AddItem(item("30", 22, "10"));
             v.AddItem(item("20", 23, "10"));
         },
         [](TVenda &v) { return v.LancarComissaoCompartilhada(555); },
         {"21|555|A|C|3.340|Venda 77", "22|555|A|C|3.330|Venda 77", "23|555|A|C|3.330|Venda 77"}},
        {"by item: seller and analyser, the seller's own rate when the item has none",
         [&](TVenda &v) {
             // Seller 22 gets 10 per cent of 60, or 6.00, and for the item of 40 without a rate
             // the sale seller's 2 per cent, or 0.80: one row of 6.80. Analyser 23 gets 5 per cent
             // of 60, or 3.00.
             v.AddItem(item("60", 22, "10", 23, "5"));
             v.AddItem(item("40", 22, "0"));
             // The item is added before it is cancelled, because the sale looks it up in its list.
             // Counting it would put another 50.00 on seller 22, too much to be mistaken for
             // rounding.
             TItemVendaDto *cancelado = item("500", 22, "10");
             v.AddItem(cancelado);
             v.CancelItem(cancelado);
         },
         [](TVenda &v) { return v.LancarComissaoItem(555); },
         {"22|555|A|C|6.800|Venda 77", "23|555|A|C|3.000|Venda 77"}},
        {"table with a courier",
         [](TVenda &v) {
             // With a courier set, the fee commission of 7.00 goes to person 30 as an amount and
             // the seller gets no row.
             v.SetTaxaServico(true);
             v.SetComissaoTaxa(M("7"));
             v.SetEntregador(30);
         },
         [](TVenda &v) { return v.LancarComissaoMesa(555); },
         {"30|555|A|C|7.000|Venda 77"}},
        {"table without a courier: the seller's rate on the fee-bearing items",
         [&](TVenda &v) {
             // An item of 1,000 that bears no fee. Seller 21 earns 2 per cent of the 100.00 item
             // alone, which is 2.00; with this item in the base it would be 22.00.
             TItemVendaDto *semTaxa = item("1000", 0, "0");
             semTaxa->CobrarTaxaServico = false;
             v.AddItem(semTaxa);
         },
         [](TVenda &v) { return v.LancarComissaoMesa(555); },
         {"21|555|A|C|2.000|Venda 77"}},
        {"service fee of 0: no row",
         [](TVenda &v) { v.SetTaxaServico(true); },
         [](TVenda &v) { return v.LancarComissaoMesa(555); },
         {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto venda = Venda("100");
        // The item that Venda added is dropped and an equal one put back, so each row starts from
        // one item of 100.00 without a seller or a rate. It yields no commission in the shared and
        // by-item rows, and is the base of the table row without a courier.
        venda->GetDados()->Itens.Clear();
        venda->GetDados()->Vendedor->Comissaovenda = M("2");
        venda->AddItem(Item("100"));
        c.preparar(*venda);
        const TReturnBoolean r = c.lancar(*venda);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.linhas, Linhas(QStringLiteral("SELECT idVendedor, idConta, status, tipo, vValor, historico FROM "
                                                  "comissoes ORDER BY idComissao")));
        // A second count restricted to today's base date. It must match the number of rows above,
        // so a row with another or no base date is noticed even though the first query does not
        // show it.
        EXPECT_EQ(c.linhas.isEmpty() ? QStringList{QStringLiteral("0")} : QStringList{QString::number(c.linhas.size())},
                  Linhas(QStringLiteral("SELECT COUNT(*) FROM comissoes WHERE dtBase = CURDATE()")));
        dm->ZConnection->Rollback();
        Configurar();
    }
}

TEST_F(VendaContasTest, OrderPaymentLinesFromThePlan)
{
    auto venda = Venda("1000", TModoVenda::Pedidos);
    auto plano = Plano("10", "2", "30\\60\\90");
    // The instalments are moved from the credit card to the cheque, whose accounts start from the
    // line's due date. The next field makes the down payment a received amount when the accounts
    // are posted.
    plano->CodTipoPgPar = QStringLiteral("02");
    plano->BaixarEntrada = QStringLiteral("S");
    venda->SetPlanoVenda(plano);
    // Builds the list from the figures the plan already put into the sale. The fiscal code is not
    // part of the plan: the line's 1 comes from the payment type 01 in the database, which is why
    // this test needs the server.
    venda->GerarLstFormaPgto();
    const auto &l = *venda->GetListaFormaPgto();
    ASSERT_EQ(2, l.Count());
    EXPECT_EQ(Entrada, l.Items(0)->Tipo);
    EXPECT_EQ(M("100"), l.Items(0)->Valor);
    EXPECT_TRUE(l.Items(0)->RatearComissao);
    EXPECT_EQ(1, l.Items(0)->TipoNFCe());
    EXPECT_EQ(Parcela, l.Items(1)->Tipo);
    // For an order the line holds the value of one instalment, and the posting below repeats
    // 318.36 three times. At the counter a line of 300.00 in 3 is the total and gets divided, so
    // the two kinds of sale must not be confused when lines are built by hand.
    EXPECT_EQ(M("318.36"), l.Items(1)->Valor);
    EXPECT_EQ(3, l.Items(1)->QtdeParcelas);
    EXPECT_EQ(QDate::currentDate(), l.Items(1)->Vencimento());

    // The order's down payment is written off by the plan; its instalments follow the plan's days.
    const TReturnInt64 r = venda->LancarContasVenda(toVenda, 900);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(
        (QStringList{
            "C|P|VEN|900|20|1/0|Venda 77|1.01|0|100.00|01",
            QStringLiteral("C|A|VEN|900|20|1/3|Venda 77|1.01|%1|318.36|02").arg(Dias(hoje.addMonths(1))),
            QStringLiteral("C|A|VEN|900|20|2/3|Venda 77|1.01|%1|318.36|02").arg(Dias(hoje.addMonths(1).addMonths(2))),
            QStringLiteral("C|A|VEN|900|20|3/3|Venda 77|1.01|%1|318.36|02")
                .arg(Dias(hoje.addMonths(1).addMonths(2).addMonths(3)))}),
        Contas());

    // Freight without a down payment: one line worth the freight, without commission.
    auto frete = Venda("100", TModoVenda::Pedidos);
    // The freight is set before the plan is attached, so the plan's figures are worked out with
    // it. The sale then has two lines, one of 15.00 for the freight and one for the instalment,
    // and RatearComissao keeps the freight out of the commission.
    frete->GetDados()->Frete = M("15");
    frete->SetPlanoVenda(Plano("0", "0", "30"));
    frete->GerarLstFormaPgto();
    ASSERT_EQ(2, frete->GetListaFormaPgto()->Count());
    EXPECT_EQ(M("15"), frete->GetListaFormaPgto()->Items(0)->Valor);
    EXPECT_FALSE(frete->GetListaFormaPgto()->Items(0)->RatearComissao);

    // A payment type the plan names but the shop has not: refused, the list kept.
    const auto antes = frete->GetListaFormaPgto();
    auto semTipo = Plano("0", "0", "30");
    // No payment type 77 exists in the schema. The types are looked up before the new list is
    // attached, so the refusal leaves the very same list object in place.
    semTipo->CodTipoPgPar = QStringLiteral("77");
    frete->SetPlanoVenda(semTipo);
    EXPECT_EQ(QStringLiteral("EParamError: O tipo de pagamento \"77\" das parcelas do plano de vendas não está "
                             "cadastrado."),
              Erro([&] { frete->GerarLstFormaPgto(); }));
    EXPECT_EQ(antes, frete->GetListaFormaPgto());
}

TEST_F(VendaTest, TheSaleHoldsItsCFeRecord)
{
    auto venda = std::make_unique<TVenda>(&conexao, TModoVenda::VendaBalcao);
    // The record is there from construction, with no call to NewVenda, so the device code can fill
    // it at once. Clear must empty it: a number left from the previous sale would otherwise end up
    // in the next one.
    ASSERT_TRUE(venda->GetSAT());
    venda->GetSAT()->InfCpl = QStringLiteral("Obs");
    venda->GetSAT()->NumCFe = 12;
    venda->Clear();
    EXPECT_TRUE(venda->GetSAT()->InfCpl.isEmpty());
    EXPECT_EQ(0, venda->GetSAT()->NumCFe);
}

// ---------------------------------------------------------------- storing, finalising, cancelling

TEST_F(VendaTest, ObservationText)
{
    // The seller is named when the id is not 0, and the customer when the id is 0 but a name was
    // typed. The blank test ignores spaces while the text itself is copied as typed, so " MARIA "
    // gives two spaces after the colon. The parts are joined by a carriage return.
    struct Case
    {
        const char *nome;
        int vendedor;
        int cliente;
        const char *razaoCliente;
        const char *obs;
    };
    const Case cases[] = {
        {"register and operator only", 0, 0, "", "Caixa: 3\rOperador: 9 ANA"},
        {"with the seller", 21, 20, "MARIA", "Caixa: 3\rOperador: 9 ANA\rVendedor: 21 JOAO"},
        {"a customer without a record, untrimmed", 0, 0, " MARIA ", "Caixa: 3\rOperador: 9 ANA\rCliente:  MARIA "},
        {"a blank name is no customer", 0, 0, "   ", "Caixa: 3\rOperador: 9 ANA"},
    };
    IdCaixaAtual = 3;
    IdOperadorLogado = QStringLiteral("9");
    NomeOperadorLogado = QStringLiteral("ANA");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TVenda venda(&conexao, TModoVenda::VendaBalcao);
        venda.NewVenda();
        TVendaDto &v = *venda.GetDados();
        v.Vendedor->ForceId(c.vendedor);
        // The name is filled in for each row, including those with seller id 0, to show that the
        // id decides and not the name.
        v.Vendedor->Razaosocial = QStringLiteral("JOAO");
        v.Cliente->ForceId(c.cliente);
        v.Cliente->Razaosocial = QString::fromUtf8(c.razaoCliente);
        venda.GerarOBS();
        EXPECT_EQ(QString::fromUtf8(c.obs), v.Obs);
    }
    // This fixture has no tear-down for the globals, so the test puts them back itself; a sale of
    // a later test would otherwise carry this register and operator.
    IdCaixaAtual = 0;
    IdOperadorLogado.clear();
    NomeOperadorLogado.clear();
}

// The whole schema with products, stock and authorisations; two triggers refuse the commission
// row of person 66 and the loyalty row of customer 67, so those steps can be made to fail.
class VendaFinalizarTest : public VendaContasTest
{
protected:
    // These two repeat the literals in the trigger bodies. The triggers turn a commission row or a
    // loyalty row into an SQL error, which reaches steps late in the finalisation that ordinary
    // input would not make fail.
    static constexpr int Recusado = 66;
    static constexpr int ClienteRecusado = 67;

    static void SetUpTestSuite()
    {
        // Hides the suite set-up of the base fixture, so the base schema is not created a second
        // time. Criar comes first because the statements below extend its rows, and it also sets
        // the name that the inherited tear-down drops.
        Criar(QStringLiteral("_vfinal"));
        if (!TestDb::Available()) {
            return;
        }
        QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("terceira_vfinal"), schema);
        // Product 1 is complete, product 2 is a service with its service code and product 3 has no
        // CST, which makes a fiscal document fail. The statements run in order on one connection,
        // and the triggers come last.
        for (const char *sql : {
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, cstCOFINS, cstIPI, "
                 "codCfop, pICMS, pPIS, pCOFINS, codServico, idCnae, pSN) VALUES "
                 "(1, 1, 'RACAO', 'UN', '000', '01', '01', '99', '5102', 18, 1.65, 7.6, NULL, NULL, 0), "
                 "(2, 1, 'BANHO', 'UN', '000', '07', '07', '99', '5933', 0, 1.65, 7.6, '0501', 9609, 5), "
                 "(3, 1, 'SEM CST', 'UN', NULL, '01', '01', '99', NULL, 0, 0, 0, NULL, NULL, 0)",
                 "UPDATE produtos_estoque SET estoque = 10 WHERE idProduto IN (1, 3)",
                 "INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, 'VENDA', 0)",
                 "INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('CFe', '1', 'SAT', 999999)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('3.01', 'ESTORNO', 'L', 'D')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, diaVencimento) VALUES (66, 'RECUSADO', 0), "
                 "(67, 'CLIENTE RECUSADO', 0)",
                 "CREATE TRIGGER teste_comissao_recusada BEFORE INSERT ON comissoes FOR EACH ROW BEGIN "
                 "IF NEW.idVendedor = 66 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'comissao recusada'; "
                 "END IF; END",
                 "CREATE TRIGGER teste_pontos_recusados BEFORE INSERT ON pontuacao_fidelidade FOR EACH ROW BEGIN "
                 "IF NEW.idCliente = 67 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pontos recusados'; "
                 "END IF; END",
             }) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
    }

    void SetUp() override
    {
        VendaContasTest::SetUp();
        // A return inside the base SetUp ends only that function, so the missing dm has to be
        // noticed here before the settings are written through it.
        if (!dm) {
            return;
        }
        // The company's data go into the access key of the fiscal note: the city code starts with
        // the state's 35, and the CNPJ appears there as its 14 digits without punctuation. The
        // NFC-e test compares the start of the key with these values.
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.Ambiente = 2;
        Empresa.CRT = 3;
        ConfigurarFinal();
    }

    void ConfigurarFinal()
    {
        // Loops of this fixture call this after a rollback instead of Configurar, as the reversal
        // account and the loyalty switch are lost together with the other settings.
        Configurar();
        TConexao &c = *dm->ZConnection;
        SetCfgCode(c, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("3.01"));
        SetCfgBool(c, Cfg::CartaoFidelidade_Ativado, true);
    }

    // A counter sale of the customer and seller with a product (2 x 25.00) and a service
    // (1 x 30.00), each earning the seller 10 %, paid 100.00 in cash with 20.00 change.
    std::unique_ptr<TVenda> Balcao(bool produto = true, bool servico = true, int cliente = Cliente)
    {
        auto venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        venda->NewVenda();
        venda->SetCliente(cliente);
        venda->SetVendedor(Vendedor);
        // In this mode the commission comes from the rates on the items, 10 per cent each: 5.00 on
        // the product and 3.00 on the service.
        venda->SetTipoComissao(TTipoComissao::Item);
        if (produto) {
            Adicionar(*venda, 1, "P", "2", "25");
        }
        if (servico) {
            Adicionar(*venda, 2, "S", "1", "30");
        }
        // Paid after the items, since the change is measured against the total at that moment. The
        // amounts keep it at 20.00: 100 on 80, 70 on 50 and 50 on 30. A sale asked for without
        // items is a starting point, and its callers add items and pay again.
        Pagar(*venda, produto && servico ? "100" : produto ? "70" : "50");
        return venda;
    }
    static TItemVendaDto *Adicionar(TVenda &venda, qint64 produto, const char *tipo, const char *qtde,
                                    const char *valUn, int vendedor = Vendedor)
    {
        // The returned pointer stays owned by the sale. The seller can be replaced per item, which
        // is how a row for the refused person is provoked.
        TItemVendaDto *i = Item(valUn, tipo, qtde);
        i->IdProduto = produto;
        i->Nome = QStringLiteral("PRODUTO %1").arg(produto);
        i->IdVendedor = vendedor;
        i->PComissaoVendedor = M("10");
        venda.AddItem(i);
        return i;
    }
    static void Pagar(TVenda &venda, const char *dinheiro, int tPag = 1, const char *cod = "01")
    {
        // Each call hands over a new list, so a second payment replaces the first instead of
        // adding to it.
        auto lst = std::make_shared<TListaFormaPgto>();
        lst->Add(Linha(Entrada, tPag, dinheiro, cod));
        venda.SetPagamento(lst);
    }

    // Every table of the schema with its row count and checksum, as another workstation sees
    // it (committed rows only); but the keys handed out, which are never handed out again.
    QStringList Censo() const
    {
        // The separate connection does not see the case's open transaction. Two censuses taken
        // before a case and after its rollback therefore differ if anything was committed on the
        // way, even in a table nobody thought of.
        QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("censo_vfinal"), schema);
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                          "DATABASE() AND table_type = 'BASE TABLE' AND table_name <> "
                                          "'chaves_geradas' ORDER BY table_name")));
        QStringList tabelas;
        while (q.next()) {
            tabelas << QLatin1Char('`') + q.value(0).toString() + QLatin1Char('`');
        }
        // Keeps the comparison meaningful: if the list of tables came back empty or short, both
        // censuses could agree without having looked at the schema.
        EXPECT_GT(tabelas.size(), 90);
        QStringList censo;
        EXPECT_TRUE(q.exec(QStringLiteral("CHECKSUM TABLE ") + tabelas.join(QStringLiteral(", "))))
            << q.lastError().text().toStdString();
        while (q.next()) {
            censo << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        }
        return censo;
    }
    // Rows of `tabela` whose idVenda is the sale's (another case may have committed its own).
    int DaVenda(const char *tabela, qint64 idVenda) const
    {
        // Counts through the case's own connection and so includes rows not committed yet, which
        // is what the checks between a finalisation and its rollback need.
        return Um(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idVenda = %2").arg(QLatin1String(tabela)).arg(idVenda))
            .toInt();
    }
    // The first column of a one-row query inside the open transaction.
    QString Um(const QString &sql) const { return Linhas(sql).value(0); }
    Currency Estoque(int produto) const
    {
        // Read as text and parsed, like the expected values. The figure includes movements of the
        // open transaction, so tests note it first and compare the difference instead of relying
        // on the 10 set at the start.
        return Currency::fromSql(
            Um(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = %1").arg(produto)));
    }

    // The documents of the sale as stored: its status, its movements (kind, state, change)
    // and service documents (state), in key order.
    QString Documentos(qint64 idVenda) const
    {
        // Three parts joined by '|': "F|VB/E/S/20.000|A" is a finalised sale with a movement of
        // kind VB in state E and a service document in state A. Several documents are separated by
        // commas in key order, and "A||" is an open sale without any.
        return QStringList{
            Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(idVenda)),
            Linhas(QStringLiteral("SELECT CONCAT_WS('/', tpNota, stMov, modoMov, troco) FROM movimentacao "
                                  "WHERE idVenda = %1 ORDER BY idMovimentacao")
                       .arg(idVenda))
                .join(QLatin1Char(',')),
            Linhas(QStringLiteral("SELECT statusRps FROM servicos WHERE idVenda = %1 ORDER BY idServico").arg(idVenda))
                .join(QLatin1Char(',')),
        }
            .join(QLatin1Char('|'));
    }
    // The accounts of one origin: kind, status, value, history.
    QStringList ContasDe(const char *origem, qint64 id) const
    {
        // Restricting by origin keeps the accounts of a first and a second finalisation apart, as
        // each points to its own movement.
        return Linhas(QStringLiteral("SELECT tipo, status, valor, historico FROM contas WHERE tpOrigem = '%1' AND "
                                     "idOrigem = %2 ORDER BY idConta")
                          .arg(QLatin1String(origem))
                          .arg(id));
    }
};

TEST_F(VendaFinalizarTest, NonFiscalCounterSaleWithAProductAndAService)
{
    // Stock and cash book are noted before the sale, so the checks measure what this sale changed
    // even if an earlier case committed rows.
    const Currency estoque = Estoque(1);
    const int livro = Contar("livro_caixa");
    auto venda = Balcao();
    ASSERT_EQ(M("20"), venda->GetTroco());
    const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_TRUE(r.Mensage.isEmpty());
    const TVendaDto &v = *venda->GetDados();
    ASSERT_GT(v.IdVenda, 0);
    EXPECT_EQ(svFinalizada, v.Status);
    EXPECT_EQ(QDate::currentDate(), v.DtVenda);
    EXPECT_FALSE(venda->GetVendaBlo()->NewVenda);
    EXPECT_FALSE(venda->RegistroAlterado());
    EXPECT_EQ(QStringLiteral("F|VB/E/S/20.000|A"), Documentos(v.IdVenda));
    EXPECT_EQ(QStringLiteral("2"),
              Um(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = %1").arg(v.IdVenda)));
    EXPECT_EQ(estoque - M("2"), Estoque(1)); // the movement in effect moved the stock

    // The receivable names the movement; paid in cash, with its cash-book entry.
    ASSERT_GT(venda->GetIdMovimentacao(), 0);
    ASSERT_GT(venda->GetIdServico(), 0);
    EXPECT_EQ(QString::number(venda->GetIdMovimentacao()),
              Um(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idVenda = %1").arg(v.IdVenda)));
    const QStringList contas = ContasDe("MOV", venda->GetIdMovimentacao());
    EXPECT_EQ(QStringList{QStringLiteral("C|P|80.00|Venda %1").arg(v.IdVenda)}, contas);
    EXPECT_EQ(livro + 1, Contar("livro_caixa"));
    // With both documents present the whole 80.00 hangs on the movement. A second account on the
    // service document would charge the service twice.
    EXPECT_TRUE(ContasDe("SER", venda->GetIdServico()).isEmpty());
    // One commission row of the seller: 10 % of 50.00 and of 30.00, on that account.
    EXPECT_EQ(QStringList{QStringLiteral("21|8.000|1")},
              Linhas(QStringLiteral("SELECT c.idVendedor, c.vValor, c.idConta = (SELECT MAX(idConta) FROM contas) "
                                    "FROM comissoes c JOIN contas k ON k.idConta = c.idConta "
                                    "WHERE k.tpOrigem = 'MOV' AND k.idOrigem = %1")
                         .arg(venda->GetIdMovimentacao())));
    // The loyalty credit: 80.00 at the shop's factor 1, the customer's 0.
    EXPECT_EQ(QStringList{QStringLiteral("20|%1|80").arg(v.IdVenda)},
              Linhas(QStringLiteral("SELECT idCliente, idVenda, pontos FROM pontuacao_fidelidade WHERE idVenda = %1")
                         .arg(v.IdVenda)));
}

TEST_F(VendaFinalizarTest, ServicesOnlyLoyaltyOffAndNoCustomer)
{
    struct Case
    {
        const char *nome;
        bool ativado;
        int cliente;
        // The number of loyalty rows expected, not an amount of points: a row is written when
        // loyalty is on and the sale has a customer, and is missing if either fails.
        int pontos;
    };
    const Case cases[] = {
        {"loyalty on", true, Cliente, 1},
        {"loyalty off", false, Cliente, 0},
        {"no customer", true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        // Written inside the case's transaction and undone by its rollback, after which
        // ConfigurarFinal switches loyalty on again for the next row.
        SetCfgBool(*dm->ZConnection, Cfg::CartaoFidelidade_Ativado, c.ativado);
        auto venda = Balcao(false, true, c.cliente);
        const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const qint64 id = venda->GetDados()->IdVenda;
        EXPECT_EQ(QStringLiteral("F||A"), Documentos(id));
        EXPECT_EQ(0, venda->GetIdMovimentacao());
        // No movement: the accounts take the service document as their origin.
        EXPECT_EQ(QStringList{QStringLiteral("C|P|30.00|Venda %1").arg(id)}, ContasDe("SER", venda->GetIdServico()));
        EXPECT_EQ(c.pontos, DaVenda("pontuacao_fidelidade", id));
        dm->ZConnection->Rollback();
        ConfigurarFinal();
    }
}

// The settings a finalisation reads come in one exchange at its start: a change committed on
// another workstation reaches the next finalisation.
TEST_F(VendaFinalizarTest, ASettingChangedOnAnotherWorkstationReachesTheNextFinalisation)
{
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("outra_vfinal"), schema);
    // The change is made on a second connection, as another workstation would. The ASSERT inside
    // returns from the lambda only, so a failing statement is reported but does not end the test
    // by itself.
    const auto fator = [&outra](const QString &sql) {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    struct Case
    {
        const char *fator;
        int pontos; // of the 80.00 paid
    };
    const Case cases[] = {{"1", 80}, {"2", 160}, {"3", 240}, {"1", 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fator);
        fator(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('CARTAOFIDELIDADE', "
                             "'PONTOSPORVALORPAGO', '%1')")
                  .arg(QLatin1String(c.fator)));
        // Ends this connection's transaction so that its next reads start from a new snapshot.
        // Under InnoDB's repeatable read, a transaction that has already read keeps seeing the old
        // factor however often the other side commits.
        dm->ZConnection->Commit();
        auto venda = Balcao();
        const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        // The customer paid 80.00, so the factors 1, 2, 3 and 1 give 80, 160, 240 and 80. Going
        // back to 1 in the last row shows that the value is read again and not just kept when it
        // grows.
        EXPECT_EQ(QStringList{QString::number(c.pontos)},
                  Linhas(QStringLiteral("SELECT pontos FROM pontuacao_fidelidade WHERE idVenda = %1")
                             .arg(venda->GetDados()->IdVenda)));
        dm->ZConnection->Rollback();
        ConfigurarFinal();
    }
    // The factor was committed by the other connection, so the rollbacks above do not remove it.
    // It is deleted here to give the following cases the shop's normal setting.
    fator(
        QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'CARTAOFIDELIDADE' AND chave = 'PONTOSPORVALORPAGO'"));
}

TEST_F(VendaFinalizarTest, AllItemsCancelledWriteNoDocument)
{
    const int contas = Contar("contas");
    auto venda = Balcao();
    // The items stay in the list after being cancelled, so the loop does not disturb its own
    // iteration. The sale then has two items and no document to write for either.
    for (TItemVendaDto *i : venda->GetDados()->Itens) {
        venda->CancelItem(i);
    }
    const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    EXPECT_TRUE(r.HasError);
    // The refusal comes back as a result, not as an exception, and the status is open again. The
    // caller still has to roll back, since the sale row was written before the missing documents
    // were noticed.
    EXPECT_EQ(QStringLiteral("Nenhuma movimentação ou serviço criado."), r.Mensage);
    EXPECT_EQ(svAberta, venda->GetDados()->Status);
    // The sale row was stored before: the caller's rollback takes it away.
    const qint64 id = venda->GetDados()->IdVenda;
    EXPECT_EQ(1, DaVenda("vendas", id));
    EXPECT_EQ(0, DaVenda("movimentacao", id));
    EXPECT_EQ(contas, Contar("contas"));
}

TEST_F(VendaFinalizarTest, NFCeLeavesItsMovementBeingAssembledNumberedAndKeyed)
{
    const Currency estoque = Estoque(1);
    // The highest number used so far, or 0 when the series is new. The note must take exactly the
    // next one, which is checked against the stored movement.
    const QString ultimo =
        Um(QStringLiteral("SELECT COALESCE(MAX(ultimoNumero), 0) FROM aidfs WHERE especie = 'NFCe'"));
    auto venda = Balcao(true, false);
    const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::NFCe);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 id = venda->GetDados()->IdVenda;
    // State M instead of E: the note has its number and key but is not in effect yet, while the
    // sale is already F and its receivable is posted. The empty last part shows that no service
    // document was written.
    EXPECT_EQ(QStringLiteral("F|NFCe/M/S/20.000|"), Documentos(id));
    const QStringList m = Linhas(QStringLiteral("SELECT numNF, chaveNFe FROM movimentacao WHERE idVenda = %1").arg(id))
                              .value(0)
                              .split(QLatin1Char('|'));
    ASSERT_EQ(2, m.size());
    EXPECT_EQ(ultimo.toInt() + 1, m[0].toInt());
    EXPECT_EQ(44, m[1].size());
    // The key is laid out by the fiscal standard as state (2), year and month (4), CNPJ (14),
    // model (2), series (3) and number (9). The text therefore ends in the 14 digits of the CNPJ
    // followed by model 65, and the number starts at position 2 + 4 + 14 + 2 + 3 = 25, padded with
    // zeros to nine digits.
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("35") + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                                QStringLiteral("1122233300018165")));
    EXPECT_EQ(m[0].rightJustified(9, QLatin1Char('0')), m[1].mid(25, 9));
    EXPECT_EQ(estoque, Estoque(1)); // not in effect until the caller's note is authorised
    EXPECT_EQ(QStringList{QStringLiteral("C|P|50.00|Venda %1").arg(id)}, ContasDe("MOV", venda->GetIdMovimentacao()));
}

// A sale closed at 23:30 of 31 December, under a clock set to that moment: the NFC-e's goods leave
// at the counter, so its movement is the sale's date and time; an NF-e leaves an hour later, but
// never on another day than its own (23:59:59 at the latest). Both, once authorised, are exits of
// December in the month's entries and exits of the product, none of January.
TEST_F(VendaFinalizarTest, ASaleAtHalfPastElevenOnNewYearsEveLeavesTheStockInDecember)
{
    const QDateTime momento(QDate(2026, 12, 31), QTime(23, 30));
    struct Relogio31
    {
        // Holds the clock that was replaced and puts it back in the destructor. An ASSERT leaves
        // the test by returning, so a restore written at the end of the body could be skipped and
        // later tests would run on 31 December 2026.
        Relogio::TRelogio anterior;
        ~Relogio31() { Relogio::Trocar(anterior); }
    } relogio{Relogio::Trocar([momento] { return momento; })};
    // The numbering range for an NF-e is added only if the schema has none, so the second document
    // of the table can get a number.
    if (Um(QStringLiteral("SELECT COUNT(*) FROM aidfs WHERE especie = 'NFe'")).toInt() == 0) {
        Linhas(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('NFe', '1', 'NFE', 999999)"));
    }
    // The month's exits of product 1, as the stock report of the month reads them.
    const auto saidas = [this](const QDate &primeiro) {
        // The period runs from midnight of the first to the last second of the month: 1 December
        // plus a month minus a day is 31 December, 23:59:59. This makes the last second of the
        // year belong to December and midnight to January.
        TFiltroEntradaSaida f;
        f.Inicio = QDateTime(primeiro, QTime(0, 0));
        f.Fim = QDateTime(primeiro.addMonths(1).addDays(-1), QTime(23, 59, 59));
        f.IdProduto = 1;
        const TSqlRelatorio r = SqlEntradaSaidaProdutos(f);
        QSqlQuery q(dm->ZConnection->Db());
        // Must be set before the query runs. Decimal columns then arrive as text and are parsed
        // exactly; by default the driver may hand them over as double.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.prepare(r.SQL.join(QLatin1Char('\n')))) << q.lastError().text().toStdString();
        for (auto p = r.Parametros.cbegin(); p != r.Parametros.cend(); ++p) {
            q.bindValue(QLatin1Char(':') + p.key(), p.value());
        }
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? Currency::fromSql(q.value(QStringLiteral("saida")).toString()) : Currency(-1);
    };
    const struct
    {
        TTipoEmissaoDocumento tipo;
        const char *movimento;
    } casos[] = {
        {TTipoEmissaoDocumento::NFCe, "2026-12-31 23:30:00"},
        {TTipoEmissaoDocumento::NFe, "2026-12-31 23:59:59"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.movimento);
        // Measured again for each document, because the loop does not roll back: the 2 units of
        // the NFC-e are already in December when the NF-e is tested.
        const Currency dezembro = saidas(QDate(2026, 12, 1));
        const Currency janeiro = saidas(QDate(2027, 1, 1));
        auto venda = Balcao(true, false);
        const TReturnBoolean r = venda->PreFinalizar(c.tipo);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const qint64 mov = venda->GetIdMovimentacao();
        // The first two moments, of the sale and of the note's issue, are 23:30 for both kinds.
        // For the NF-e an hour more would be 00:30 on 1 January, so the exit is held at 23:59:59
        // of the 31st.
        EXPECT_EQ(QStringLiteral("2026-12-31 23:30:00|2026-12-31 23:30:00|") + QLatin1String(c.movimento),
                  Um(QStringLiteral("SELECT CONCAT_WS('|', TIMESTAMP(v.dtVenda, v.hrVenda), TIMESTAMP(m.dtEmissao, "
                                    "m.hrEmissao), TIMESTAMP(m.dtMovimentacao, m.hrMovimentacao)) FROM movimentacao m "
                                    "JOIN vendas v ON v.idVenda = m.idVenda WHERE m.idMovimentacao = %1")
                         .arg(mov)));
        // Authorised: the movement in effect.
        uBloMovimentacao::TMovimentacaoBlo blo(dm->ZConnection);
        // PreFinalizar leaves the fiscal movement out of effect, so the report would not count it
        // yet. This call does what follows an authorisation, without a service to authorise it.
        blo.Finalizar(mov);
        EXPECT_EQ(dezembro + M("2"), saidas(QDate(2026, 12, 1)));
        EXPECT_EQ(janeiro, saidas(QDate(2027, 1, 1)));
    }
}

TEST_F(VendaFinalizarTest, FinalisedAgainThroughTheSameObject)
{
    const Currency estoque = Estoque(1);
    auto venda = Balcao();
    ASSERT_FALSE(venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal).HasError);
    // The ids of the first round are kept in locals, because the object replaces its own when it
    // is finalised again.
    const qint64 id = venda->GetDados()->IdVenda;
    const qint64 mov1 = venda->GetIdMovimentacao();
    const int serv1 = venda->GetIdServico();

    const TReturnBoolean r = venda->Finalizar(TTipoEmissaoDocumento::dNaoFiscal);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_NE(mov1, venda->GetIdMovimentacao());
    EXPECT_NE(serv1, venda->GetIdServico());
    // The first movement and service document stay on record as cancelled and new ones stand
    // beside them, in key order. Nothing is overwritten, so the history of the sale can be
    // followed.
    EXPECT_EQ(QStringLiteral("F|VB/C/S/20.000,VB/E/S/20.000|C,A"), Documentos(id));
    // The paid account of the first finalisation reversed and cancelled; the new one paid.
    EXPECT_EQ(QStringList{QStringLiteral("C|C|80.00|Venda %1").arg(id)}, ContasDe("MOV", mov1));
    EXPECT_EQ(QStringList{QStringLiteral("C|P|80.00|Venda %1").arg(id)}, ContasDe("MOV", venda->GetIdMovimentacao()));
    // Cancelling the first movement must return its 2 units before the second takes them;
    // otherwise the stock would be 4 lower.
    EXPECT_EQ(estoque - M("2"), Estoque(1)); // one sale's worth, not two
    EXPECT_EQ(1, DaVenda("pontuacao_fidelidade", id));
}

TEST_F(VendaFinalizarTest, SelectAndCancel)
{
    const Currency estoque = Estoque(1);
    auto venda = Balcao();
    ASSERT_FALSE(venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal).HasError);
    const qint64 id = venda->GetDados()->IdVenda;
    const qint64 mov = venda->GetIdMovimentacao();

    // Reads through the same connection, so the sale is found although nothing has been committed.
    TVenda lida(dm->ZConnection, TModoVenda::VendaBalcao);
    EXPECT_TRUE(lida.SelectVenda(id, false));
    EXPECT_EQ(id, lida.GetDados()->IdVenda);
    EXPECT_EQ(2, lida.GetDados()->Itens.Count());
    // A fresh presenter records the message of the failed search, so no earlier text can be
    // mistaken for it. The id 1,000 higher belongs to no sale.
    ScriptedPresenter &p = ScriptedPresenter::Install();
    EXPECT_FALSE(lida.SelectVenda(id + 1000, false));
    EXPECT_EQ(QStringLiteral("Venda não encontrada"), p.lastText());

    // Cancelling also clears the object, which is why the sale and movement ids were saved above.
    // In the database the sale, both documents and the account all go to C, and the stock returns
    // to its starting figure.
    venda->CancelarVenda();
    EXPECT_EQ(0, venda->GetDados()->IdVenda);
    EXPECT_EQ(0, venda->GetDados()->Itens.Count());
    EXPECT_EQ(QStringLiteral("C|VB/C/S/20.000|C"), Documentos(id));
    EXPECT_EQ(QStringList{QStringLiteral("C|C|80.00|Venda %1").arg(id)}, ContasDe("MOV", mov));
    EXPECT_EQ(estoque, Estoque(1));
}

TEST_F(VendaFinalizarTest, PartialPaymentOfASaleNotStoredYet)
{
    auto venda = Balcao(true, false);
    // Set before the payment, as 20.00 on a sale of 50.00 would otherwise be refused for being
    // short.
    venda->PagamentoParcial = true;
    Pagar(*venda, "20");
    ASSERT_EQ(0, venda->GetDados()->IdVenda);
    const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 id = venda->GetDados()->IdVenda;
    ASSERT_GT(id, 0);
    EXPECT_TRUE(venda->PagamentoParcial);
    // A part payment hangs on the sale itself, not on a movement, as no document exists yet. The
    // id in the history shows that the sale was stored before the account was posted.
    EXPECT_EQ(QStringList{QStringLiteral("C|P|20.00|Pgto Parcial Venda %1").arg(id)}, ContasDe("VEN", id));
    EXPECT_EQ(QStringLiteral("A||"), Documentos(id));
    EXPECT_EQ(0, DaVenda("movimentacao", id));
    EXPECT_EQ(0, DaVenda("pontuacao_fidelidade", id));
    // Catches the wrong order of steps: an account posted before the sale had its id would carry
    // the origin 0.
    EXPECT_EQ(QStringLiteral("0"), Um(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idOrigem = 0")));

    // Paid in full, the flag goes and the sale is finalised.
    Pagar(*venda, "50");
    ASSERT_FALSE(venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal).HasError);
    EXPECT_FALSE(venda->PagamentoParcial);
    EXPECT_EQ(QStringLiteral("F|VB/E/S/0.000|"), Documentos(id));
}

// Each failure stops the finalisation with its message; after the caller's rollback (or the
// sale object's own) every table is as it was.
TEST_F(VendaFinalizarTest, EachFailingStepLeavesNothingAfterTheRollback)
{
    TConexao &c = *dm->ZConnection;
    struct Case
    {
        const char *nome;
        TTipoEmissaoDocumento tipo;
        std::function<std::unique_ptr<TVenda>()> venda;
        const char *mensagem;
        // Two ways of failing must be told apart. Errors while the documents are written make the
        // object undo everything itself; errors in the later postings leave the transaction open
        // with the sale row in it, for the caller to roll back.
        bool desfezSozinha; // the sale object rolled back by itself
    };
    const Case cases[] = {
        {"a product without CST in an NFC-e", TTipoEmissaoDocumento::NFCe,
         [&] {
             auto v = Balcao();
             // The extra product raises the total from 80.00 to 81.00, so the payment is made
             // again to match. The sale is then valid in all but the missing CST.
             Adicionar(*v, 3, "P", "1", "1");
             Pagar(*v, "81");
             return v;
         },
         "Informe o CST ICMS do produto 3 - PRODUTO 3", true},
        {"a product without CST in a CF-e", TTipoEmissaoDocumento::CFe,
         [&] {
             auto v = Balcao(false, false);
             Adicionar(*v, 3, "P", "1", "1");
             Pagar(*v, "1");
             return v;
         },
         "Informe o CST ICMS do produto 3 - PRODUTO 3", true},
        {"a service the service document cannot take, after the movement was written",
         TTipoEmissaoDocumento::dNaoFiscal,
         [&] {
             auto v = Balcao(false, false);
             Adicionar(*v, 1, "P", "1", "10");
             // A quantity of 0 is worth nothing and passes the payment check, but the service
             // document refuses it. The product line beside it makes sure that a movement has been
             // written by then, so the test sees it undone.
             Adicionar(*v, 2, "S", "0", "30");
             Pagar(*v, "10");
             return v;
         },
         "A quantidade deve ser maior que zero.", true},
        {"no cash-chart account for sales", TTipoEmissaoDocumento::dNaoFiscal,
         [&] {
             // Written after the first census and inside the transaction, so the rollback restores
             // the account before the second census is taken.
             SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QString());
             return Balcao();
         },
         "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa "
         "padrão.",
         false},
        {"a payment code the receivables do not post", TTipoEmissaoDocumento::dNaoFiscal,
         [&] {
             auto v = Balcao();
             Pagar(*v, "80", 6, "06");
             return v;
         },
         "O tipo de pagamento \"06 - FORMA 06\" não tem um lançamento de contas para a venda (código de pagamento "
         "6).",
         false},
        {"a commission row refused", TTipoEmissaoDocumento::dNaoFiscal,
         [&] {
             auto v = Balcao(false, false);
             // The item's seller is the person whose commission row the trigger refuses. By then
             // the documents and accounts have been written, so this reaches a late step.
             Adicionar(*v, 1, "P", "1", "10", Recusado);
             Pagar(*v, "10");
             return v;
         },
         "TComissaoBlo.Gravar: Erro ao Gravar Comissão.", false},
        {"the loyalty row refused", TTipoEmissaoDocumento::dNaoFiscal,
         [&] { return Balcao(true, true, ClienteRecusado); }, "pontos recusados", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.nome);
        const QStringList antes = Censo();
        auto venda = k.venda();
        QString mensagem;
        // A failure may come back in the result or be raised, depending on the step. Both paths
        // fill the same text, and contains is used because the database driver may put its own
        // words around the trigger's message.
        try {
            const TReturnBoolean r = venda->PreFinalizar(k.tipo);
            EXPECT_TRUE(r.HasError);
            mensagem = r.Mensage;
        } catch (const Exception &e) {
            mensagem = e.message();
        }
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(k.mensagem))) << mensagem.toStdString();
        // The status in memory must be open again, or the screen would show as finalised a sale
        // that the rollback is about to remove.
        EXPECT_EQ(svAberta, venda->GetDados()->Status);
        // Rolled back by the sale object: not even the sale row is left in the transaction.
        EXPECT_EQ(k.desfezSozinha ? 0 : 1, DaVenda("vendas", venda->GetDados()->IdVenda));
        c.Rollback();
        EXPECT_EQ(antes, Censo());
        ConfigurarFinal();
    }
}

// Last of its suite: it commits, as the screen does, so the cases above count by sale.
TEST_F(VendaFinalizarTest, CFeInTwoStepsAroundTheDevice)
{
    const Currency estoque = Estoque(1);
    const int contas = Contar("contas");
    auto venda = Balcao(true, false);
    // Called first because the text is copied into the device record during the next step; the
    // check on InfCpl compares the two.
    venda->GerarOBS();
    TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::CFe);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 id = venda->GetDados()->IdVenda;
    // For this kind of document the first step stores the sale as open and fills the record for
    // the device, and nothing else. Movement, accounts and stock wait for the device's answer, so
    // a device that fails leaves an open sale to try again.
    EXPECT_EQ(svAberta, venda->GetDados()->Status);
    EXPECT_EQ(QStringLiteral("A||"), Documentos(id));
    EXPECT_EQ(contas, Contar("contas"));
    // One item of 2 x 25.00 and the full 70.00 handed over. The record shows the amount as paid by
    // the customer, while the receivable posted later is 50.00.
    const TSATDto &sat = *venda->GetSAT();
    ASSERT_EQ(1, sat.Itens.Count());
    EXPECT_EQ(M("50"), sat.Itens.GetObject(0)->Produto()->GetTotal());
    ASSERT_EQ(1, sat.Pagamento.Count());
    EXPECT_EQ(M("70"), sat.Pagamento.GetObject(0)->Valor()); // the 20.00 change handed back on it
    EXPECT_EQ(venda->GetDados()->Obs, sat.InfCpl);

    // The screen commits the open sale before it calls the device.
    dm->ZConnection->Commit();
    // A second connection confirms that the open sale is visible to others while the device is at
    // work.
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("outra_vfinal"), schema);
    {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(QStringLiteral("A"), q.value(0).toString());
    }

    // The device's answer.
    TSATDto &resposta = *venda->GetSAT();
    // Stands in for the device, which writes its key and numbers into the record held by the sale.
    // Finalizar takes them from there into the movement: the CF-e number becomes numNF and the
    // serial number numFabricacao.
    resposta.Chave = QStringLiteral("35261211222333000181590009000012340001234561");
    resposta.NumCFe = 123;
    resposta.NumSerie = 900001234;
    r = venda->Finalizar(TTipoEmissaoDocumento::CFe);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("F|CFe/E/S/20.000|"), Documentos(id));
    EXPECT_EQ(
        QStringList{QStringLiteral("123|35261211222333000181590009000012340001234561|900001234")},
        Linhas(QStringLiteral("SELECT numNF, chaveNFe, numFabricacao FROM movimentacao WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringList{QStringLiteral("C|P|50.00|Venda %1").arg(id)}, ContasDe("MOV", venda->GetIdMovimentacao()));
    EXPECT_EQ(estoque - M("2"), Estoque(1));
    // The second step must update the row of the first. Two rows would mean that the sale had been
    // inserted again after the commit.
    EXPECT_EQ(QStringLiteral("1"), Um(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = %1").arg(id)));
    dm->ZConnection->Commit();
    ConfigurarFinal();
}

} // namespace

// One stored sale that two workstations opened: the first close finalises it; the second, on its
// own connection, is refused before it writes anything (its movement, note number or
// receivables), as is a close of a sale written since it was loaded.
TEST_F(VendaFinalizarTest, OneStoredSaleIsFinalisedOnceFromTwoWorkstations)
{
    const Currency estoque = Estoque(1);
    auto parada = Balcao(true, false);
    // The sale is stored through Gravar while still open, as when it is parked, and committed so
    // that a second connection can load it.
    parada->GetDados()->Status = svAberta;
    ASSERT_FALSE(parada->Gravar().HasError);
    const qint64 id = parada->GetDados()->IdVenda;
    ASSERT_GT(id, 0);
    dm->ZConnection->Commit();

    // Plays the second workstation with a transaction of its own. It is declared before the sales
    // that use it, so it is destroyed after them.
    TConexao outra;
    ConfigureTestConexao(outra, schema);
    outra.Connect();
    TVenda aqui(dm->ZConnection, TModoVenda::VendaBalcao);
    TVenda la(&outra, TModoVenda::VendaBalcao);
    // Both sides load the sale before either closes it. Loading the second after the first close
    // would show a finalised sale at once and miss the conflict.
    ASSERT_TRUE(aqui.SelectVenda(id, false));
    ASSERT_TRUE(la.SelectVenda(id, false));
    Pagar(aqui, "70");
    Pagar(la, "70");

    const TReturnBoolean primeiro = aqui.PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    ASSERT_FALSE(primeiro.HasError) << primeiro.Mensage.toStdString();
    // Without this commit the second connection would not see the finalised state and could be
    // held up by the first one's row locks.
    dm->ZConnection->Commit();
    const TReturnBoolean segundo = la.PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    EXPECT_TRUE(segundo.HasError);
    EXPECT_EQ(QStringLiteral("Esta venda já foi finalizada em outra estação."), segundo.Mensage);
    outra.Rollback();
    EXPECT_EQ(QStringLiteral("F|VB/E/S/20.000|"), Documentos(id));
    EXPECT_EQ(QStringList{QStringLiteral("C|P|50.00|Venda %1").arg(id)}, ContasDe("MOV", aqui.GetIdMovimentacao()));
    // Counts over all the movements of the sale, so a receivable attached to a second movement by
    // the refused close would be found too.
    EXPECT_EQ(QStringLiteral("1"),
              Um(QStringLiteral("SELECT COUNT(*) FROM contas c JOIN movimentacao m ON c.tpOrigem = 'MOV' AND "
                                "c.idOrigem = m.idMovimentacao WHERE m.idVenda = %1")
                     .arg(id)));
    EXPECT_EQ(estoque - M("2"), Estoque(1));

    // Still open, but parked again with another item by one workstation: the other's close of
    // what it loaded before is refused.
    auto segunda = Balcao(true, false);
    segunda->GetDados()->Status = svAberta;
    ASSERT_FALSE(segunda->Gravar().HasError);
    const qint64 id2 = segunda->GetDados()->IdVenda;
    dm->ZConnection->Commit();
    TVenda antiga(&outra, TModoVenda::VendaBalcao);
    ASSERT_TRUE(antiga.SelectVenda(id2, false));
    // Adds 25.00 to the stored 50.00 while the other side still holds the sale without this item.
    // Its status is still open, so a check of the status alone would let the outdated copy through
    // and close it at 50.00.
    Adicionar(*segunda, 1, "P", "1", "25");
    ASSERT_FALSE(segunda->Gravar().HasError);
    dm->ZConnection->Commit();
    Pagar(antiga, "70");
    const TReturnBoolean velha = antiga.PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    EXPECT_TRUE(velha.HasError);
    EXPECT_EQ(QStringLiteral("Esta venda já foi finalizada em outra estação."), velha.Mensage);
    outra.Rollback();
    // The refused close has changed nothing: the sale is still open and has no document. The owner
    // of the newest state, with a total of 75.00, can therefore close it below.
    EXPECT_EQ(QStringLiteral("A||"), Documentos(id2));
    // The workstation that wrote it closes it.
    Pagar(*segunda, "100");
    const TReturnBoolean fecha = segunda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
    EXPECT_FALSE(fecha.HasError) << fecha.Mensage.toStdString();
}

// A stored sale whose fiscal note is authorised keeps its movement: finalising it again is
// refused instead of cancelling the note's movement locally.
TEST_F(VendaFinalizarTest, AnAuthorisedNoteIsNeverCancelledByAnotherFinalisation)
{
    auto venda = Balcao(true, false);
    ASSERT_FALSE(venda->PreFinalizar(TTipoEmissaoDocumento::NFCe).HasError);
    const qint64 id = venda->GetDados()->IdVenda;
    const qint64 mov = venda->GetIdMovimentacao();
    // Puts the movement in the state an authorised note has, without calling any service. The
    // helper for reading rows is used here merely to run a statement inside the transaction.
    Linhas(QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = %1").arg(mov));
    // A second finalisation of a non-fiscal sale cancels the old movement and writes a new one.
    // With an authorised NFC-e in effect the same call must refuse, and the movement stays in
    // state E.
    const TReturnBoolean r = venda->Finalizar(TTipoEmissaoDocumento::dNaoFiscal);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("autorizado"))) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("F|NFCe/E/S/20.000|"), Documentos(id));
}

// A settled account whose reversal is refused (a remainder of its partial settlement is settled)
// stops the cancellation: it raises, so that the caller rolls the whole of it back.
TEST_F(VendaFinalizarTest, ACancellationWhosePaidAccountCannotBeReversedRaises)
{
    auto venda = Balcao(true, false);
    ASSERT_FALSE(venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal).HasError);
    const qint64 mov = venda->GetIdMovimentacao();
    const QString conta =
        Um(QStringLiteral("SELECT idConta FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(mov));
    ASSERT_FALSE(conta.isEmpty());
    // The new row is tied to the sale's account by its history, "RST:" followed by that account's
    // number, and it is settled itself, which blocks the reversal. Its origin is shifted by
    // 100,000 so that it is not taken for an account of this movement.
    Linhas(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                          "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa, historico) VALUES "
                          "(990001, 'MOV', 'C', 'P', %1, 5, NOW(), CURDATE(), 10, '01', 10, NOW(), '1.01', "
                          "'RST:%2 resto')")
               .arg(mov + 100000)
               .arg(conta));
    ScriptedPresenter::Install();
    // Unlike most refusals of this object, this one is raised. A result could be overlooked by a
    // caller that then commits a half-cancelled sale.
    const QString erro = Erro([&] { venda->CancelarVenda(); });
    EXPECT_EQ(QStringLiteral("Exception: As contas baixadas da venda não puderam ser estornadas; o cancelamento "
                             "não foi feito."),
              erro);
    dm->ZConnection->Rollback();
}

// A sale-level discount of the order screens (spread with the items' own discounts cleared) over
// any number of items ends in a sale, a movement, its items and a receivable that are the same
// money to the cent: the total is the items' sum less the discount, worked out here by hand.
TEST_F(VendaFinalizarTest, ASaleLevelDiscountEndsInDocumentsThatAgreeToTheCent)
{
    struct Caso
    {
        const char *nome;
        std::vector<const char *> precos;
        const char *desconto;
        bool percentual;
        // Worked by hand, independently of the code. The uneven prices add up to 124.22, less
        // 11.11 is 113.11. For the last case 12.5 per cent of 11.99 is 1.49875, rounded to 1.50,
        // which leaves 10.49.
        const char *total;     // the items' sum less the discount
        const char *desconto2; // the discount in money
    };
    const Caso casos[] = {
        {"10.00 over three of 10.00", {"10", "10", "10"}, "10", false, "20.00", "10.00"},
        {"one item", {"10"}, "3.33", false, "6.67", "3.33"},
        {"0.10 over seven of 1.01",
         {"1.01", "1.01", "1.01", "1.01", "1.01", "1.01", "1.01"},
         "0.10",
         false,
         "6.97",
         "0.10"},
        {"uneven prices", {"0.99", "12.35", "7.77", "100.01", "3.10"}, "11.11", false, "113.11", "11.11"},
        {"33.33 % over three of 10.00", {"10", "10", "10"}, "33.33", true, "20.00", "10.00"},
        {"12.5 % over two of 0.99 and one of 10.01", {"0.99", "0.99", "10.01"}, "12.5", true, "10.49", "1.50"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        venda->NewVenda();
        venda->SetCliente(Cliente);
        venda->SetVendedor(Vendedor);
        venda->SetTipoComissao(TTipoComissao::Item);
        for (const char *p : c.precos) {
            Adicionar(*venda, 1, "P", "1", p);
        }
        // Goes through the rule of the order screens instead of calling the setter directly, so
        // the test covers the path an operator takes, including the clearing of the items' own
        // discounts.
        ASSERT_TRUE(RegrasPedidos::AplicarNaVenda(*venda, RegrasPedidos::TLado::Desconto, c.percentual, M(c.desconto)));
        QSqlQuery plano(dm->ZConnection->Db());
        // Gives the schema a plan with the id 1 that Plano puts in memory, so the stored sale
        // refers to a plan that exists. It is rolled back with each round.
        ASSERT_TRUE(plano.exec(QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, codTipoPgEnt, "
                                              "codTipoPgPar) VALUES (1, 'PLANO', '01', '02')")))
            << plano.lastError().text().toStdString();
        // One instalment in 30 days, by cheque.
        auto plano30 = Plano("0", "0", "30");
        plano30->CodTipoPgPar = QStringLiteral("02");
        venda->SetPlanoVenda(plano30);
        // No payment is set by hand in this test: the order's payment follows from its plan of one
        // instalment.
        const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::NFCe);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const qint64 id = venda->GetDados()->IdVenda;
        const qint64 mov = venda->GetIdMovimentacao();
        ASSERT_GT(mov, 0);
        const Currency total = M(c.total);
        const Currency desconto = M(c.desconto2);
        // The sale.
        EXPECT_EQ(QStringList{QStringLiteral("%1|%2").arg(total.toFixed(3), desconto.toFixed(3))},
                  Linhas(QStringLiteral("SELECT vTotal, vDesconto FROM vendas WHERE idVenda = %1").arg(id)));
        // The movement's header and its items.
        EXPECT_EQ(QStringList{QStringLiteral("%1|%2").arg(total.toFixed(2), desconto.toFixed(2))},
                  Linhas(QStringLiteral("SELECT totalLiquido, valDesconto FROM movimentacao WHERE idMovimentacao = %1")
                             .arg(mov)));
        // Adds up what the items say and sets it against the header. Shares that were each rounded
        // without a carrier would differ here: 10.00 over three of 10.00 would give 9.99.
        EXPECT_EQ(QStringList{QStringLiteral("%1|%2").arg(total.toFixed(2), desconto.toFixed(2))},
                  Linhas(QStringLiteral("SELECT SUM(subTotal + valAcrecimo - valDesconto), SUM(valDesconto) FROM itens "
                                        "WHERE idMovimentacao = %1")
                             .arg(mov)));
        // The receivable.
        EXPECT_EQ(QStringList{total.toFixed(2)},
                  Linhas(QStringLiteral("SELECT SUM(valor) FROM contas WHERE (tpOrigem = 'MOV' AND idOrigem = %1) OR "
                                        "(tpOrigem = 'VEN' AND idOrigem = %2)")
                             .arg(mov)
                             .arg(id)));
        // The NFC-e built from the movement, read back from its bytes: vDesc and vNF, the items'
        // vProd less their vDesc, and the payments.
        TComponenteNFe componente;
        // Writes the note into the component given by address, which is declared first and so
        // outlives it. The note is built from the stored movement, not from the sale in memory, so
        // it also proves that the rows hold enough to produce the right figures.
        TRaizXML raiz(*dm->ZConnection, &componente);
        raiz.SetMovimentacao(mov);
        ASSERT_NO_THROW(raiz.Montar());
        ASSERT_EQ(1, componente.NotasFiscais.size());
        QString erro;
        // The note is turned into bytes and parsed again, so the figures checked are those in the
        // document itself. The optional is empty when parsing fails, hence the ASSERT before it is
        // used.
        const std::optional<TNoXML> nfe = LerXML(componente.NotasFiscais.first().GravarNFe(true), &erro);
        ASSERT_TRUE(nfe) << erro.toStdString();
        const TNoXML *inf = nfe->Filho(QStringLiteral("infNFe"));
        ASSERT_NE(nullptr, inf);
        EXPECT_EQ(desconto.toFixed(2), inf->Valor(QStringLiteral("total/ICMSTot/vDesc")));
        EXPECT_EQ(total.toFixed(2), inf->Valor(QStringLiteral("total/ICMSTot/vNF")));
        Currency itens;
        // The net of the items is recomputed from the note's own gross values and discounts, a
        // third figure that must agree with the header and with the payments below.
        for (const TNoXML *det : inf->Filhos(QStringLiteral("det"))) {
            itens += M(det->Valor(QStringLiteral("prod/vProd")).toLatin1().constData()) -
                     M(det->Valor(QStringLiteral("prod/vDesc")).toLatin1().constData());
        }
        EXPECT_EQ(total, itens);
        Currency pago;
        for (const TNoXML *det : inf->Filho(QStringLiteral("pag"))->Filhos(QStringLiteral("detPag"))) {
            pago += M(det->Valor(QStringLiteral("vPag")).toLatin1().constData());
        }
        EXPECT_EQ(total, pago);
        dm->ZConnection->Rollback();
        ConfigurarFinal();
    }
}

// A fuel item (kind "C") is truncated in the sale and in the note alike: 3 x 3.333 is 9.99 in the
// sale, the movement item, the receivable and the NFC-e's vProd and vNF, whose exact unit price
// gives that vProd; another kind rounds it to 10.00 everywhere.
TEST_F(VendaFinalizarTest, AFuelItemIsTruncatedInTheSaleAndInTheNote)
{
    struct Caso
    {
        const char *tipo;
        const char *total;
    };
    // 3 x 3.333 is 9.999, the smallest sort of amount where cutting gives 9.99 and rounding 10.00.
    // The small "c" shows that the kind is compared without regard to case.
    const Caso casos[] = {{"C", "9.99"}, {"c", "9.99"}, {"P", "10.00"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        QSqlQuery q(dm->ZConnection->Db());
        // The fuel code is registered first and then given to product 1, as the second statement
        // refers to the first. Both rows go with the rollback, so the product is an ordinary one
        // again for other cases.
        for (const char *sql : {"INSERT INTO simp (comb_cProdANP, produto) VALUES ('320102001', 'GASOLINA C COMUM')",
                                "UPDATE produtos SET comb_cProdANP = '320102001' WHERE idProduto = 1"}) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
        auto venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        venda->NewVenda();
        venda->SetCliente(Cliente);
        venda->SetVendedor(Vendedor);
        venda->SetTipoComissao(TTipoComissao::Item);
        Adicionar(*venda, 1, c.tipo, "3", "3.333");
        // Paid to the cent, so there is no change and the receivable shows the total itself. If
        // the sale rounded where it should cut, the 9.99 would be short of its total.
        Pagar(*venda, c.total);
        const Currency total = M(c.total);
        EXPECT_EQ(total, venda->GetDados()->GetSubTotal(true));
        const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::NFCe);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const qint64 mov = venda->GetIdMovimentacao();
        // The item and the header are read in one row and compared with the same figure, so a note
        // that cuts in the item and rounds in the header is caught.
        EXPECT_EQ(QStringList{QStringLiteral("%1|%1").arg(total.toFixed(2))},
                  Linhas(QStringLiteral("SELECT i.subTotal, m.totalLiquido FROM itens i JOIN movimentacao m ON "
                                        "m.idMovimentacao = i.idMovimentacao WHERE i.idMovimentacao = %1")
                             .arg(mov)));
        EXPECT_EQ(QStringList{QStringLiteral("C|P|%1|Venda %2").arg(total.toFixed(2)).arg(venda->GetDados()->IdVenda)},
                  ContasDe("MOV", mov));
        TComponenteNFe componente;
        TRaizXML raiz(*dm->ZConnection, &componente);
        raiz.SetMovimentacao(mov);
        ASSERT_NO_THROW(raiz.Montar());
        ASSERT_EQ(1, componente.NotasFiscais.size());
        QString erro;
        const std::optional<TNoXML> nfe = LerXML(componente.NotasFiscais.first().GravarNFe(true), &erro);
        ASSERT_TRUE(nfe) << erro.toStdString();
        const TNoXML *inf = nfe->Filho(QStringLiteral("infNFe"));
        ASSERT_NE(nullptr, inf);
        const TNoXML *det = inf->Filho(QStringLiteral("det"));
        ASSERT_NE(nullptr, det);
        EXPECT_EQ(total.toFixed(2), det->Valor(QStringLiteral("prod/vProd")));
        EXPECT_EQ(total.toFixed(2), inf->Valor(QStringLiteral("total/ICMSTot/vNF")));
        // qCom x vUnCom gives vProd (to the cent, by the ABNT rule).
        const double produto =
            det->Valor(QStringLiteral("prod/qCom")).toDouble() * det->Valor(QStringLiteral("prod/vUnCom")).toDouble();
        // Half a cent is the widest gap that still rounds to the same vProd. The typed price of
        // 3.333 is not enough for the fuel rows: 9.999 lies 0.009 from 9.99, so the note must
        // carry a unit price derived from the total, near 3.33.
        EXPECT_NEAR(total.toDouble(), produto, 0.005) << det->Valor(QStringLiteral("prod/vUnCom")).toStdString();
        dm->ZConnection->Rollback();
        ConfigurarFinal();
    }
}

} // namespace Teste_uVenda
