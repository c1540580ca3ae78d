// The purchase-order screens under the offscreen platform: an order typed through the list, the
// order window and the item form, finished into stock with its payables; the plan's spin and
// intervals text kept in step; a finished order read only and never deleted; the printed order
// and the list of orders read back from their PDF with pdftotext.
#include "ComprasTelaTeste.h"
#include "PdfTeste.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/ui/UlstCompras.h"
#include "purchasing/ui/UrptCompras.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

namespace Teste_UlstCompras {

namespace {

// Drives the purchase screens by clicking their buttons and then reading widgets, datasets and
// tables. Two queues stand in for the user and must be filled before the click that uses them:
// escolhas for what the search picks, presenter->answers for questions. Mensagens gives back what
// was shown, and CapturarPrevias with TextoPdf turns a print click into text that can be searched.
// The hooks capture this, so SetUp and TearDown pair them.
class ComprasTelasTest : public ComprasTeste::TelaFixture
{
protected:
    void SetUp() override
    {
        // Leaving the base SetUp early does not end this override, so dm is tested here before the
        // tables are touched and the window is opened.
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        // Detail rows go before their headers, as itens_compras before compras. Several tests
        // query these tables without a WHERE and expect exact counts, so rows left by another test
        // would break them.
        for (const char *t : {"contas", "itens", "movimentacao", "itens_compras", "compras"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        AbrirJanela();
        // Replaces the search dialog's user: each search takes the id at the front of escolhas,
        // and an empty queue passes -1 instead of an id.
        ExecutarBuscaCompras = [this](TlstAuxiliar &d) {
            return Escolher(d, escolhas.isEmpty() ? -1 : escolhas.takeFirst());
        };
    }
    void TearDown() override
    {
        // The preview and search hooks are held outside the fixture and their lambdas point to it,
        // so both are cleared before the object goes away.
        SetReportPreviewHook(nullptr);
        ExecutarBuscaCompras = nullptr;
        FecharJanela();
        Fixture::TearDown();
    }
    // Gives the texts in the order shown, without captions. Tests compare the whole list, so an
    // extra message fails them too; that is why they clear presenter->shown before the step they
    // check.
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
        // Assigning, not appending, drops ids left from an earlier step, so this product is the
        // next one the search returns.
        escolhas = {produto};
        // Queued before the form opens because the question comes up while BtnOk is being handled;
        // No ends the entry after one item.
        presenter->answers.push_back(MsgResult::No); // "Deseja inserir outro registro?"
        Clica(f, "BtnAdd");
        Processar();
        TfchCompras *i = Tela<TfchCompras>();
        // A fatal assertion leaves only this helper, not the test that called it, so the caller's
        // own checks on the item count still matter.
        ASSERT_NE(nullptr, i);
        Digita(i, "edtQtde", qtde);
        // Left empty, the unit value stays as the form filled it: product 101 with quantity 2 is
        // saved at 12.500, giving 25.000.
        if (!valUn.isEmpty()) {
            Digita(i, "edtValUn", valUn);
        }
        Clica(i, "BtnOk");
        Processar();
    }

    // The preview replaced by a PDF file; the text of the last one printed, spaces collapsed
    // line by line, or empty when nothing was previewed.
    void CapturarPrevias()
    {
        // Each preview gets its own file, compras1.pdf, then compras2.pdf. Because pdf is assigned
        // here and nowhere else, a test can clear it, click print and take a still empty pdf as
        // proof that no preview was made.
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdf = home->filePath(QStringLiteral("compras%1.pdf").arg(++previas));
            r.ExportPDF(pdf);
        });
    }
    QString TextoPdf()
    {
        if (pdf.isEmpty()) {
            return QString();
        }
        QProcess p;
        // With -layout the cells of a table row stay on one text line, so a test can look for a
        // whole row as one string; the final "-" sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The wait also fails when the program cannot be started. ADD_FAILURE is used because a
        // fatal assertion cannot return from a function that has a result.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return QString();
        }
        QStringList linhas;
        for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (!l.trimmed().isEmpty()) {
                // simplified() trims the line and turns each run of blanks into one space, so
                // expected texts don't depend on column widths.
                linhas << l.simplified();
            }
        }
        return linhas.join(QLatin1Char('\n'));
    }

    // Path of the last preview written, empty while there is none.
    QString pdf;
    int previas = 0;
    // Ids the coming searches will pick, taken from the front.
    QList<int> escolhas;
};

