// The close-sale dialog under offscreen on a real sale object and the payment types of the
// private server, with the DPOS client over the stand-in library and the real TEF card dialog:
// the preparation, typing and the keys, a card line approved, a refusal retried that charges only
// the line left, Cancel undoing the approved transactions once, and a POS card line.
#include "ScriptedPresenter.h"
#include "TefVendaTeste.h"
#include "VendaTeste.h"
#include "core/Currency.h"
#include "core/uDtoFormaPgto.h"
#include "database/UDM1.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "sales/uVenda.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "shell/UUserControl.h"
#include "sales/ui/UfrmPGPos.h"
#include "sales/ui/UfrmPGTef.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UfrmFinalizaVendaBalcao {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;

class FinalizaVendaBalcaoTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Exec(QStringLiteral("DELETE FROM tipo_pg"));
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) "
                            "VALUES ('InfoGeral', 'codContasCaixaVenda', '1.01')"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                            "('01', 'DINHEIRO', 'N', 0, 1), ('02', 'CREDITO', 'N', 0, 3), "
                            "('03', 'DEBITO', 'N', 0, 4), ('04', 'VALE', 'N', 0, 10)"));
        IdCaixaAtual = 1;
        tef = std::make_unique<TefVendaTeste>();
        TefAtual = tef->dpos.get();
        venda = std::make_unique<TVenda>(conexao.get(), TModoVenda::VendaBalcao);
        venda->NewVenda();
        auto *i = new uDtoItensVenda::TItemVendaDto(true);
        i->Qtde = Currency(1);
        i->ValUn = Currency(100);
        i->Tipo = QStringLiteral("P");
        i->Un = QStringLiteral("UN");
        venda->AddItem(i);
        dlg = std::make_unique<TfrmFinalizaVendaBalcao>(nullptr, conexao.get());
        // The real card dialog, answered by its own timer's OK (one entry offered).
        dlg->ExecutarTEF = [this](TfrmPGTef &d) {
            ++dialogosTef;
            d.show();
            d.Timer1Timer();
            return d.result();
        };
        dlg->SetVenda(venda.get());
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        presenter->shown.clear();
    }
    void TearDown() override
    {
        dlg.reset();
        venda.reset();
        TefAtual = nullptr;
        tef.reset();
        IdCaixaAtual = 0;
        VendaTeste::Fixture::TearDown();
    }
    void Digitar(QLineEdit *e, const char *texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QLatin1String(texto));
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TefVendaTeste> tef;
    std::unique_ptr<TVenda> venda;
    std::unique_ptr<TfrmFinalizaVendaBalcao> dlg;
    int dialogosTef = 0;
};

// The seller choice is a right of group "Finalizar Venda Balcão": closed for an operator without
// it (nobody logged in here), also after the sale has enabled it, and open while not catalogued.
TEST_F(FinalizaVendaBalcaoTest, TheSellerChoiceFollowsTheRights)
{
    REQUIRE_TEST_DB();
    EXPECT_TRUE(dlg->btnVendedor->isEnabled());
    RegistrarDireitosFinalizaVendaBalcao();
    auto fechado = std::make_unique<TfrmFinalizaVendaBalcao>(nullptr, conexao.get());
    fechado->SetVenda(venda.get());
    fechado->show();
    EXPECT_FALSE(fechado->btnVendedor->isEnabled());
    fechado->SetVenda(venda.get());
    EXPECT_FALSE(fechado->btnVendedor->isEnabled());
    fechado.reset();
    TUserControl::LimparCatalogoExtras();
}

TEST_F(FinalizaVendaBalcaoTest, PreparationTypingAndKeys)
{
    REQUIRE_TEST_DB();
    EXPECT_EQ(QStringLiteral("Fechar Venda"), dlg->windowTitle());
    EXPECT_EQ(QStringLiteral("F1:  DINHEIRO"), dlg->lFormaPag[0]->text());
    EXPECT_EQ(QStringLiteral("F4:  VALE"), dlg->lFormaPag[3]->text());
    EXPECT_TRUE(dlg->lFormaPag[4]->text().startsWith(QStringLiteral("---")));
    EXPECT_EQ(QStringLiteral("100,00"), dlg->edtValRec[0]->text());
    EXPECT_EQ(QStringLiteral("0,00"), dlg->edtValRec[1]->text());
    EXPECT_EQ(QStringLiteral("*"), dlg->edtValRec[4]->text());
    EXPECT_FALSE(dlg->edtValRec[4]->isEnabled());
    EXPECT_EQ(3, dlg->cbTipoPG[0]->count()) << "the voucher is no term payment";
    EXPECT_EQ(QStringLiteral("[01] DINHEIRO"), dlg->cbTipoPG[0]->currentText());
    EXPECT_TRUE(dlg->edtValPrazo[0]->isEnabled());
    EXPECT_FALSE(dlg->edtValPrazo[1]->isEnabled());
    EXPECT_TRUE(dlg->edtValCredito->isHidden()) << "no credit without a customer";
    EXPECT_EQ(579, dlg->height());
    EXPECT_EQ(QStringLiteral("100,00"), dlg->LabelValor->text());

    // Box 1 keeps the whole amount while it was not typed: change shows.
    Digitar(dlg->edtValRec[1], "50");
    EXPECT_EQ(QStringLiteral("100,00"), dlg->edtValRec[0]->text());
    EXPECT_EQ(QStringLiteral("50,00"), dlg->edtTroco->text());
    QTest::keyClick(dlg->edtValRec[1], Qt::Key_F1);
    EXPECT_TRUE(dlg->edtValRec[0]->hasFocus());
    EXPECT_EQ(QStringLiteral("50,00"), dlg->edtValRec[1]->text()) << "left with two decimals";
    Digitar(dlg->edtValRec[0], "0");
    Digitar(dlg->edtValRec[1], "49,98");
    EXPECT_EQ(QStringLiteral("50,02"), dlg->edtValRec[0]->text());
    Digitar(dlg->edtValRec[0], "50");
    EXPECT_EQ(QStringLiteral("-0,02"), dlg->edtTroco->text());
    // Enter short of a cent more moves on; Esc without card operations closes at once.
    QTest::keyClick(dlg->edtValRec[0], Qt::Key_Return);
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg->edtValRec[1], Qt::Key_Escape);
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(int(QDialog::Rejected), dlg->result());
    EXPECT_NE(dlg->Fechamento().fLstFormaPgto, venda->GetListaFormaPgto()) << "nothing handed over";
}

