// The stock locations list and record under offscreen against the stock suite's schema: the
// locations listed, a new one refused without a description and saved active, and the transfer
// window opened from the chosen location.
#include "MovimentoTeste.h"
#include "stock/ui/UEstoques.h"
#include "stock/ui/UfrmTransferenciaEstoque.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UEstoques {

using namespace MovimentoTeste;

namespace {

class EstoquesTest : public Fixture
{
protected:
    void TearDown() override
    {
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM estoque WHERE idEstoque > 2"));
        }
        Fixture::TearDown();
    }
};

} // namespace

TEST_F(EstoquesTest, ANewLocationNeedsItsDescriptionAndStartsActive)
{
    MDI.CriaForm<TlstEstoques>();
    auto *lista = MDI.FormCriado<TlstEstoques>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Locais de Estocagem"));
    EXPECT_EQ(lista->BtnTransferencia->text(), QStringLiteral("Tranferência"));
    auto *grade = lista->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->model()->rowCount(), 2);

    QTest::mouseClick(lista->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    auto *ficha = qobject_cast<TfchEstoque *>(MDI.FindForm(QStringLiteral("TfchEstoque")));
    ASSERT_NE(ficha, nullptr);
    EXPECT_EQ(ficha->windowTitle(), QStringLiteral("Ficha do Local de Estocagem"));
    presenter->shown.clear();
    QTest::mouseClick(ficha->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    EXPECT_EQ(Mensagens(), QStringList{"Informe a descrição do local de estocagem."});
    EXPECT_EQ(presenter->shown.first().flags, MsgFlags::Error);
    EXPECT_TRUE(MDI.FindForm(QStringLiteral("TfchEstoque")));

    auto *descricao = ficha->findChild<QLineEdit *>(QStringLiteral("edtDescricao"));
    ASSERT_NE(descricao, nullptr);
    descricao->setFocus();
    QTest::keyClicks(descricao, QStringLiteral("DEPOSITO"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    QTest::mouseClick(ficha->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    Processar();
    EXPECT_EQ(Mensagens(), QStringList{"Deseja inserir outro registro?"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT descricao, status FROM estoque WHERE idEstoque > 2")),
              QStringList{"DEPOSITO|A"});
}

TEST_F(EstoquesTest, TheTransferOpensOnTheChosenLocation)
{
    MDI.CriaForm<TlstEstoques>();
    auto *lista = MDI.FormCriado<TlstEstoques>();
    ASSERT_NE(lista, nullptr);
    auto *grade = lista->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    grade->setCurrentIndex(grade->model()->index(1, 0));
    QTest::mouseClick(lista->BtnTransferencia, Qt::LeftButton);
    auto *t = qobject_cast<TfrmTransferenciaEstoque *>(MDI.FindForm(QStringLiteral("TfrmTransferenciaEstoque")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fIdEstoque, 2);
    EXPECT_EQ(t->cbEstoqueOrigem->currentText(), QStringLiteral("[2] LOJA"));
    EXPECT_EQ(t->cbEstoqueDestino->count(), 2);
    EXPECT_EQ(t->cbEstoqueDestino->currentIndex(), -1);
    // Esc closes it.
    Tecla(t->cxGrid1, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfrmTransferenciaEstoque")));
}

} // namespace Teste_UEstoques
