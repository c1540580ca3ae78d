// The generation window under the offscreen platform: the candidates at their minimum, a
// quantity typed in the grid, and "Gerar" writing the open orders or saying none was generated.
#include "ComprasTeste.h"
#include "purchasing/ui/UfrmGeracaoCompras.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UfrmGeracaoCompras {

namespace {

class FrmGeracaoComprasTest : public ComprasTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM itens_compras"));
        Exec(QStringLiteral("DELETE FROM compras"));
        Exec(QStringLiteral("DELETE FROM fornecedor_produtos"));
        Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = CASE idProduto WHEN 101 THEN 2 WHEN 102 THEN 12 "
                            "WHEN 103 THEN 2 ELSE 50 END"));
        Exec(QStringLiteral(
            "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor, fatorConversao) VALUES "
            "(500, 101, 'R', 1), (500, 102, 'AR', 1), (501, 103, 'CL', 1)"));
    }
};

TEST_F(FrmGeracaoComprasTest, AQuantityTypedInTheGridBecomesAnOpenOrder)
{
    TfrmGeracaoCompras f;
    f.show();
    QAbstractItemModel *m = f.cxGrid1->model();
    ASSERT_EQ(m->rowCount(), 2); // 101 of 500 and 103 of 501
    EXPECT_EQ(m->headerData(6, Qt::Horizontal).toString(), "Qtde Compra");
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "RACAO GATOS");
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), "12,500");
    EXPECT_EQ(m->data(m->index(0, 6)).toString(), "0,000");
    EXPECT_FALSE(f.edtQtde->isEnabled());
    EXPECT_EQ(f.edtFornecedor->text(), "TODOS");

    // The margin: 102 joins with stock 12 against 10 + 2,5.
    QTest::mouseClick(f.chkEstoqueMinimo, Qt::LeftButton);
    ASSERT_TRUE(f.edtQtde->isEnabled());
    f.edtQtde->setText(QStringLiteral("2,5"));
    emit f.edtQtde->editingFinished();
    ASSERT_EQ(m->rowCount(), 3);

    f.cxGrid1->setFocus();
    f.cxGrid1->setCurrentIndex(m->index(1, 6));
    f.cxGrid1->edit(m->index(1, 6));
    auto *editor = f.cxGrid1->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("4,5"));
    f.cxGrid1->setCurrentIndex(m->index(0, 0)); // leaving the cell keeps what was typed
    EXPECT_EQ(m->data(m->index(1, 6)).toString(), "4,500");

    presenter->shown.clear();
    presenter->answers.push_back(MsgResult::Yes);
    QTest::mouseClick(f.BtnGerar, Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].text, "Deseja Gerar os Pedidos de Compras?");
    EXPECT_EQ(presenter->shown[1].text, "Pedidos de compras gerados com sucesso!");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT c.idPessoa, c.status, c.vTotal, i.idItem, i.idProduto, i.qtde, i.valUn "
                                    "FROM compras c JOIN itens_compras i ON i.idCompra = c.idCompra")),
              "500|A|56.25|1|101|4.500|12.500");
}

TEST_F(FrmGeracaoComprasTest, WithoutQuantitiesOrAnsweringNoNothingIsGenerated)
{
    TfrmGeracaoCompras f;
    f.show();
    ASSERT_EQ(f.cxGrid1->model()->rowCount(), 2);
    for (int resposta : {MsgResult::Yes, MsgResult::No}) {
        if (resposta == MsgResult::No) {
            f.DefinirQuantidade(0, Currency(3));
        }
        presenter->shown.clear();
        presenter->answers.push_back(resposta);
        QTest::mouseClick(f.BtnGerar, Qt::LeftButton);
        ASSERT_EQ(presenter->shown.size(), 2);
        EXPECT_EQ(presenter->shown[1].text, "Nenhum pedido de Compra gerado!");
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM compras")), "0");
}

} // namespace

} // namespace Teste_UfrmGeracaoCompras