// Follows one order from an empty list to stock: 2 x 12.50 plus 4 x 2.50 makes 35.00, in three
// instalments. The question about payables is answered No, so contas must stay empty.
TEST_F(ComprasTelasTest, AnOrderTypedThroughTheScreensIsFinishedIntoStockWithPayables)
{
    // Stock before the order, compared as text with the same query after it. ORDER BY keeps the
    // row order fixed, so a difference can only come from the values.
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
    // The dataset belongs to the data module and is shared by the list and the order window, so
    // the test sees the row being edited without going through the widgets.
    TDataSet &c = *dm->zqCompras;
    EXPECT_EQ(c.FieldByName(QStringLiteral("dtEmissao"))->AsDate(), QDate::currentDate());
    EXPECT_FALSE(c.FieldByName(QStringLiteral("hrEmissao"))->IsNull());

    // An item needs a supplier first: with none chosen, BtnAdd gives the warning.
    presenter->shown.clear();
    Clica(f, "BtnAdd");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Selecione o Fornecedor.")});
    escolhas = {500};
    Clica(f, "btnFornecedor");
    EXPECT_EQ(f->edtRazaoSocial->text(), "DISTRIBUIDORA PET SUL LTDA");

    // The item form starts with the unit value typed; a subtotal typed instead spreads the freight.
    Item(f, 101, QStringLiteral("2"));
    // The value is typed with a decimal comma: 4 x 2,5 gives the subtotal of 10 that joins the 25
    // of the first item.
    Item(f, 102, QStringLiteral("4"), QStringLiteral("2,5"));
    ASSERT_EQ(dm->zqItensCompras->RecordCount(), 2);
    EXPECT_EQ(c.FieldByName(QStringLiteral("vTotal"))->AsCurrency(), Currency(35));

    // The plan: the spin writes the intervals and the instalment value follows.
    f->spnParcelas->setValue(3);
    // The C++ literal stands for 30\30\30, one interval of 30 per instalment, with a backslash
    // between them.
    EXPECT_EQ(c.FieldByName(QStringLiteral("intervalo"))->AsString(), "30\\30\\30");
    EXPECT_EQ(c.FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger(), 3);
    // 35 / 3 = 11.666..., rounded to two places.
    EXPECT_EQ(c.FieldByName(QStringLiteral("vParcela"))->AsCurrency(), Currency::fromSql(QStringLiteral("11.67")));

    // Finishing needs a stock to receive the goods. The first OK is refused and the window stays
    // open with its data, so the test can pick a stock and press OK again.
    f->rbFinalizado->setChecked(true);
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Selecione um Estoque")});
    // Fatal, because index 0 below exists only if the combo box has an entry.
    ASSERT_GT(f->cbEstoque->count(), 0);
    f->cbEstoque->setCurrentIndex(0);
    presenter->shown.clear();
    presenter->answers.push_back(MsgResult::No); // no payables
    Clica(f, "BtnOk");
    Processar();
    // A single message shows that the stock check no longer stops the save and that the payables
    // question was the one answered.
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Deseja gerar o contas a pagar?")});
    EXPECT_FALSE(MDI.FindForm<TfmdCompras>());

    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, vTotal, qtdeParcelas, intervalo FROM compras")),
              "F|35.00|3|30\\30\\30");
    // The count of 1 makes MIN the value of that single movement, so one row of text covers both
    // the number of movements and their kind.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*), MIN(stMov), MIN(modoMov) FROM movimentacao")), "1|E|E");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), "0");
    const std::string depois =
        Linhas(QStringLiteral("SELECT idProduto, estoque FROM produtos_estoque WHERE idProduto IN (101, 102) "
                              "ORDER BY idProduto"));
    EXPECT_NE(antes, depois);
    // The movement's items add up to 2 + 4, the quantities ordered.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SUM(qtde) FROM itens")), "6.000");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, qtde, valUn, subTotal FROM itens_compras ORDER BY "
                                    "idItem")),
              "1|101|2.000|12.500|25.000;2|102|4.000|2.500|10.000");
}

