// The sale store against the test server, as one scripted sequence over one sale: the first
// save numbering its items, a re-save that deletes, updates and inserts, a sale without a
// registered customer, prices rounded by the database, the cancels that run nothing, and two
// items sharing a number refused before anything is written. Then the plan store.
#include "ScriptedPresenter.h"
#include "VendaTeste.h"
#include "core/Exception.h"
#include "core/UConstantes.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/uBloPlanoVendas.h"
#include "sales/uBloVenda.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_uBloVenda {

namespace {

using uDtoItensVenda::TItemVendaDto;

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

TItemVendaDto *Item(qint64 produto, const char *nome, const char *qtde, const char *valUn)
{
    auto *i = new TItemVendaDto(true);
    i->IdProduto = produto;
    i->Nome = QLatin1String(nome);
    i->Qtde = M(qtde);
    i->ValUn = M(valUn);
    i->Un = QStringLiteral("UN");
    i->Tipo = QStringLiteral("P");
    i->DtInclusao = QDate(2026, 3, 2);
    return i;
}

class VendaBloTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, tipo) VALUES (10, 'MARIA', '52998224725', 'F')"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo) VALUES (20, 'VENDEDOR', 'F')"));
        for (int p : {1, 2, 3, 4}) {
            Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (%1, 1, 'P%1')").arg(p));
        }
        Exec(QStringLiteral(
            "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), ('02', 'CARTAO', 3)"));
        Exec(QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, ativo, juros, intervalo, codTipoPgEnt, "
                            "codTipoPgPar) VALUES (7, 'A PRAZO', 'S', 2.50, '30\\\\60', '01', '02')"));
    }
    QString Itens(qint64 idVenda)
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(idItem, ':', nome) ORDER BY idItem) FROM itens_vendas "
                                    "WHERE idVenda = %1")
                         .arg(idVenda));
    }
};

