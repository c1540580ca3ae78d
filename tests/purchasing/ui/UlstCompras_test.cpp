// The purchase-order screens under the offscreen platform: an order typed through the list, the
// order window and the item form, finished into stock with its payables; the plan's spin and
// intervals text kept in step; a finished order read only and never deleted.
#include "ComprasTeste.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/ui/UlstCompras.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

class ComprasTelasTest : public ComprasTeste::Fixture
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
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        ExecutarBuscaCompras = [this](TlstAuxiliar &d) {
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            const int escolha = escolhas.isEmpty() ? -1 : escolhas.takeFirst();
            for (int i = 0; i < z->RecordCount(); ++i) {
                if (z->RowValue(i, z->Fields(0)).toInt() == escolha) {
                    z->SetRecNo(i + 1);
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        ExecutarBuscaCompras = nullptr;
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        Processar();
        janela.reset();
        Fixture::TearDown();
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T> T *Tela() { return MDI.FormCriado<T>(); }
    static void Clica(QWidget *w, const char *nome)
    {
        auto *b = w->findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void Digita(QWidget *w, const char *nome, const QString &texto)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        // Leaving the edit writes it into the row.
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))) {
            b->setFocus();
        }
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (const auto &m : presenter->shown) {
            r << m.text;
        }
        return r;
    }
    // One item through the item form: the product chosen in the search, the quantity and, when
    // given, the unit value typed.
    void Item(TfmdCompras *f, int produto, const QString &qtde, const QString &valUn = QString())
    {
        escolhas = {produto};
        presenter->answers.push_back(MsgResult::No); // "Deseja inserir outro registro?"
        Clica(f, "BtnAdd");
        Processar();
        TfchCompras *i = Tela<TfchCompras>();
        ASSERT_NE(nullptr, i);
        Digita(i, "edtQtde", qtde);
        if (!valUn.isEmpty()) {
            Digita(i, "edtValUn", valUn);
        }
        Clica(i, "BtnOk");
        Processar();
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    QList<int> escolhas;
};

TEST_F(ComprasTelasTest, AnOrderTypedThroughTheScreensIsFinishedIntoStockWithPayables)
{
    const std::string antes =
        Linhas(QStringLiteral("SELECT idProduto, estoque FROM produtos_estoque WHERE idProduto IN (101, 102) "
                              "ORDER BY idProduto"));
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->cbSituacao->currentText(), "[A] Aberto");
    Clica(l, "BtnAdd");
    TfmdCompras *f = Tela<TfmdCompras>();
    ASSERT_NE(nullptr, f);
    TDataSet &c = *dm->zqCompras;
    EXPECT_EQ(c.FieldByName(QStringLiteral("dtEmissao"))->AsDate(), QDate::currentDate());
    EXPECT_FALSE(c.FieldByName(QStringLiteral("hrEmissao"))->IsNull());

    presenter->shown.clear();
    Clica(f, "BtnAdd");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Selecione o Fornecedor.")});
    escolhas = {500};
    Clica(f, "btnFornecedor");
    EXPECT_EQ(f->edtRazaoSocial->text(), "DISTRIBUIDORA PET SUL LTDA");

    // The item form starts with the unit value typed; a subtotal typed instead spreads the freight.
    Item(f, 101, QStringLiteral("2"));
    Item(f, 102, QStringLiteral("4"), QStringLiteral("2,5"));
    ASSERT_EQ(dm->zqItensCompras->RecordCount(), 2);
    EXPECT_EQ(c.FieldByName(QStringLiteral("vTotal"))->AsCurrency(), Currency(35));

    // The plan: the spin writes the intervals and the instalment value follows.
    f->spnParcelas->setValue(3);
    EXPECT_EQ(c.FieldByName(QStringLiteral("intervalo"))->AsString(), "30\\30\\30");
    EXPECT_EQ(c.FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger(), 3);
    EXPECT_EQ(c.FieldByName(QStringLiteral("vParcela"))->AsCurrency(), Currency::fromSql(QStringLiteral("11.67")));

    f->rbFinalizado->setChecked(true);
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Selecione um Estoque")});
    ASSERT_GT(f->cbEstoque->count(), 0);
    f->cbEstoque->setCurrentIndex(0);
    presenter->shown.clear();
    presenter->answers.push_back(MsgResult::No); // no payables
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Deseja gerar o contas a pagar?")});
    EXPECT_FALSE(MDI.FindForm<TfmdCompras>());

    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, vTotal, qtdeParcelas, intervalo FROM compras")),
              "F|35.00|3|30\\30\\30");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*), MIN(stMov), MIN(modoMov) FROM movimentacao")), "1|E|E");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), "0");
    const std::string depois =
        Linhas(QStringLiteral("SELECT idProduto, estoque FROM produtos_estoque WHERE idProduto IN (101, 102) "
                              "ORDER BY idProduto"));
    EXPECT_NE(antes, depois);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SUM(qtde) FROM itens")), "6.000");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, qtde, valUn, subTotal FROM itens_compras ORDER BY "
                                    "idItem")),
              "1|101|2.000|12.500|25.000;2|102|4.000|2.500|10.000");
}

TEST_F(ComprasTelasTest, AFinishedOrderIsReadOnlyAndNeverDeleted)
{
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao) VALUES "
                        "(7, 500, 'F', CURDATE(), '10:00:00'), (8, 501, 'A', CURDATE(), '11:00:00')"));
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    l->cbSituacao->SetItemIndex(0);
    l->AplicarFiltro();
    TDataSet &c = *dm->zqCompras;
    ASSERT_EQ(c.RecordCount(), 2);

    c.SetRecNo(1);
    presenter->answers.push_back(MsgResult::Yes);
    Clica(l, "BtnDelete");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idCompra FROM compras ORDER BY idCompra")), "7;8");

    Clica(l, "BtnEdit");
    TfmdCompras *f = Tela<TfmdCompras>();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->SomenteLeitura());
    EXPECT_TRUE(f->rbFinalizado->isChecked());
    for (const char *b : {"BtnAdd", "BtnEdit", "BtnDelete", "BtnOk", "btnFornecedor"}) {
        EXPECT_FALSE(f->findChild<QPushButton *>(QString::fromLatin1(b))->isEnabled()) << b;
    }
    EXPECT_FALSE(f->rbAberto->isEnabled());
    Clica(f, "BtnCancel");
    Processar();

    // An open one is deleted.
    c.SetRecNo(2);
    presenter->answers.push_back(MsgResult::Yes);
    Clica(l, "BtnDelete");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idCompra FROM compras ORDER BY idCompra")), "7");
}

} // namespace