TEST_F(FinalizaVendaBalcaoTest, ACardLineApprovedIsLeftUnconfirmedForTheWindow)
{
    REQUIRE_TEST_DB();
    Digitar(dlg->edtValRec[0], "0");
    Digitar(dlg->edtValRec[1], "100");
    QTest::keyClick(dlg->edtValRec[1], Qt::Key_F12);
    EXPECT_EQ(int(QDialog::Accepted), dlg->result());
    EXPECT_EQ(1, tef->Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
    EXPECT_TRUE(tef->Chamadas(QStringLiteral("ConfirmaCartaoCredito")).isEmpty());
    EXPECT_EQ(1, tef->dpos->GetTransacoesEfetuadas().Count());
    ASSERT_EQ(dlg->Fechamento().fLstFormaPgto, venda->GetListaFormaPgto());
    const TFormaPgtoDto &l = *venda->GetListaFormaPgto()->Items(1);
    EXPECT_TRUE(l.TrasacaoEfetuada);
    EXPECT_EQ(1, l.TipoIntegracao);
    EXPECT_EQ(QStringLiteral("000123"), l.NumeroControle);
    EXPECT_EQ(Currency(100), l.Valor);
}

TEST_F(FinalizaVendaBalcaoTest, ARefusalRetriedChargesOnlyTheLineLeft)
{
    REQUIRE_TEST_DB();
    tef->Cenario({QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=11")});
    Digitar(dlg->edtValRec[0], "0");
    Digitar(dlg->edtValRec[1], "60");
    Digitar(dlg->edtValRec[2], "40");
    presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // pay, try again
    dlg->BtnPagarClick();
    EXPECT_EQ(0, dlg->result());
    EXPECT_EQ(QStringLiteral("Deseja tentar Novamente?"), presenter->lastText());
    EXPECT_FALSE(dlg->PanelAVista->isEnabled()) << "retry only";
    EXPECT_FALSE(dlg->PanelValor->isEnabled());
    EXPECT_FALSE(dlg->PanelPrazo->isEnabled());
    tef->Cenario({});
    dlg->BtnPagarClick();
    EXPECT_EQ(int(QDialog::Accepted), dlg->result());
    EXPECT_EQ(1, tef->Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
    EXPECT_EQ(2, tef->Chamadas(QStringLiteral("TransacaoCartaoDebitoCompleta")).size());
    EXPECT_EQ(2, tef->dpos->GetTransacoesEfetuadas().Count());
}

TEST_F(FinalizaVendaBalcaoTest, RefusedNotRetriedThenCancelUndoesTheApprovedOnce)
{
    REQUIRE_TEST_DB();
    tef->Cenario({QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=11")});
    Digitar(dlg->edtValRec[0], "0");
    Digitar(dlg->edtValRec[1], "60");
    Digitar(dlg->edtValRec[2], "40");
    presenter->answers = {MsgResult::Yes, MsgResult::No}; // pay, do not try again
    dlg->BtnPagarClick();
    EXPECT_TRUE(dlg->PanelAVista->isEnabled()) << "the rest may change";
    EXPECT_TRUE(dlg->edtValRec[1]->isReadOnly()) << "the line paid by card is locked";
    EXPECT_FALSE(dlg->edtValRec[2]->isReadOnly());
    presenter->answers = {MsgResult::Yes};
    QTest::keyClick(dlg->edtValRec[2], Qt::Key_Escape);
    EXPECT_EQ(QStringLiteral("Deseja cancelar a finalização?\rSe sim, o sistema irá cancelar qualquer operação TEF "
                             "já realizada."),
              presenter->lastText());
    EXPECT_EQ(int(QDialog::Rejected), dlg->result());
    EXPECT_EQ(1, tef->Chamadas(QStringLiteral("FinalizaTransacao")).size());
    EXPECT_TRUE(tef->dpos->GetTransacoesEfetuadas().IsEmpty());
}

TEST_F(FinalizaVendaBalcaoTest, WithoutTefTheCardLineGoesToThePosDialog)
{
    REQUIRE_TEST_DB();
    TefAtual = nullptr;
    dlg->ExecutarPOS = [](TfrmPGPos &d) {
        d.show();
        d.lstBandeira->setCurrentRow(1);
        d.BtnOkClick();
        return d.result();
    };
    Digitar(dlg->edtValRec[0], "0");
    Digitar(dlg->edtValRec[2], "100");
    dlg->BtnPagarClick();
    EXPECT_EQ(int(QDialog::Accepted), dlg->result());
    EXPECT_EQ(0, dialogosTef);
    const TFormaPgtoDto &l = *venda->GetListaFormaPgto()->Items(2);
    EXPECT_TRUE(l.TrasacaoEfetuada);
    EXPECT_EQ(2, l.TipoIntegracao);
    EXPECT_EQ(2, l.CodigoBandeira);
    EXPECT_TRUE(l.CNPJRedeAdquirente.isEmpty());
}

} // namespace

} // namespace Teste_UfrmFinalizaVendaBalcao