TEST_F(VendaBloTest, AScriptedSequenceOverOneSale)
{
    ScriptedPresenter &shown = ScriptedPresenter::Install();
    TVendaBlo blo(conexao.get());
    TVendaDto &v = *blo.Registro();
    ASSERT_TRUE(v.Cliente && v.Vendedor);
    EXPECT_FALSE(v.PlanoVenda);
    EXPECT_TRUE(blo.NewVenda);

    // First save: three unnumbered items become 1, 2, 3 under a new key.
    v.Cliente->SetIdpessoa(10);
    v.Vendedor->SetIdpessoa(20);
    v.DtVenda = QDate(2026, 3, 2);
    v.HrVenda = QTime(10, 30, 5);
    v.Status = svAberta;
    v.Itens.Add(Item(1, "A", "1", "10"));
    v.Itens.Add(Item(2, "B", "2", "5"));
    v.Itens.Add(Item(3, "C", "1", "2.5"));
    v.Itens[0]->VAcrescimo = M("2");
    v.Itens[2]->VAcrescimo = M("3");
    TReturnBoolean r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_TRUE(blo.NewVenda);
    const qint64 id = v.IdVenda;
    ASSERT_GT(id, 0);
    // One sale row and its three items, nothing more (the server's statement counters are no
    // measure here: a statement the server re-prepares under a busy table cache counts twice).
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    EXPECT_EQ(QStringLiteral("3"), Texto(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")));
    EXPECT_EQ(QStringLiteral("1:A,2:B,3:C"), Itens(id));
    EXPECT_EQ(QStringLiteral("10"), Texto(QStringLiteral("SELECT idCliente FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT idPlanoVenda FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("A"), Texto(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("22.500"),
              Texto(QStringLiteral("SELECT subtotal FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("27.500"), Texto(QStringLiteral("SELECT vTotal FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("5.000"),
              Texto(QStringLiteral("SELECT vAcrescimo FROM vendas WHERE idVenda = %1").arg(id)));
    blo.NewVenda = false;

    // Load it back: the totals come from the items, the surcharges as the items' own.
    ASSERT_EQ(&v, blo.SelectVenda(id, false));
    EXPECT_FALSE(blo.NewVenda);
    ASSERT_EQ(3, v.Itens.Count());
    EXPECT_EQ(M("5"), v.GetVAcrescimoTotal());
    EXPECT_EQ(10, v.Cliente->Idpessoa());
    EXPECT_EQ(QStringLiteral("MARIA"), v.Cliente->Razaosocial);
    EXPECT_EQ(20, v.Vendedor->Idpessoa());
    EXPECT_EQ(QTime(10, 30, 5), v.HrVenda);
    EXPECT_EQ(svAberta, v.Status);
    ASSERT_TRUE(v.PlanoVenda);
    EXPECT_EQ(0, v.PlanoVenda->IdPlanoVenda);

    // Re-save after removing item 2 and adding one: items 1 and 3 are updated in place (their
    // row keys stay), 2 is deleted, 4 inserted, and the sale row takes the new totals.
    const auto chave = [&](int item) {
        return Texto(QStringLiteral("SELECT idVendaItem FROM itens_vendas WHERE idVenda = %1 AND idItem = %2")
                         .arg(id)
                         .arg(item));
    };
    const QString chave1 = chave(1), chave3 = chave(3), chave2 = chave(2);
    v.DeleteItems << 2;
    v.Itens.Delete(1);
    v.Itens.Add(Item(4, "D", "1", "1"));
    r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("1:A,3:C,4:D"), Itens(id));
    EXPECT_EQ(4, v.Itens[2]->IdItem);
    EXPECT_EQ(chave1, chave(1));
    EXPECT_EQ(chave3, chave(3));
    EXPECT_EQ(QStringLiteral("0"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = %1").arg(chave2)));
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    EXPECT_EQ(QStringLiteral("13.500"),
              Texto(QStringLiteral("SELECT subtotal FROM vendas WHERE idVenda = %1").arg(id)));

    // A cancelled item is stored and loaded like the others; the stored totals leave it out.
    v.DeleteItems.clear();
    v.Itens[2]->Cancelado = QStringLiteral("S");
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_EQ(QStringLiteral("12.500"),
              Texto(QStringLiteral("SELECT subtotal FROM vendas WHERE idVenda = %1").arg(id)));
    blo.SelectVenda(id, false);
    ASSERT_EQ(3, v.Itens.Count());
    EXPECT_EQ(QStringLiteral("S"), v.Itens[2]->Cancelado);

    // A sale without a registered customer: NULL idCliente, the typed name and document, loaded back.
    blo.Clear();
    v.Cliente->Razaosocial = QStringLiteral("CONSUMIDOR BALCAO");
    v.Cliente->Cpfcnpj = QStringLiteral("11144477735");
    v.PlanoVenda = std::make_shared<TPlanoVendasDto>();
    v.PlanoVenda->IdPlanoVenda = 7;
    v.Itens.Add(Item(1, "PRECO", "1", "1.235"));
    r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 id2 = v.IdVenda;
    EXPECT_NE(id, id2);
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT idCliente FROM vendas WHERE idVenda = %1").arg(id2)));
    EXPECT_EQ(QStringLiteral("CONSUMIDOR BALCAO"),
              Texto(QStringLiteral("SELECT razaoSocial FROM vendas WHERE idVenda = %1").arg(id2)));
    blo.Clear();
    ASSERT_TRUE(blo.SelectVenda(id2, false));
    EXPECT_EQ(0, v.Cliente->Idpessoa());
    EXPECT_EQ(QStringLiteral("CONSUMIDOR BALCAO"), v.Cliente->Razaosocial);
    EXPECT_EQ(QStringLiteral("11144477735"), v.Cliente->Cpfcnpj);
    EXPECT_EQ(QStringLiteral("A PRAZO"), v.PlanoVenda->Nome);
    EXPECT_EQ(M("2.5"), v.PlanoVenda->Juros);
    EXPECT_EQ(M("1.235"), v.Itens[0]->ValUn);
    // Rounded by the database: half away from zero.
    blo.SelectVenda(id2, true);
    EXPECT_EQ(M("1.24"), v.Itens[0]->ValUn);

    // A key no sale has: the message through the presenter, nil, the record left as it was.
    EXPECT_EQ(nullptr, blo.SelectVenda(id2 + 1000, false));
    ASSERT_FALSE(shown.shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Venda não encontrada"), shown.shown.last().text);
    EXPECT_EQ(QStringLiteral("Selecionar Venda"), shown.shown.last().caption);
    EXPECT_EQ(MsgFlags::Information, shown.shown.last().flags);
    EXPECT_EQ(id2, v.IdVenda);
    EXPECT_THROW(blo.SelectVenda(-1, false), EParamError);

    // Cancelling: id 0 and Cancelar(0) run nothing; a real key marks "C".
    const qint64 u1 = Contador("update");
    TVendaBlo vazio(conexao.get());
    vazio.Cancelar();
    vazio.Cancelar(qint64(0));
    EXPECT_EQ(0, Contador("update") - u1);
    Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, dtMovimentacao, dtEmissao) VALUES (55, %1, "
                        "CURDATE(), CURDATE())")
             .arg(id));
    vazio.Cancelar(qint64(55));
    EXPECT_EQ(QStringLiteral("C"), Texto(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id)));
    blo.Cancelar();
    EXPECT_EQ(QStringLiteral("C"), Texto(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id2)));

    // A stored sale saved again as new: the old one cancelled, the items written anew under a new key.
    blo.NewVenda = true;
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_NE(id2, v.IdVenda);
    EXPECT_EQ(QStringLiteral("1:PRECO"), Itens(v.IdVenda));

    // Two items that would share a number: refused, nothing written.
    blo.Clear();
    v.Itens.Add(Item(1, "X", "1", "1"));
    v.Itens.Add(Item(2, "Y", "1", "1"));
    v.Itens[1]->IdItem = 1;
    const qint64 i1 = Contador("insert"), u2 = Contador("update");
    r = blo.Gravar();
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("A venda tem mais de um item com o número 1; nada foi gravado."), r.Mensage);
    EXPECT_EQ(0, Contador("insert") - i1);
    EXPECT_EQ(0, Contador("update") - u2);

    // Nothing committed: after the rollback the tables are empty again.
    conexao->Rollback();
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")));
}

TEST_F(VendaBloTest, ADatabaseErrorComesBackAsClassAndMessage)
{
    TVendaBlo blo(conexao.get());
    blo.Registro()->Itens.Add(Item(999, "SEM PRODUTO", "1", "1")); // no such product: the key refuses it
    const TReturnBoolean r = blo.Gravar();
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("EDatabaseError\r"))) << r.Mensage.toStdString();
}

// The new items go in as one statement with their values written into its text: names that
// look like SQL, quotes, backslashes, markers and non-Latin letters come back as typed, and
// nothing else runs.
TEST_F(VendaBloTest, ItemTextsAreStoredAsTyped)
{
    REQUIRE_TEST_DB();
    const QString nomes[] = {
        QStringLiteral("RACAO D'AGUA 10\\KG"),
        QStringLiteral("'); DELETE FROM vendas; -- "),
        QStringLiteral("? :nome_0 # /* */ \\'"),
        QStringLiteral("PETISCO \u00c7\u00c3O \U0001F436"),
    };
    TVendaBlo blo(conexao.get());
    TVendaDto &v = *blo.Registro();
    v.Cliente->SetIdpessoa(10);
    v.DtVenda = QDate(2026, 3, 2);
    v.Status = svAberta;
    for (int n = 0; n < 4; ++n) {
        TItemVendaDto *i = Item(n + 1, "", "1", "1");
        i->Nome = nomes[n];
        i->Obs = nomes[3 - n];
        v.Itens.Add(i);
    }
    const TReturnBoolean r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idItem, nome, obs FROM itens_vendas WHERE idVenda = %1 ORDER BY idItem")
                           .arg(v.IdVenda)));
    int n = 0;
    while (q.next()) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 4);
        EXPECT_EQ(n + 1, q.value(0).toInt());
        EXPECT_EQ(nomes[n], q.value(1).toString());
        EXPECT_EQ(nomes[3 - n], q.value(2).toString());
        ++n;
    }
    EXPECT_EQ(4, n);
}