TEST_F(ComprasTelasTest, AFinishedOrderIsReadOnlyAndNeverDeleted)
{
    // Inserted before the list is created, so its first query already finds them: 7 is finished, 8
    // is open.
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao) VALUES "
                        "(7, 500, 'F', CURDATE(), '10:00:00'), (8, 501, 'A', CURDATE(), '11:00:00')"));
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    // The list opens on "[A] Aberto", which would leave order 7 out. Index 0 brings both statuses,
    // as the count of 2 confirms.
    l->cbSituacao->SetItemIndex(0);
    l->AplicarFiltro();
    TDataSet &c = *dm->zqCompras;
    ASSERT_EQ(c.RecordCount(), 2);

    // Record numbers start at 1 and order 7 comes first here.
    c.SetRecNo(1);
    // Yes is queued so that the row's survival cannot be put down to a declined confirmation.
    presenter->answers.push_back(MsgResult::Yes);
    Clica(l, "BtnDelete");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idCompra FROM compras ORDER BY idCompra")), "7;8");

    Clica(l, "BtnEdit");
    TfmdCompras *f = Tela<TfmdCompras>();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->SomenteLeitura());
    EXPECT_TRUE(f->rbFinalizado->isChecked());
    // The buttons are found by object name, and the name is added to the message so a failure
    // tells which one was left enabled.
    for (const char *b : {"BtnAdd", "BtnEdit", "BtnDelete", "BtnOk", "btnFornecedor"}) {
        EXPECT_FALSE(f->findChild<QPushButton *>(QString::fromLatin1(b))->isEnabled()) << b;
    }
    EXPECT_FALSE(f->rbAberto->isEnabled());
    // The order window works on the same dataset as the list, so it is closed before the current
    // row is moved to order 8.
    Clica(f, "BtnCancel");
    Processar();

    // An open one is deleted.
    c.SetRecNo(2);
    presenter->answers.push_back(MsgResult::Yes);
    Clica(l, "BtnDelete");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idCompra FROM compras ORDER BY idCompra")), "7");
}

