// The order window's search over its own items, opened through the main window's menu: the typed
// text narrows the items of this order only, and the grid moves to the chosen one.
#include "ComprasTelaTeste.h"
#include "JanelaPrincipalTeste.h"
#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/ui/UlstCompras.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UfmdComprasBusca {

namespace {

class ComprasBuscaTest : public ComprasTeste::TelaFixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        for (const char *t : {"contas", "itens", "movimentacao", "itens_compras", "compras"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, entrada, vTotal) "
                            "VALUES (7, 500, 'A', CURDATE(), '08:00:00', 'N', 57), (8, 500, 'A', CURDATE(), "
                            "'09:00:00', 'N', 6.4)"));
        Exec(QStringLiteral("INSERT INTO itens_compras (idCompra, idItem, idProduto, qtde, valUn, subTotal) VALUES "
                            "(7, 1, 101, 2, 12.5, 25), (7, 2, 103, 1, 7, 7), (7, 3, 102, 4, 6.25, 25), "
                            "(8, 1, 102, 2, 3.2, 6.4)"));
        dm->ZConnection->Commit();
        AbrirJanela();
        ExecutarBuscaCompras = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.edtConsulta->setText(digitado);
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            encontrados.clear();
            for (int i = 0; i < z->RecordCount(); ++i) {
                QStringList linha;
                for (int c = 0; c < z->FieldCount(); ++c) {
                    linha << z->RowValue(i, z->Fields(c)).toString();
                }
                encontrados << linha.join(QLatin1Char('|'));
            }
            for (int c = 0; c < z->FieldCount(); ++c) {
                colunas << z->Fields(c)->FieldName();
            }
            return Escolher(d, escolha);
        };
    }
    void TearDown() override
    {
        ExecutarBuscaCompras = nullptr;
        principal.reset();
        FecharJanela();
        Fixture::TearDown();
    }

    TfmdCompras *AbrirPedido()
    {
        principal = std::make_unique<TJanelaPrincipalTeste>(*janela, area);
        auto *l = principal->AbrirPeloMenu<TlstCompras>("PedidosdeCompras1", dm->ZConnection);
        EXPECT_NE(nullptr, l);
        if (!l) {
            return nullptr;
        }
        // The order 7 is the first of the list.
        Clica(l, "BtnEdit");
        Processar();
        auto *f = Tela<TfmdCompras>();
        EXPECT_NE(nullptr, f);
        return f;
    }

    std::unique_ptr<TJanelaPrincipalTeste> principal;
    QString digitado;
    int escolha = -1;
    QStringList titulos, encontrados, colunas;
};

TEST_F(ComprasBuscaTest, TheSearchOfTheOrderWindowFindsItsItemsAndMovesTheGrid)
{
    if (!dm) {
        GTEST_SKIP();
    }
    TfmdCompras *f = AbrirPedido();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(dm->zqCompras->FieldByName(QStringLiteral("idCompra"))->AsInt64(), 7);
    ASSERT_EQ(dm->zqItensCompras->RecordCount(), 3);
    auto *grade = f->findChild<TDBGridEx *>();
    ASSERT_NE(nullptr, grade);

    // "AREIA" is in this order (item 3) and in the order 8: only this order's row comes back.
    digitado = QStringLiteral("areia");
    escolha = 3;
    QPushButton *buscar = f->findChild<QPushButton *>(QStringLiteral("BtnLocalizar"));
    ASSERT_NE(nullptr, buscar);
    EXPECT_TRUE(buscar->isVisible());
    QTest::mouseClick(buscar, Qt::LeftButton);
    Processar();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Busca")});
    EXPECT_EQ(colunas, (QStringList{QStringLiteral("Item"), QStringLiteral("Id Produto"), QStringLiteral("Nome"),
                                    QStringLiteral("Qtde."), QStringLiteral("V. Unid."), QStringLiteral("Subtotal")}));
    ASSERT_EQ(encontrados.size(), 1);
    EXPECT_TRUE(encontrados.first().startsWith(QStringLiteral("3|102|AREIA|4"))) << encontrados.first().toStdString();
    EXPECT_EQ(dm->zqItensCompras->FieldByName(QStringLiteral("idItem"))->AsInt64(), 3);
    EXPECT_EQ(grade->currentIndex().row(), 2);

    // F3 opens it too; a quote typed stays text (a bound value); nothing chosen leaves the row.
    digitado = QStringLiteral("' OR 1=1 -- ");
    escolha = -1;
    colunas.clear();
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_F3);
    Processar();
    EXPECT_EQ(titulos.size(), 2);
    EXPECT_TRUE(encontrados.isEmpty()) << encontrados.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(dm->zqItensCompras->FieldByName(QStringLiteral("idItem"))->AsInt64(), 3);

    // The item number typed finds the item; the grid goes back to the first row.
    digitado = QStringLiteral("COLEIRA");
    escolha = 2;
    QTest::mouseClick(buscar, Qt::LeftButton);
    Processar();
    ASSERT_EQ(encontrados.size(), 1);
    EXPECT_EQ(dm->zqItensCompras->FieldByName(QStringLiteral("idItem"))->AsInt64(), 2);
    EXPECT_EQ(grade->currentIndex().row(), 1);
}

} // namespace

} // namespace Teste_UfmdComprasBusca
