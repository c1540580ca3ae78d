// The price-table and stock-location choosers on the offscreen platform (lists, typed search
// after the last key, Enter, Esc, arrows, double click), and one lookup through the real
// choosers and the real search dialog.
#include "EstoqueTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/uDtoProduto.h"
#include "stock/ui/UEstoqueDialogos.h"
#include "stock/ui/UfrmTabelaEstoque.h"
#include "stock/ui/UfrmTabelaPreco.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace Teste_UEstoqueDialogos {

using namespace EstoqueTeste;

namespace {

QStringList Linhas(const TfrmEscolhaTabela &frm)
{
    QStringList r;
    for (int i = 0; i < frm.cdsLista->rowCount(); ++i) {
        r << frm.cdsLista->item(i, 0)->text() + QLatin1Char(':') + frm.cdsLista->item(i, 1)->text();
    }
    return r;
}

// Runs each step on the next modal dialog that opens, in order.
class Roteiro : public QObject
{
public:
    explicit Roteiro(QList<std::function<void(QWidget *)>> passos) : m_passos(std::move(passos))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == m_ultimo || !w->isVisible() || m_passos.isEmpty()) {
                return;
            }
            m_ultimo = w;
            vistos << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->windowTitle();
            m_passos.takeFirst()(w);
        });
        m_timer.start();
    }
    QStringList vistos;

private:
    QList<std::function<void(QWidget *)>> m_passos;
    QTimer m_timer;
    QWidget *m_ultimo = nullptr;
};

} // namespace

class EscolhaTabelaTest : public Base
{
protected:
    // The searches the chooser ran, by the pattern it bound.
    void Observar(TfrmEscolhaTabela &frm)
    {
        QObject::connect(frm.zrqAuxiliar, &TDataSet::DataReset, &frm, [this, &frm] {
            if (frm.zrqAuxiliar->Active()) {
                buscas << frm.zrqAuxiliar->Param(QStringLiteral("pFiltro")).toString();
            }
        });
    }
    QStringList buscas;
};

