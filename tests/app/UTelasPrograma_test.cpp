// The screens as a user reaches them from the main menu of the started program: the stock
// adjustment saved from its item dialog and its product search.
#include "ProgramaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAjusteItem.h"

#include <QLineEdit>
#include <QTableView>
#include <QTimer>

using namespace ProgramaTeste;

namespace {

class TelasProgramaTest : public Fixture
{
protected:
    static QDialog *Modal(const char *nome)
    {
        QDialog *d = nullptr;
        Espera([&] {
            d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return d && d->objectName() == QLatin1String(nome);
        });
        return d && d->objectName() == QLatin1String(nome) ? d : nullptr;
    }
};

// The first item of an adjustment: the product chosen in the search, 20 counted, Salvar; then
// the adjustment applied writes the entry of 20 units.
TEST_F(TelasProgramaTest, AStockAdjustmentItemIsSavedAndTheAdjustmentApplied)
{
    Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                        "tpRestaurante) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N')"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valVenda, "
                        "valCompra) VALUES (42, 10, 'RACAO PREMIUM', 'UN', 'A', 'T', 39.9, 20)"));
    dm->ZConnection->Commit();
    Menu("Ajuste1");
    auto *ajuste = Tela<TfrmAjuste>();
    ASSERT_NE(nullptr, ajuste);

    bool salvo = false;
    QTimer::singleShot(0, [&] {
        auto *item = qobject_cast<TfrmAjusteItem *>(Modal("frmAjusteItem"));
        ASSERT_NE(nullptr, item);
        QTimer::singleShot(0, [&] {
            auto *busca = qobject_cast<TlstAuxiliar *>(Modal("lstAuxiliar"));
            ASSERT_NE(nullptr, busca);
            Espera([&] { return busca->zrqAuxiliar->Active() && !busca->zrqAuxiliar->IsEmpty(); });
            QTest::mouseClick(busca->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(item->btnProduto, Qt::LeftButton);
        EXPECT_EQ(42, item->Id());
        item->edtQuantidade->setText(QStringLiteral("20"));
        QTest::mouseClick(item->BtnOk, Qt::LeftButton);
        salvo = item->result() == QDialog::Accepted;
        if (!salvo) {
            item->reject();
        }
    });
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    EXPECT_TRUE(salvo) << Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, ajuste->Linhas.size());
    EXPECT_EQ(QStringLiteral("20"), ajuste->Linhas.first().Ajuste.toSql());

    // The packing list of the entry is shown once everything is committed.
    QStringList romaneios;
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            romaneios << m->windowTitle();
            m->close();
        }
    });
    fechar.start(50);
    presenter->answers = {MsgResult::Yes};
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    fechar.stop();
    EXPECT_EQ(1, romaneios.size()) << romaneios.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Espera([] { return !MDI.FindForm<TfrmAjuste>(); })) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(20.0, Valor(QStringLiteral("SELECT SUM(qtde) FROM itens i JOIN movimentacao m USING (idMovimentacao) "
                                         "WHERE m.tpNota = 'AJU' AND i.idProduto = 42"))
                        .toDouble());
}

} // namespace
