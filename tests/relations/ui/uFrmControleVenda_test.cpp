// The delivery control's re-save of the sale through the real sale-order screen, as the table of
// screens binds it, against the whole schema: a refusal on a reserved order carried by two
// deliveries leaves the sale finished with the returned quantity taken off its item and totals;
// a re-save that fails says why and leaves the sale as it was stored.
#include "../../stock/MovimentoTeste.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "devices/UControleCaixa.h"
#include "relations/ui/uFrmControle.h"
#include "sales/ui/UfmdVendas.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace Teste_uFrmControleVenda {

namespace {

class ControleVendaTest : public MovimentoTeste::Fixture
{
protected:
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0",
                 "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')",
                 "INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, tpVendedor, tpCliente, limiteCredito) VALUES "
                 "(60, 'VENDEDORA VERA', 'S', 'N', 0), (61, 'CLIENTE SEM CONTAS', 'N', 'S', 0)",
                 "INSERT IGNORE INTO plano_vendas (idPlanoVenda, nome, ativo, entradaMin, descontoMax, acrescimoMax, "
                 "juros, intervalo, codTipoPgEnt, codTipoPgPar) VALUES (72, 'A VISTA', 'S', 100, 10, 5, 0, '', '01', '01')",
                 "UPDATE produtos SET cstICMS = '000', cstPIS = '01', cstCOFINS = '01', cstIPI = '99', "
                 "codCfop = '5102', pICMS = 18, pPIS = 1.65, pCOFINS = 7.6 WHERE idProduto = 42",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C')",
                 "INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, 'VENDA', 0)",
                 "DELETE FROM entrega_itens", "DELETE FROM entrega", "DELETE FROM itens_vendas WHERE idVenda = 9801",
                 "DELETE FROM vendas WHERE idVenda = 9801",
                 "INSERT INTO vendas (idVenda, status, dtVenda, idCliente, razaoSocial, idVendedor, idPlanoVenda, "
                 "subtotal, vTotal, vEntrada, entrada) VALUES (9801, 'R', CURDATE(), 61, 'CLIENTE SEM CONTAS', 60, 72, 50, 50, 50, 'S')",
                 "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, tipo, qtde, valUn, vSubTotal, vTotal, "
                 "cancelado) VALUES (9801, 1, 42, 'AREIA SANITARIA', 'UN', 'P', 5, 10, 50, 50, 'N')",
                 "INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (80, 9801, 'S'), (81, 9801, 'E')",
                 "INSERT INTO entrega_itens (idEntrega, idItem, idProduto, nome, un, qtde) VALUES "
                 "(80, 1, 42, 'AREIA SANITARIA', 'UN', 3), (81, 1, 42, 'AREIA SANITARIA', 'UN', 2)",
             }) {
            Segunda(QString::fromLatin1(sql));
        }
        TConexao &c = *dm->ZConnection;
        SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, false);
        SetCfgBool(c, Cfg::vendas_GerarCarnePromissoria, false);
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
        SetCfgInt(c, Cfg::InfoGeral_TipoDesconto, 0);
        c.Commit();
        TConfigIni::GetInstance()->SetGerarEntrega(false);
        VendaDiretaAtiva = false;
        IdCaixaAtual = 5;
        auto *barra = new TMainMenuEx(janela.get());
        janela->setMenuBar(barra);
        menu = std::make_unique<TMenuPrincipal>(janela.get(), barra, new TCategoryButtonsEx(janela.get()));
        menu->Conexao = dm->ZConnection;
        menu->Direitos = [](const QString &) { return true; };
        menu->Montar();
        RegistrarTelas(*menu);
        menu->AplicarDireitos();
        TfmdVendas::ExecutarDialogo = [](QDialog &) { return int(QDialog::Rejected); };
    }
    void TearDown() override
    {
        TfmdVendas::ExecutarDialogo = nullptr;
        TfrmControle::SalvarVenda = nullptr;
        IdCaixaAtual = 0;
        TControleCaixa::DeleteInstance();
        menu.reset();
        MovimentoTeste::Fixture::TearDown();
    }
    QString Mostradas() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.kind + QLatin1Char(':') + m.text;
        }
        return r.join(QLatin1Char('\n'));
    }
    // Delivery 80 (3 of the item's 5) confirmed with 1 returned, as the counter does; the table
    // of screens' hook then saves the sale again. Nobody is logged in here, so the catalogued
    // "Salvar" of the sale-order screen is closed to the operator: the re-save must not hang on it.
    void Recusar()
    {
        ASSERT_TRUE(TfrmControle::SalvarVenda);
        MDI.CriaForm<TfrmControle>();
        auto *t = MDI.FormCriado<TfrmControle>();
        ASSERT_NE(nullptr, t);
        t->edtIdEntrega->setText(QStringLiteral("80"));
        Tecla(t->edtIdEntrega, Qt::Key_Return);
        ASSERT_EQ(t->fdmItens->rowCount(), 1) << presenter->lastText().toStdString();
        t->fdmItens->item(0, 5)->setText(QStringLiteral("1"));
        presenter->answers = {MsgResult::Yes};
        t->BtnConfirma->click();
        Processar();
    }
    std::unique_ptr<TMenuPrincipal> menu;
};