TEST_F(EscolhaTabelaTest, PriceTableChooser)
{
    TfrmTabelaPreco frm(nullptr, *conexao);
    Observar(frm);
    frm.fId = 2;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Tabela de Preços"));
    EXPECT_EQ(frm.cdsLista->objectName(), QStringLiteral("cdsTabelaPrecos"));
    EXPECT_EQ(Linhas(frm), (QStringList{"0:Padrão", "1:ATACADO", "2:BALCAO"}));
    EXPECT_EQ(frm.IdAtual(), 2);
    EXPECT_FALSE(frm.edtConsulta->isEnabled());
    auto *ok = frm.findChild<QPushButton *>(QStringLiteral("BtnOk"));
    auto *cancelar = frm.findChild<QPushButton *>(QStringLiteral("BtnCancel"));
    ASSERT_TRUE(ok && cancelar);
    EXPECT_EQ(ok->text(), QStringLiteral("Ok e Sair"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Ok e Sair"));
    EXPECT_EQ(cancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(cancelar->toolTip(), QStringLiteral("Cancelar e Sair"));

    // "ab" then "c" within the second: one search, for abc, over the key and the description.
    buscas.clear();
    QTest::keyClicks(frm.DBGrid1, QStringLiteral("ab"));
    QTest::keyClick(frm.DBGrid1, Qt::Key_C);
    EXPECT_EQ(frm.edtConsulta->text(), QStringLiteral("abc"));
    EXPECT_TRUE(buscas.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.Timer1->isActive(); }, 5000));
    EXPECT_EQ(buscas, (QStringList{"%abc%"}));
    EXPECT_EQ(Linhas(frm), (QStringList{"0:Padrão", "2:BALCAO"}));
    EXPECT_EQ(frm.sFiltro, QStringLiteral("abc"));

    // Backspace takes the last character off; arrows only scroll sideways.
    QTest::keyClick(frm.DBGrid1, Qt::Key_Backspace);
    EXPECT_EQ(frm.edtConsulta->text(), QStringLiteral("ab"));
    frm.Timer1->stop();
    frm.edtConsulta->setText(QStringLiteral("abc"));
    const qint32 antes = frm.IdAtual();
    QTest::keyClick(frm.DBGrid1, Qt::Key_Left);
    QTest::keyClick(frm.DBGrid1, Qt::Key_Right);
    EXPECT_EQ(frm.IdAtual(), antes);
    EXPECT_EQ(frm.edtConsulta->text(), QStringLiteral("abc"));
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(EscolhaTabelaTest, PriceTableEnterRunsThePendingSearchAndConfirms)
{
    TfrmTabelaPreco frm(nullptr, *conexao);
    Observar(frm);
    frm.show();
    buscas.clear();
    QTest::keyClicks(frm.DBGrid1, QStringLiteral("atac"));
    QTest::keyClick(frm.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(buscas, (QStringList{"%atac%"}));
    EXPECT_FALSE(frm.Timer1->isActive());
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(frm.IdAtual(), 1);
}

TEST_F(EscolhaTabelaTest, PriceTableDoubleClickAndEscape)
{
    {
        TfrmTabelaPreco frm(nullptr, *conexao);
        frm.fId = 7; // no such row: the list stays where the fill left it
        frm.show();
        EXPECT_EQ(frm.IdAtual(), 2);
        const QRect celula = frm.DBGrid1->visualRect(frm.cdsLista->index(1, 1));
        // The view takes a double click on the row its press was on.
        QTest::mouseClick(frm.DBGrid1->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_TRUE(frm.isVisible());
        QTest::mouseDClick(frm.DBGrid1->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_EQ(frm.result(), QDialog::Accepted);
        EXPECT_EQ(frm.IdAtual(), 1);
    }
    {
        TfrmTabelaPreco frm(nullptr, *conexao);
        frm.show();
        QTest::keyClick(frm.DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(frm.result(), QDialog::Rejected);
        EXPECT_FALSE(frm.isVisible());
    }
}

TEST_F(EscolhaTabelaTest, LocationChooser)
{
    {
        TfrmTabelaEstoque frm(nullptr, *conexao);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Tabela de Estoque"));
        EXPECT_EQ(frm.cdsLista->objectName(), QStringLiteral("cdsEstoque"));
        EXPECT_EQ(Linhas(frm), (QStringList{"1:GERAL", "2:LOJA"}));
        QTest::keyClicks(frm.DBGrid1, QStringLiteral("ge"));
        EXPECT_TRUE(frm.edtConsulta->text().isEmpty()); // no typed search
        QTest::keyClick(frm.DBGrid1, Qt::Key_Up);
        EXPECT_EQ(frm.IdAtual(), 1);
        QTest::keyClick(frm.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(frm.result(), QDialog::Accepted);
        EXPECT_EQ(frm.IdAtual(), 1);
    }
    {
        Segunda(QStringLiteral("UPDATE estoque SET status = 'I'"));
        TfrmTabelaEstoque frm(nullptr, *conexao);
        frm.show();
        EXPECT_TRUE(Linhas(frm).isEmpty());
        EXPECT_EQ(frm.IdAtual(), -1); // Ok on an empty list is no location
    }
}

TEST_F(EscolhaTabelaTest, EmptyLocationListGivesNoChoice)
{
    Segunda(QStringLiteral("UPDATE estoque SET status = 'I'"));
    InstalarDialogosEstoque();
    QWidget dono;
    dono.setObjectName(QStringLiteral("frmDono"));
    Roteiro roteiro({[](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }});
    TEstoque &e = TEstoque::GetInstance(&dono, *conexao);
    e.SetIdTabelaPreco(0);
    EXPECT_EQ(e.GetSaida(QStringLiteral("101"))->ID, 0);
    EXPECT_EQ(roteiro.vistos, (QStringList{"TfrmTabelaEstoque|Tabela de Estoque"}));
    EXPECT_EQ(e.IdTabelaEstoque(), -1);
    SetEstoqueDialogos(nullptr);
}

TEST_F(EscolhaTabelaTest, LookupThroughTheRealDialogs)
{
    InstalarDialogosEstoque();
    QWidget dono;
    dono.setObjectName(QStringLiteral("frmDono"));
    Roteiro roteiro({
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }, // the location chooser stands on LOJA
        [](QWidget *w) {                                        // the price table: ATACADO
            auto *frm = static_cast<TfrmTabelaPreco *>(w);
            frm->DBGrid1->selectRow(1);
            QTest::keyClick(frm->DBGrid1, Qt::Key_Return);
        },
        [](QWidget *w) { // the search dialog with the three rows of 0042: the second
            auto *dlg = static_cast<TlstAuxiliar *>(w);
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
            dlg->BtnOk->click();
        },
    });
    TEstoque &e = TEstoque::GetInstance(&dono, *conexao);
    auto p = e.GetSaida(QStringLiteral("0042"));
    EXPECT_EQ(roteiro.vistos, (QStringList{"TfrmTabelaEstoque|Tabela de Estoque", "TfrmTabelaPreco|Tabela de Preços",
                                           "TlstAuxiliar|Lista auxiliar de produtos"}));
    EXPECT_EQ(p->ID, 107);
    EXPECT_EQ(p->IdEstoque, 2);
    ASSERT_EQ(p->ListaPrecos.Count(), 1);
    EXPECT_EQ(p->ListaPrecos.GetObject(0)->ID, 1);
    EXPECT_EQ(e.IdTabelaEstoque(), 2);
    EXPECT_EQ(e.IdTabelaPreco(), 1);
    SetEstoqueDialogos(nullptr);
}

} // namespace Teste_UEstoqueDialogos