// The order is posted before its first item; the plan typed afterwards still reaches it, the
// intervals field keeps only what an intervals text holds, and field and spin follow each other.
TEST_F(ComprasTelasTest, IntervalsTypedAfterTheItemsSetTheInstalmentsAndTheSpinRewritesThem)
{
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfmdCompras *f = Tela<TfmdCompras>();
    ASSERT_NE(nullptr, f);
    escolhas = {500};
    Clica(f, "btnFornecedor");
    Item(f, 101, QStringLiteral("2")); // 25.00
    TDataSet &c = *dm->zqCompras;

    // The user comes back to the order window from the closed item form.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f->parentWidget()));
    // Letters, a leading separator and a doubled one are refused as typed.
    Digita(f, "edtIntervalo", QStringLiteral("\\30\\\\4x5\\"));
    // The typed text is \30\\4x5\. The first backslash, the second of the pair and the x are
    // refused, and the one at the end does not stay either, which leaves 30\45: two intervals, so
    // two instalments of 25 / 2 = 12.50.
    EXPECT_EQ(c.FieldByName(QStringLiteral("intervalo"))->AsString(), "30\\45");
    EXPECT_EQ(f->edtIntervalo->text(), "30\\45");
    EXPECT_EQ(c.FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger(), 2);
    EXPECT_EQ(f->spnParcelas->value(), 2);
    EXPECT_EQ(c.FieldByName(QStringLiteral("vParcela"))->AsCurrency(), Currency::fromSql(QStringLiteral("12.50")));

    // A header already posted (out of edit) takes what is typed too.
    c.Post();
    ASSERT_EQ(c.State(), TDataSetState::dsBrowse);
    Digita(f, "edtIntervalo", QStringLiteral("15"));
    EXPECT_EQ(f->edtIntervalo->text(), "15");
    EXPECT_EQ(f->spnParcelas->value(), 1);
    // No intervals means no instalments: the count goes to 0 and the instalment value to zero,
    // with no division by the count.
    Digita(f, "edtIntervalo", QString());
    EXPECT_EQ(f->spnParcelas->value(), 0);
    EXPECT_EQ(c.FieldByName(QStringLiteral("vParcela"))->AsCurrency(), Currency());

    f->spnParcelas->setValue(3);
    EXPECT_EQ(f->edtIntervalo->text(), "30\\30\\30");
    // 25 / 3 = 8.333..., rounded to 8.33.
    EXPECT_EQ(c.FieldByName(QStringLiteral("vParcela"))->AsCurrency(), Currency::fromSql(QStringLiteral("8.33")));
    // Entering the pre-filled intervals selects them: what is typed replaces the "30".
    f->spnParcelas->setValue(1);
    EXPECT_EQ(f->edtIntervalo->text(), "30");
    // Focus goes to the spin first, so that entering the intervals is a real change of focus. Qt's
    // line edit selects its text when focus arrives by Tab.
    f->spnParcelas->setFocus(Qt::OtherFocusReason);
    QTest::qWaitFor([&] { return f->spnParcelas->hasFocus(); }, 2000);
    f->edtIntervalo->setFocus(Qt::TabFocusReason);
    QTest::qWaitFor([&] { return f->edtIntervalo->selectedText() == QStringLiteral("30"); }, 2000);
    // Raw key clicks, since Digita replaces the old content by itself, as the "15" typed over
    // 30\45 showed. Here the selection has to do it; without it the digits would join the "30".
    QTest::keyClicks(f->edtIntervalo, QStringLiteral("45"));
    EXPECT_EQ(f->edtIntervalo->text(), "45");
    EXPECT_EQ(f->spnParcelas->value(), 1);
    Digita(f, "edtIntervalo", QStringLiteral("30\\60"));
    EXPECT_EQ(f->spnParcelas->value(), 2);

    f->rbAberto->setChecked(true);
    Clica(f, "BtnOk");
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfmdCompras>());
    // The last text typed is what gets saved: 30\60 gives two instalments of 25 / 2 = 12.50.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, intervalo, qtdeParcelas, vParcela, vTotal FROM compras")),
              "A|30\\60|2|12.500|25.00");
}