TEST_F(VendaBloTest, ThePlanStore)
{
    TplanoVendasBlo planos(conexao.get());
    // A missing plan: every field empty or 0.
    auto nada = planos.SelectPlanoVenda(99, true);
    ASSERT_TRUE(nada);
    EXPECT_EQ(0, nada->IdPlanoVenda);
    EXPECT_TRUE(nada->Nome.isEmpty());
    EXPECT_EQ(Currency(), nada->Juros);
    EXPECT_NE(nada, planos.Registro());

    auto proprio = planos.SelectPlanoVenda(7, false);
    EXPECT_EQ(proprio, planos.Registro());
    EXPECT_EQ(QStringLiteral("30\\60"), proprio->Intervalo);
    EXPECT_EQ(QStringLiteral("02"), proprio->CodTipoPgPar);

    // Inserting: a key from getId and the row written.
    auto novo = std::make_shared<TPlanoVendasDto>();
    novo->Nome = QStringLiteral("NOVO");
    novo->CodTipoPgEnt = QStringLiteral("01");
    novo->CodTipoPgPar = QStringLiteral("01");
    novo->Comissao = M("1.5");
    planos.NewPlanoVenda(novo);
    EXPECT_TRUE(proprio->Nome.isEmpty()); // the earlier record was cleared
    planos.Gravar();
    ASSERT_GT(novo->IdPlanoVenda, 0);
    EXPECT_EQ(QStringLiteral("NOVO"),
              Texto(QStringLiteral("SELECT nome FROM plano_vendas WHERE idPlanoVenda = %1").arg(novo->IdPlanoVenda)));
    // Handing the current plan again keeps it whole.
    planos.NewPlanoVenda(novo);
    EXPECT_EQ(QStringLiteral("NOVO"), planos.Registro()->Nome);
    planos.NewPlanoVenda(nullptr);
    EXPECT_TRUE(planos.Registro());
    EXPECT_NE(novo, planos.Registro());

    // A failed insert: key back to 0 and the message with its cause.
    planos.Registro()->Nome = QString(200, QLatin1Char('x')); // longer than the column
    try {
        planos.Gravar();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TplanoVendasBlo.Gravar: Erro ao Gravar plano de venda.\r")))
            << e.message().toStdString();
    }
    EXPECT_EQ(0, planos.Registro()->IdPlanoVenda);
}

} // namespace

} // namespace Teste_uBloVenda
