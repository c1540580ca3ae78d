// Returns of sold goods on the private server: 2 of 5 units of an emitted NF-e sale with a seller
// and a customer give the entry note with the sale referenced, each item's taxes by the entry
// rates, the seller's commission debit and the customer's credit of the hand-worked values, and
// the returned quantity; a second return beyond what remains is refused, also when another
// workstation returned meanwhile; a fault in the credit leaves nothing; the references by kind
// and the shares of surcharge and discount.
#include "DevolucaoTeste.h"
#include "TravaTeste.h"

#include <gtest/gtest.h>

namespace Teste_Devolucao {

namespace {

class DevolucaoTest : public DevolucaoFixture
{
};

TEST_F(DevolucaoTest, TwoOfFiveUnitsWriteTheNoteCommissionCreditAndReturnedQuantity)
{
    REQUIRE_TEST_DB();
    Devolucao::TResultado r;
    ASSERT_EQ(QString(), Devolver("2", *conexao, &r));
    ASSERT_GT(r.IdMovimentacao, 100);
    const QString id = QString::number(r.IdMovimentacao);
    // A draft: the series is known, number and key come at emission (none is spent on a draft).
    EXPECT_EQ(Linhas(QStringLiteral("SELECT finNFe, stMov, tpNota, modoMov, idNatOp, docProprio, dtEmissao, "
                                    "infAdFisco, COALESCE(numNF, 0), idAidf, COALESCE(chaveNFe, '') FROM "
                                    "movimentacao WHERE idMovimentacao = ") +
                     id),
              QStringList{QStringLiteral("4|M|NFe|E|2|S|2026-03-20|DEVOLUÇÃO REFERENTE A NFe: 42 ITEM(S): 1|0|1|")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 1")), QStringList{"10"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, refNFe FROM notas_referenciadas WHERE idMovimentacao = ") + id),
              QStringList{QStringLiteral("1|35260311222333000181550010000000421000000421")});
    // 2 x 20.00 = 40.00 at the entry rates: ICMS 18% 7.20, PIS 1.65% 0.66, COFINS 7.6% 3.04.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idEstoque, codCfop, qtde, valUn, subTotal, cstICMS, pICMS, "
                                    "vICMS, cstPIS, vPIS, cstCOFINS, vCOFINS FROM itens WHERE idMovimentacao = ") +
                     id),
              QStringList{QStringLiteral("1|1|1202|2.000|20.0000|40.00|000|18.00|7.20|01|0.66|01|3.04")});
    // Commission 5.00 of a 100.00 sale: 2 x 20.00 x 5 / 100 = 2.00, a debit due a month later.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idVendedor, dtBase, tipo, status, vValor, historico FROM comissoes")),
              QStringList{QStringLiteral("6|2026-04-20|D|A|2.000|Devolução Venda: 7")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idPessoa, dtBase, tipo, vValor, historico FROM diferenca")),
              QStringList{QStringLiteral("5|2026-03-20|C|40.000|Devolução MOV: 100ITENS: 1|2.000, ")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")),
              QStringList{QStringLiteral("2.000")});
    EXPECT_EQ(r.Comissao, Currency(2));
    EXPECT_EQ(r.Credito, Currency(40));

    // Three remain: four are refused and nothing more is written.
    EXPECT_EQ(QStringLiteral("A quantidade devolvida excede a quantidade vendida."),
              Devolucao::ChecarQuantidade([this] {
                  Devolucao::TItem i = Devolucao::LerItens(*conexao, 100).value(0);
                  i.QtdeDevolvida = Currency(4);
                  return i;
              }()));
    EXPECT_TRUE(Devolver("4", *conexao).startsWith(QStringLiteral("A quantidade devolvida excede")));
    EXPECT_EQ(2, Contagem("movimentacao"));
    EXPECT_EQ(1, Contagem("comissoes"));
    EXPECT_EQ(QStringList{QStringLiteral("2.000")},
              Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
}

TEST_F(DevolucaoTest, AReturnMadeMeanwhileByAnotherWorkstationIsSeenUnderTheLock)
{
    REQUIRE_TEST_DB();
    // This workstation read 5 remaining; the other one returns 4 and commits.
    const std::optional<Devolucao::TVenda> venda = Devolucao::LerVenda(*conexao, 100);
    ASSERT_TRUE(venda);
    QList<Devolucao::TItem> itens = Devolucao::LerItens(*conexao, 100);
    ASSERT_EQ(1, itens.size());
    itens[0].QtdeDevolvida = Currency(2);
    conexao->Rollback();
    {
        auto outra = MakeTestConexao();
        outra->Database = schema();
        outra->Connect();
        ASSERT_EQ(QString(), Devolver("4", *outra));
    }
    EXPECT_TRUE(Gerar(*conexao, *venda, itens).startsWith(QStringLiteral("A quantidade devolvida excede")));
    EXPECT_EQ(QStringList{QStringLiteral("4.000")},
              Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
    EXPECT_EQ(2, Contagem("movimentacao"));
}

// Two workstations return 3 of the 5 units at the very same moment: this one holds the item's
// lock inside its unit while the other one's return waits for it; once this one commits, the
// other finds 2 left and is refused, so never more than was sold comes back.
TEST_F(DevolucaoTest, TwoWorkstationsReturningTheSameItemAtOnceNeverReturnMoreThanWasSold)
{
    REQUIRE_TEST_DB();
    const std::optional<Devolucao::TVenda> venda = Devolucao::LerVenda(*conexao, 100);
    ASSERT_TRUE(venda);
    QList<Devolucao::TItem> itens = Devolucao::LerItens(*conexao, 100);
    ASSERT_EQ(1, itens.size());
    itens[0].QtdeDevolvida = Currency(3);
    {
        TUnidadeTrabalho esta(*conexao);
        Devolucao::Gerar(*conexao, *venda, itens, Parametros());
        TravaTeste::Estacao outra(schema(), [&](TConexao &c) { return Gerar(c, *venda, itens); });
        EXPECT_TRUE(TravaTeste::AguardarEspera(Outra(), schema()));
        EXPECT_EQ(QStringList{QStringLiteral("0.000")},
                  Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
        ASSERT_TRUE(esta.Confirmar());
        EXPECT_TRUE(outra.Fim().startsWith(QStringLiteral("A quantidade devolvida excede a quantidade vendida.")));
    }
    EXPECT_EQ(QStringList{QStringLiteral("3.000")},
              Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
    EXPECT_EQ(2, Contagem("movimentacao"));
    EXPECT_EQ(1, Contagem("comissoes"));
    EXPECT_EQ(QStringList{QStringLiteral("60.000")}, Linhas(QStringLiteral("SELECT vValor FROM diferenca")));
}

TEST_F(DevolucaoTest, AFaultInTheCreditLeavesNothing)
{
    REQUIRE_TEST_DB();
    Segunda(QStringLiteral("CREATE TRIGGER devol_recusa_credito BEFORE INSERT ON diferenca FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'credito recusado'"));
    EXPECT_TRUE(Devolver("2", *conexao).contains(QStringLiteral("credito recusado")));
    EXPECT_EQ(1, Contagem("movimentacao"));
    EXPECT_EQ(0, Contagem("notas_referenciadas"));
    EXPECT_EQ(0, Contagem("comissoes"));
    EXPECT_EQ(0, Contagem("diferenca"));
    EXPECT_EQ(QStringList{QStringLiteral("0.000")},
              Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
    EXPECT_EQ(QStringList{QStringLiteral("10")}, Linhas(QStringLiteral("SELECT ultimoNumero FROM aidfs")));
}

TEST_F(DevolucaoTest, ReferencesByKindAndTheSharesOfSurchargeAndDiscount)
{
    struct Case
    {
        const char *tpNota;
        int tipo, modelo, serie, nNF, nCOO;
        const char *refNFe;
    };
    const Case cases[] = {
        {"NFe", 1, 0, 0, 0, 0, "CHAVE"}, {"NFCe", 4, 0, 0, 0, 0, "CHAVE"}, {"CFe", 5, 0, 0, 0, 0, "CHAVE"},
        {"CF", 3, 2, 0, 0, 42, ""},      {"VB", 2, 1, 1, 42, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tpNota);
        Devolucao::TVenda v;
        v.TpNota = QLatin1String(c.tpNota);
        v.ChaveNFe = QStringLiteral("CHAVE");
        v.NumNF = 42;
        v.Serie = QStringLiteral("X");
        v.CodCidade = QStringLiteral("3550308");
        const TNotasReferenciadas r = Devolucao::Referencia(v);
        EXPECT_EQ(c.tipo, int(r.Tipo));
        EXPECT_EQ(c.modelo, r.Modelo);
        EXPECT_EQ(c.serie, r.Serie);
        EXPECT_EQ(c.nNF, r.NNF);
        EXPECT_EQ(c.nCOO, r.NCOO);
        EXPECT_EQ(QLatin1String(c.refNFe), r.RefNFe);
        EXPECT_EQ(c.tipo == 2 ? 35 : 0, r.CUF);
    }
    // 4 sold with a surcharge of 2.00 and a discount of 1.00, 1 returned at 10.00: 10.25.
    Devolucao::TItem i;
    i.Qtde = Currency(4);
    i.QtdeDevolvida = Currency(1);
    i.VUn = Currency(10);
    i.ValAcrecimo = Currency(2);
    i.ValDesconto = Currency(1);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("10.25")), Devolucao::Credito({i}));
    // A sale without a total takes back no commission.
    Devolucao::TVenda semTotal;
    semTotal.IdVendedor = 6;
    semTotal.Comissao = Currency(5);
    EXPECT_EQ(Currency(), Devolucao::ComissaoEstornada(semTotal, {i}));
    i.QtdeDevolvida = Currency::fromSql(QStringLiteral("4.001"));
    EXPECT_FALSE(Devolucao::ChecarQuantidade(i).isEmpty());
    i.QtdeDevolvida = Currency(4);
    EXPECT_TRUE(Devolucao::ChecarQuantidade(i).isEmpty());
}

} // namespace

namespace {

// A second partial return of a discounted and surcharged item shares the surcharge, the discount,
// the credit and the commission over the quantity sold, whatever was returned before. Worked by
// hand: 4 sold at 20.00 with a surcharge of 2.00 and a discount of 1.00 (total 81.00), commission
// 5.00 of a 100.00 sale. Each returned unit: surcharge 0.50, discount 0.25, credit
// 20.00 + (2.00 - 1.00) / 4 = 20.25, commission 20.25 x 5 / 100 = 1.0125.
TEST_F(DevolucaoTest, ASecondPartialReturnSharesOverTheQuantitySold)
{
    REQUIRE_TEST_DB();
    Segunda(QStringLiteral("UPDATE itens SET qtde = 4, subTotal = 80, valAcrecimo = 2, valDesconto = 1 WHERE "
                           "idMovimentacao = 100"));
    Devolucao::TResultado primeira, segunda;
    ASSERT_EQ(QString(), Devolver("1", *conexao, &primeira));
    ASSERT_EQ(QString(), Devolver("2", *conexao, &segunda));
    EXPECT_EQ(Currency::fromSql(QStringLiteral("20.25")), primeira.Credito);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("40.50")), segunda.Credito);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.0125")), primeira.Comissao);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("2.025")), segunda.Comissao);
    // The surcharge share is the note item's other costs, which the note's total counts: each
    // return note totals what its customer is credited.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT qtde, valAcrecimo, valOutrasDespesas, valDesconto FROM itens WHERE "
                                    "idMovimentacao = ") +
                     QString::number(segunda.IdMovimentacao)),
              QStringList{QStringLiteral("2.000|0.00|1.00|0.50")});
    for (const Devolucao::TResultado *r : {&primeira, &segunda}) {
        EXPECT_EQ(Linhas(QStringLiteral("SELECT totalLiquido, valOutrasDespesas FROM movimentacao WHERE "
                                        "idMovimentacao = ") +
                         QString::number(r->IdMovimentacao)),
                  QStringList{r->Credito.toFixed(2) + QLatin1Char('|') + (r == &primeira ? "0.50" : "1.00")});
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")),
              QStringList{QStringLiteral("3.000")});
}

} // namespace

} // namespace Teste_Devolucao