TEST_F(ComprasTelasTest, TheListPrintsTheCurrentOrderAndNothingForAnOrderWithoutItems)
{
    // The backslash is escaped twice, once for C++ and once for the MySQL string: four in the
    // source, two in the statement, one in the column, so 30\45 is stored. Both orders are open
    // and so pass the list's initial filter.
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, praso, entrada, "
                        "vEntrada, qtdeParcelas, vParcela, intervalo, vTotal, obs) VALUES "
                        "(7, 500, 'A', CURDATE(), '10:00:00', 15, 'S', 10, 2, 12.5, '30\\\\45', 35, "
                        "'ENTREGAR PELA MANHA'), (8, 501, 'A', CURDATE(), '11:00:00', 0, 'N', 0, 0, 0, '', 0, '')"));
    Exec(QStringLiteral("INSERT INTO itens_compras (idCompra, idItem, idProduto, qtde, valUn, valFrete, subTotal) "
                        "VALUES (7, 1, 101, 2, 12.5, 0, 25), (7, 2, 102, 4, 2.5, 1, 10)"));
    CapturarPrevias();
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    TDataSet &c = *dm->zqCompras;
    ASSERT_EQ(c.RecordCount(), 2);
    auto *imprimir = l->findChild<QPushButton *>(QStringLiteral("BtnPrint"));
    ASSERT_NE(nullptr, imprimir);
    // isVisibleTo asks whether the button would show along with the list, whatever the state of
    // the windows above it.
    EXPECT_TRUE(imprimir->isVisibleTo(l));

    c.SetRecNo(1);
    Clica(l, "BtnPrint");
    const QString texto = TextoPdf();
    // Texts are compared after blanks are collapsed, with Brazilian number format. "Qtde.: 2"
    // counts item lines, not units, which would be 2 + 4 = 6. A miss prints the whole page text.
    for (const char *esperado :
         {"Pedido de Compra", "Código Pedido: 0000000007", "Fornecedor: DISTRIBUIDORA PET SUL LTDA", "Prazo: 15",
          "Intervalo (dias): 30\\45", "Entrada: 10,00", "Parcelamento: 2 X 12,50",
          "ID Item Produto Qtde. Val. Un Sub. Total", "1 101 - RACAO GATOS 2,000 12,500 25,00",
          "2 102 - AREIA 4,000 2,500 10,00", "Qtde.: 2", "Total 35,00", "Observações: ENTREGAR PELA MANHA"}) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    }
    EXPECT_TRUE(presenter->shown.isEmpty());

    // An order without items prints nothing.
    pdf.clear();
    c.SetRecNo(2);
    Clica(l, "BtnPrint");
    EXPECT_TRUE(pdf.isEmpty());
    // Fatal because first() must not be called on an empty list.
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown.first().text, "Não existe dados para exibir.");
    EXPECT_EQ(presenter->shown.first().caption, "Aviso");
}

