// The pending top-ups screen under offscreen against the local network peer: the day's list in
// the grid, the "Finalizar" cell stepping 0, 1, 2, 0 under the mouse with its marks drawn,
// "OK" sending one confirmation and one cancellation in the grid's order and closing, "OK"
// with nothing marked sending nothing, and an error answer to the list.
#include "TelaRecargaTeste.h"
#include "relations/UPendentesRecarga.h"
#include "relations/ui/UfrmListaPendentes.h"

#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UfrmListaPendentes {

namespace {

using namespace RecargaTeste;

class ListaPendentesTelaTest : public TelaRecargaTeste
{
protected:
    TfrmListaPendentes *Abrir()
    {
        MDI.CriaForm<TfrmListaPendentes>();
        Processar();
        return Aberta<TfrmListaPendentes>();
    }
    void TresPendentes()
    {
        QByteArray itens;
        for (int compra : {41, 42, 43}) {
            itens += "<p><cod_online>" + QByteArray::number(900 + compra) + "</cod_online><compra>" +
                     QByteArray::number(compra) +
                     "</compra><data>2024-01-15 09:00:00</data><face>20</face><valor>19.5</valor><nsu>7</nsu>"
                     "<ddd>11</ddd><fone>987654321</fone><loja>L1</loja><operadora>3</operadora></p>";
        }
        rede.Responder(8, Cellcard(8, "<pendentes>" + itens + "</pendentes>"));
        rede.Responder(7, Confirmacao(0, 0, 0));
    }
    static void ClicarFinalizar(TfrmListaPendentes *t, int linha)
    {
        const QModelIndex i = t->dbgPendentes->model()->index(linha, TfrmListaPendentes::ColunaFinalizar);
        QTest::mouseClick(t->dbgPendentes->viewport(), Qt::LeftButton, {}, t->dbgPendentes->visualRect(i).center());
    }
    static int Marca(TfrmListaPendentes *t, int linha)
    {
        return t->dbgPendentes->model()->index(linha, TfrmListaPendentes::ColunaFinalizar).data(Qt::EditRole).toInt();
    }
    // The colour drawn in the middle of the mark's place in the cell.
    static QColor CorDaMarca(TfrmListaPendentes *t, int linha)
    {
        const QRect r =
            t->dbgPendentes->visualRect(t->dbgPendentes->model()->index(linha, TfrmListaPendentes::ColunaFinalizar));
        const QImage img = t->dbgPendentes->viewport()->grab().toImage();
        QColor maisForte = img.pixelColor(r.left() + 1, r.top() + 1);
        for (int x = r.left() + 10; x < r.left() + 34 && x < r.right(); ++x) {
            for (int y = r.top() + 1; y < r.top() + 25 && y < r.bottom(); ++y) {
                const QColor c = img.pixelColor(x, y);
                if (c.saturation() > maisForte.saturation()) {
                    maisForte = c;
                }
            }
        }
        return maisForte;
    }
};

TEST_F(ListaPendentesTelaTest, MarcasEOkEnviamUmaDecisaoPorLinha)
{
    TresPendentes();
    TfrmListaPendentes *t = Abrir();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Lista de recargas pendentes"));
    EXPECT_EQ(t->dtpDataConsulta->date(), QDate::currentDate());
    EXPECT_EQ(t->btnOK->toolTip(), QStringLiteral("Salvar e Sair"));
    t->dtpDataConsulta->setDate(QDate(2024, 1, 15));
    EXPECT_TRUE(rede.CorposDe(8).isEmpty()); // the date alone loads nothing
    t->btnAtualizar->click();
    ASSERT_EQ(rede.CorposDe(8).size(), 1);
    EXPECT_TRUE(rede.CorposDe(8)[0].endsWith("&dataConsulta=20240115"));
    EXPECT_EQ(presenter->shown.first().text,
              QStringLiteral("Consultando data: ") + QLocale().toString(QDate(2024, 1, 15), QLocale::ShortFormat));
    QAbstractItemModel *m = t->dbgPendentes->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 10);
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c) {
        titulos << m->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titulos.join(QLatin1Char('|')),
              QStringLiteral("ID Venda|Data|Face|Valor|NSU|DDD|Fone|Loja|Operadora|Finalizar"));
    EXPECT_EQ(m->index(1, 0).data().toInt(), 42);
    EXPECT_EQ(m->index(1, 3).data().toString(), QStringLiteral("19,50"));
    EXPECT_EQ(m->index(1, 8).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(m->index(1, TfrmListaPendentes::ColunaFinalizar).data().toString(), QString());

    // A click elsewhere in the row changes nothing; on "Finalizar" it steps 1, 2, 0.
    QTest::mouseClick(t->dbgPendentes->viewport(), Qt::LeftButton, {},
                      t->dbgPendentes->visualRect(m->index(0, 1)).center());
    EXPECT_EQ(Marca(t, 0), 0);
    const QColor vazio = CorDaMarca(t, 0);
    for (int esperado : {1, 2, 0}) {
        ClicarFinalizar(t, 0);
        EXPECT_EQ(Marca(t, 0), esperado);
        const QColor cor = CorDaMarca(t, 0);
        if (esperado == 1) {
            EXPECT_GT(cor.green(), cor.red() + 60) << "confirm mark";
        } else if (esperado == 2) {
            EXPECT_GT(cor.red(), cor.green() + 60) << "cancel mark";
        } else {
            EXPECT_EQ(cor, vazio);
        }
    }
    ClicarFinalizar(t, 0);
    ClicarFinalizar(t, 2);
    ClicarFinalizar(t, 2);
    presenter->shown.clear();
    t->btnOK->click();
    Processar();
    const QList<QByteArray> enviados = rede.CorposDe(7);
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_TRUE(enviados[0].endsWith("&compra=41&cod_retorno=0"));
    EXPECT_TRUE(enviados[1].endsWith("&compra=43&cod_retorno=1"));
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Confirmando venda: 41"));
    EXPECT_EQ(presenter->shown[1].text, QStringLiteral("Cancelando venda: 43"));
    EXPECT_FALSE(Aberta<TfrmListaPendentes>());
}

TEST_F(ListaPendentesTelaTest, OkSemMarcasNaoEnviaNada)
{
    TresPendentes();
    TfrmListaPendentes *t = Abrir();
    ASSERT_TRUE(t);
    t->btnAtualizar->click();
    ASSERT_EQ(t->dbgPendentes->model()->rowCount(), 3);
    t->btnOK->click();
    Processar();
    EXPECT_TRUE(rede.CorposDe(7).isEmpty());
    EXPECT_FALSE(Aberta<TfrmListaPendentes>());
}

TEST_F(ListaPendentesTelaTest, ErroDaRedeDeixaAListaVazia)
{
    rede.Responder(8, Erro(20, "Data fora do periodo"));
    TfrmListaPendentes *t = Abrir();
    ASSERT_TRUE(t);
    t->btnAtualizar->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro: Data fora do periodo"));
    EXPECT_EQ(t->dbgPendentes->model()->rowCount(), 0);
    // Esc closes.
    t->dbgPendentes->setFocus();
    QTest::keyClick(t->dbgPendentes, Qt::Key_Escape);
    Processar();
    EXPECT_FALSE(Aberta<TfrmListaPendentes>());
}

} // namespace

} // namespace Teste_UfrmListaPendentes
