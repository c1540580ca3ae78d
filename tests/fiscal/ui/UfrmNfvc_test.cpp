// The model-2 paper note under offscreen on the stock suite's schema: the lists prepared with the
// next number of the authorisation, a product added by "quantity*code" in the entry field, the
// save by "F" committed with its item, and the same number typed again refused with the writer's
// message, nothing more written; a cancelled item keeping its number and leaving the total, an
// item not on the form, and leaving with items asked first.
#include "../../stock/MovimentoTeste.h"
#include "fiscal/ui/UfrmNfvc.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace Teste_UfrmNfvc {

namespace {

class FrmNfvcTest : public MovimentoTeste::Fixture
{
protected:
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, numInicial, numFinal, ultimoNumero, "
                               "dtInicio, dtFim) VALUES (7901, 'NFVC-TESTE', 'NFVC', '7', 1, 100, 0, CURDATE() - "
                               "INTERVAL 1 MONTH, CURDATE() + INTERVAL 1 MONTH)"));
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (7902, 'AAA VENDA NFVC', 'S')"));
        Segunda(QStringLiteral("UPDATE cfops SET idNatOp = 7902 WHERE codCfop = '5102'"));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'NFVC'"));
        }
        MovimentoTeste::Fixture::TearDown();
        if (TestDb::Available()) {
            Segunda(QStringLiteral("UPDATE cfops SET idNatOp = NULL WHERE codCfop = '5102'"));
            Segunda(QStringLiteral("DELETE FROM nat_op WHERE idNatOp = 7902"));
            Segunda(QStringLiteral("DELETE FROM aidfs WHERE idAidf = 7901"));
        }
    }
    static void Digitar(TfrmNfvc &f, const QString &texto)
    {
        f.edtLancamento->setText(texto);
        Tecla(f.edtLancamento, Qt::Key_Return);
    }
};

TEST_F(FrmNfvcTest, AFormSavedByItsEntryFieldAndItsNumberNotTakenTwice)
{
    REQUIRE_TEST_DB();
    TfrmNfvc f(janela.get());
    f.fConector = dm->ZConnection;
    f.Execute();
    ASSERT_EQ(1, f.cbAifd->count());
    EXPECT_EQ(QStringLiteral("1"), f.edtNumero->text());
    ASSERT_GE(f.cbCfop->currentIndex(), 0) << f.cbNatOp->currentText().toStdString();
    EXPECT_TRUE(f.cbCfop->currentText().startsWith(QStringLiteral("[5102]")));

    Config("idEstoquePadraoVenda", QStringLiteral("1")); // the lookup asks for no location
    dialogos->produtos = {101};
    Digitar(f, QStringLiteral("2*101"));
    ASSERT_EQ(1, f.cdsItens->rowCount()) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("001"), f.cdsItens->item(0, 0)->text());
    EXPECT_EQ(QStringLiteral("105,00"), f.lblTotal->text()); // 2 x 50,00 and its IPI of 5%

    presenter->answers = {MsgResult::Yes, MsgResult::No}; // emit; keep the form
    Digitar(f, QStringLiteral("f"));
    EXPECT_EQ(1, Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao m JOIN itens i ON i.idMovimentacao = "
                                        "m.idMovimentacao WHERE m.tpNota = 'NVC' AND m.idAidf = 7901 AND m.numNF = 1 "
                                        "AND m.stMov = 'E' AND i.idProduto = 101"))
                     .toInt())
        << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("2"), f.edtNumero->text());

    // The form kept on screen, saved again under the number already used.
    f.edtNumero->setText(QStringLiteral("1"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    f.BtnOkClick();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Já existe uma movimentação com o número 1 no AIDF NFVC-TESTE série 7"),
              presenter->shown.first().text);
    EXPECT_EQ(1, Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idAidf = 7901")).toInt());
}

TEST_F(FrmNfvcTest, ItemsCancelledKeepTheirNumbersAndAreLeftOutOfTheTotal)
{
    REQUIRE_TEST_DB();
    Config("idEstoquePadraoVenda", QStringLiteral("1"));
    TfrmNfvc f(janela.get());
    f.fConector = dm->ZConnection;
    f.Execute();
    for (int i = 0; i < 3; ++i) {
        dialogos->produtos = {101};
        Digitar(f, QStringLiteral("101"));
    }
    ASSERT_EQ(3, f.cdsItens->rowCount()) << Mensagens().join(QLatin1Char('|')).toStdString();
    // "i" typed in lower case: asked until a positive number, then item 002 struck out.
    presenter->inputs = {QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("2")};
    Digitar(f, QStringLiteral("i"));
    EXPECT_EQ(QStringLiteral("S"), f.cdsItens->item(1, 7)->text());
    EXPECT_TRUE(f.cdsItens->item(1, 2)->font().strikeOut());
    EXPECT_EQ(QStringLiteral("105,00"), f.lblTotal->text());
    dialogos->produtos = {101};
    Digitar(f, QStringLiteral("101"));
    EXPECT_EQ(QStringLiteral("004"), f.cdsItens->item(3, 0)->text());
    // An item not on the form.
    presenter->shown.clear();
    presenter->inputs = {QStringLiteral("7")};
    Digitar(f, QStringLiteral("I"));
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("O item 007 não foi encontrado"), presenter->lastText());
    // Leaving with items asks first; "No" keeps the form.
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    f.btnSairClick();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja sair sem lançar a NFVC?"), presenter->lastText());
}

} // namespace

} // namespace Teste_UfrmNfvc