// An order's remark longer than a page runs on between its lines: every word once, in order, each
// whole inside its page's printable area.
TEST_F(ComprasTelasTest, AnOrdersRemarkLongerThanAPageBreaksBetweenItsLines)
{
    // The words run from obs0001 to obs2500. Being numbered, they show a lost, repeated or
    // misplaced word, and the fixed four digits let one pattern match them all.
    QStringList palavras;
    for (int i = 1; i <= 2500; ++i) {
        palavras << QStringLiteral("obs%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    // The remark is 2500 words of 7 characters with single spaces between them, 19999 characters
    // in all, and has no quotes that could end the SQL string.
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, praso, entrada, "
                        "vEntrada, qtdeParcelas, vParcela, intervalo, vTotal, obs) VALUES "
                        "(9, 500, 'A', CURDATE(), '10:00:00', 0, 'N', 0, 0, 0, '', 25, '%1')")
             .arg(palavras.join(QLatin1Char(' '))));
    Exec(QStringLiteral("INSERT INTO itens_compras (idCompra, idItem, idProduto, qtde, valUn, valFrete, subTotal) "
                        "VALUES (9, 1, 101, 2, 12.5, 0, 25)"));
    CapturarPrevias();
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(dm->zqCompras->RecordCount(), 1);
    Clica(l, "BtnPrint");
    ASSERT_FALSE(pdf.isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
    const PdfTeste::Documento doc = PdfTeste::Ler(pdf);
    // The report's margin, in points.
    const double margem = 10 / 25.4 * 72;
    QStringList fora;
    // Returns the matching words in reading order and puts in fora those that leave the area
    // inside the margin, about 28.35 points on each side.
    const QStringList lidas = PdfTeste::Marcadas(doc, QRegularExpression(QStringLiteral("obs\\d{4}")), margem, &fora);
    // Makes sure the remark really ran over several pages; on a single page the checks below would
    // prove nothing about breaks.
    EXPECT_GT(doc.paginas.size(), 2);
    EXPECT_EQ(palavras.size(), lidas.size());
    // Compared as a boolean so that a failure does not print thousands of words; the sizes
    // compared above already hint at what went wrong.
    EXPECT_TRUE(palavras == lidas);
    EXPECT_TRUE(fora.isEmpty()) << fora.size() << " words outside their page, as "
                                << fora.mid(0, 5).join(QStringLiteral(", ")).toStdString();
}

TEST_F(ComprasTelasTest, TheListOfOrdersByPeriodSituationAndSupplier)
{
    const QDate hoje = QDate::currentDate();
    // Dates are built from the first day of the current month, which is also the form's default
    // start, so the test holds on whichever day it runs.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    // Works whether or not the city is already in the table, and leaves the same name and state in
    // both cases.
    Exec(QStringLiteral("INSERT INTO cidades (codCidade, cidade, uf) VALUES ('4314902', 'PORTO ALEGRE', 'RS') "
                        "ON DUPLICATE KEY UPDATE cidade = 'PORTO ALEGRE', uf = 'RS'"));
    Exec(QStringLiteral("UPDATE pessoas SET codCidade = '4314902', cel = '51999990000' WHERE idPessoa = 500"));
    // Orders 21 to 23 fall on the first day of the period and 24 on the day before it, so the
    // lower limit is tested on both sides.
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, vTotal) VALUES "
                        "(21, 500, 'A', '%1', '10:00:00', 1234.5), (22, 501, 'F', '%1', '11:00:00', 80), "
                        "(23, 500, 'F', '%1', '12:00:00', 15), (24, 500, 'A', '%2', '09:00:00', 99)")
             .arg(inicio.toString(Qt::ISODate), inicio.addDays(-1).toString(Qt::ISODate)));
    CapturarPrevias();
    MDI.CriaForm<TrptCompras>();
    auto *r = Tela<TrptCompras>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->edtFornecedor->text(), "Todos");
    EXPECT_EQ(r->edtDtInicio->date(), inicio);
    EXPECT_EQ(r->edtDtFim->date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    const QString periodo = QStringLiteral("Periodo de:") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(" a ") + r->edtDtFim->date().toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(":");

    Clica(r, "BtnPrint");
    QString texto = TextoPdf();
    EXPECT_TRUE(texto.contains(QStringLiteral("Lista de Pedidos de Compras"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(periodo)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ID St. Fornecedor Dt. Emissão Tel Cel Email Cidade Total")))
        << texto.toStdString();
    // A full row joins three sources: the order, the supplier with the mobile number set above,
    // and the city with its state. The total 1234.5 is printed as 1.234,50.
    EXPECT_TRUE(texto.contains(QStringLiteral("21 A DISTRIBUIDORA PET SUL LTDA ") +
                               inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral(" 1140041234 51999990000 vendas@petsul.com.br "
                                              "PORTO ALEGRE - RS 1.234,50")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("22 F ATACADO NORTE"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("23 F DISTRIBUIDORA"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("24 A"))) << texto.toStdString();

    // Index 2 is status F, as the heading below shows. Together with supplier 500 it leaves order
    // 23 alone: 21 is open and 22 belongs to the other supplier.
    r->rgStatus->SetItemIndex(2);
    escolhas = {500};
    Clica(r, "btnFornecedor");
    EXPECT_EQ(r->edtFornecedor->text(), "DISTRIBUIDORA PET SUL LTDA");
    Clica(r, "BtnPrint");
    texto = TextoPdf();
    EXPECT_TRUE(texto.contains(periodo + QStringLiteral(" Status: [F]: Fornecedor: DISTRIBUIDORA PET SUL LTDA:")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("23 F DISTRIBUIDORA"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("21 A"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ATACADO"))) << texto.toStdString();

    // Nothing in the period: the warning and no preview.
    r->edtDtInicio->SetDate(inicio.addYears(-3));
    // The range ends two years before this month, far from the orders inserted. pdf still holds
    // the path of the last report, so it is cleared before the click.
    r->edtDtFim->SetDate(inicio.addYears(-2));
    pdf.clear();
    presenter->shown.clear();
    Clica(r, "BtnPrint");
    EXPECT_TRUE(pdf.isEmpty());
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Não existe dados para exibir.")});
    Clica(r, "BtnCancel");
    Processar();
}

// An open order edited later: "NÃO" clears the down payment and its type, the item form's checks
// stop a save, and a new item's number follows the highest one.
TEST_F(ComprasTelasTest, AnOrderEditedLaterKeepsItsItemNumbersAndClearsTheDownPayment)
{
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, entrada, vEntrada, "
                        "vTotal) VALUES (9, 500, 'A', CURDATE(), '08:00:00', 'S', 5, 45)"));
    // Item numbers 1 and 3 leave a gap on purpose: the highest number and the number of items
    // differ, so the two ways of numbering a new item can be told apart.
    Exec(QStringLiteral("INSERT INTO itens_compras (idCompra, idItem, idProduto, qtde, valUn, subTotal) VALUES "
                        "(9, 1, 101, 2, 12.5, 25), (9, 3, 102, 4, 5, 20)"));
    MDI.CriaForm<TlstCompras>();
    TlstCompras *l = Tela<TlstCompras>();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(dm->zqCompras->RecordCount(), 1);
    Clica(l, "BtnEdit");
    TfmdCompras *f = Tela<TfmdCompras>();
    ASSERT_NE(nullptr, f);
    // Opening an existing order keeps its time of issue; the current time is not written over it.
    EXPECT_EQ(dm->zqCompras->FieldByName(QStringLiteral("hrEmissao"))->AsString(), "08:00:00");
    EXPECT_EQ(f->cbEntrada->currentText(), "SIM");
    EXPECT_TRUE(f->cbTipoPgEnt->isEnabled());
    f->cbEntrada->setCurrentIndex(1); // as picked from the list
    EXPECT_FALSE(f->cbTipoPgEnt->isEnabled());
    EXPECT_TRUE(f->edtVEntrada->isReadOnly());
    // The 5 stored as down payment is cleared at once in the dataset, before the order is saved.
    EXPECT_EQ(dm->zqCompras->FieldByName(QStringLiteral("vEntrada"))->AsCurrency(), Currency());
    EXPECT_TRUE(f->edtTotal->isReadOnly());
    EXPECT_TRUE(f->edtVParcela->isReadOnly());

    escolhas = {103};
    Clica(f, "BtnAdd");
    Processar();
    TfchCompras *i = Tela<TfchCompras>();
    ASSERT_NE(nullptr, i);
    // The unit value typed: the subtotal and the product stay read only as the row changes.
    EXPECT_EQ(i->edtProduto->text(), "COLEIRA");
    EXPECT_TRUE(i->edtSubTotal->isReadOnly());
    EXPECT_TRUE(i->edtProduto->isReadOnly());
    EXPECT_FALSE(i->edtValUn->isReadOnly());
    presenter->shown.clear();
    Digita(i, "edtQtde", QStringLiteral("0"));
    Clica(i, "BtnOk");
    // The zero quantity is refused and the form stays open, so the same row can be corrected and
    // confirmed.
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("A quantidade deve ser maior que zero.")});
    ASSERT_TRUE(MDI.FindForm<TfchCompras>());
    Digita(i, "edtQtde", QStringLiteral("1"));
    presenter->answers.push_back(MsgResult::No); // "Deseja inserir outro registro?"
    Clica(i, "BtnOk");
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfchCompras>());
    ASSERT_EQ(dm->zqItensCompras->RecordCount(), 3);

    // The item waits for the order window's save, which commits them together.
    f->rbAberto->setChecked(true);
    Clica(f, "BtnOk");
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfmdCompras>());
    // The new item gets 4, one more than the highest. Counting rows would give 3, which is taken,
    // and the free number 2 is not filled.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto FROM itens_compras WHERE idCompra = 9 ORDER BY "
                                    "idItem")),
              "1|101;3|102;4|103");
    // The new item adds 8 to the total: 25 + 20 + 8 = 53.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT entrada, vEntrada, vTotal FROM compras WHERE idCompra = 9")),
              "N|0.000|53.00");
}

} // namespace

} // namespace Teste_UlstCompras