TEST_F(ControleVendaTest, ARefusalFinishesTheSaleWithTheReturnedQuantityTakenOff)
{
    REQUIRE_TEST_DB();
    ASSERT_NO_FATAL_FAILURE(Recusar());
    // The other delivery's 2 stay on the item: 5 - 1, and the totals from 4.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', qtde, vSubTotal, vTotal) FROM itens_vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("4.000|40.000|40.000")})
        << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', status, vTotal) FROM vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("F|40.000")})
        << Mostradas().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT situacao FROM entrega ORDER BY idEntrega")),
              (QStringList{QStringLiteral("R"), QStringLiteral("E")}));
    // No new delivery from the re-save.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM entrega")), QStringList{QStringLiteral("2")});
    EXPECT_FALSE(MDI.FindForm<TfmdVendas>());
}

// The re-save that fails half-way (no cash account for the receivables) says why, and the
// delivery's step goes back with it: one unit of work, so the sale, its lowered item and the
// delivery are all as they were stored, and the sale-order screen that showed the lowered item
// is closed.
TEST_F(ControleVendaTest, AFailedReSaveUndoesTheDeliveryStepWithIt)
{
    REQUIRE_TEST_DB();
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QString(), true);
    ASSERT_NO_FATAL_FAILURE(Recusar());
    EXPECT_TRUE(Mostradas().contains(QStringLiteral("Selecione um plano de contas do caixa")))
        << Mostradas().toStdString();
    EXPECT_TRUE(Mostradas().contains(
        QStringLiteral("A venda 9801 não foi gravada novamente: a entrega não foi alterada.")))
        << Mostradas().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', status, vTotal) FROM vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("R|50.000")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idVenda = 9801")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', qtde, vTotal) FROM itens_vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("5.000|50.000")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', situacao, COALESCE(qtdeDevolvida, 0)) FROM entrega e "
                                    "JOIN entrega_itens i ON i.idEntrega = e.idEntrega ORDER BY e.idEntrega")),
              (QStringList{QStringLiteral("S|0.000"), QStringLiteral("E|0.000")}));
    EXPECT_FALSE(MDI.FindForm<TfmdVendas>());
    EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*dm->ZConnection));
}

// A sale-order screen already open elsewhere in the program: the refusal is refused before
// anything is written, saying why, so the sale's total never stays behind its items.
TEST_F(ControleVendaTest, ARefusalWhileASaleOrderScreenIsOpenWritesNothing)
{
    REQUIRE_TEST_DB();
    MDI.CriaForm<TfmdVendas>();
    ASSERT_TRUE(MDI.FindForm<TfmdVendas>());
    presenter->shown.clear();
    ASSERT_NO_FATAL_FAILURE(Recusar());
    EXPECT_TRUE(
        Mostradas().contains(QStringLiteral("A ficha de vendas está aberta: feche-a para confirmar a entrega da venda 9801.")))
        << Mostradas().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', status, vTotal) FROM vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("R|50.000")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT_WS('|', qtde, vTotal) FROM itens_vendas WHERE idVenda = 9801")),
              QStringList{QStringLiteral("5.000|50.000")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT situacao FROM entrega ORDER BY idEntrega")),
              (QStringList{QStringLiteral("S"), QStringLiteral("E")}));
}

} // namespace

} // namespace Teste_uFrmControleVenda
