// The laboratory batch screens on the real tables: a new batch of two samples numbered 1, 2, 3
// with its total, a sample added to a stored batch numbered on from its highest item, a stored
// batch's parties kept, a batch deleted with its samples and items, a closed batch refused, and
// the sample window's checks under a fixed date and its ticks of stored exams.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchLotes.h"
#include "clinic/ui/uFmdLotes.h"
#include "clinic/ui/uLstLotes.h"
#include "core/Exception.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QDate>
#include <QTableView>
#include <algorithm>
#include <tuple>

namespace Teste_uFmdLotes {

using namespace ClinicaTeste;

// Drives the batch list, the batch record and the sample window as a user would, clicking buttons
// and typing, then reads the tables with SQL to see what was stored. A test usually stores a batch
// with LoteGravado, opens the list, reaches the record through EditarPrimeiro, adds samples with
// AdicionarAmostra and saves. Questions the screens ask are answered from the presenter's queue,
// so an answer must be pushed before the click that raises its question. Searches and the sample
// window's current day come from static hooks, which outlive a test unless they are cleared.
class LotesTelasTest : public TelasClinicaTeste
{
protected:
    // Runs after the base class's own preparation and adds the rows the tests name by number:
    // group 901, customers 10 and 11, seller 20 and exams 501 to 503. The expected totals below
    // are sums of the three prices given here.
    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Grupo(901, QStringLiteral("LABORATORIO"));
        Pessoa(10, QStringLiteral("CLINICA CLIENTE"));
        Pessoa(11, QStringLiteral("OUTRO CLIENTE"));
        Pessoa(20, QStringLiteral("JOAO VENDEDOR"));
        // The two flags decide who appears in which search: the first test expects 10 and 11 in
        // the customers' list and only 20 in the sellers'.
        Grava(QStringLiteral("UPDATE pessoas SET tpCliente = 'S' WHERE idPessoa IN (10, 11)"));
        Grava(QStringLiteral("UPDATE pessoas SET tpVendedor = 'S' WHERE idPessoa = 20"));
        for (const auto &[id, nome, valor] :
             {std::tuple{501, "HEMOGRAMA", "45"}, std::tuple{502, "GLICOSE", "20"}, std::tuple{503, "URINA", "30.5"}}) {
            // The number fills %1 first; the name and price then go in together through the
            // two-argument arg, which replaces %2 and %3 in one pass, so a percent sign in a name
            // could not be taken for a placeholder.
            Grava(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, tipoProd, tipoExame, "
                                 "valVenda, automatico) VALUES (%1, 901, '%2', 5, 2, %3, 'S')")
                      .arg(id)
                      .arg(QLatin1String(nome), QLatin1String(valor)));
        }
    }

    // The hooks are static members, so a search or a day left set by one test would still answer
    // in the next. They are cleared before the base class takes the rest down.
    void TearDown() override
    {
        TfmdLotes::ExecutarBusca = nullptr;
        TfchLotes::Hoje = nullptr;
        TelasClinicaTeste::TearDown();
    }

    // A stored batch of today, customer 10, seller 20, with sample 70 holding exam items of the
    // numbers given.
    static void LoteGravado(qint64 idVenda, const QString &status, const QList<int> &itens)
    {
        // The sale is inserted first and then updated to today's date, because the list opens on a
        // period around today and would not show an older batch.
        Venda(idVenda, QStringLiteral("10"), QStringLiteral("LOT"), status);
        Grava(QStringLiteral("UPDATE vendas SET dtVenda = CURDATE(), idVendedor = 20, razaoSocial = 'CLINICA "
                             "CLIENTE', vTotal = 45 WHERE idVenda = %1")
                  .arg(idVenda));
        Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVenda, refExterna, dtColeta) VALUES (70, %1, 'R1', "
                             "CURDATE())")
                  .arg(idVenda));
        // Item keys run from 801 upwards and are separate from the item numbers: {1, 2, 7} gives
        // keys 801, 802 and 803 with numbers 1, 2 and 7. Each item is exam 501 at 45, while the
        // sale's total stays 45 however many items there are.
        qint64 chave = 800;
        for (int n : itens) {
            Item(++chave, idVenda, n, 501, QStringLiteral(", idAmostra, vTotal"), QStringLiteral(", 70, 45"));
        }
    }

    // Finds the exam by the "[501] " prefix of its text, not by position, so the order of the list
    // does not matter. The closing bracket and space keep 50 from matching 501. An exam that is
    // not listed fails the test without stopping it.
    static void Marcar(TfchLotes *ficha, qint64 idExame, bool marcado = true)
    {
        const QString prefixo = QStringLiteral("[%1] ").arg(idExame);
        for (int i = 0; i < ficha->clbExames->count(); ++i) {
            if (ficha->clbExames->item(i)->text().startsWith(prefixo)) {
                ficha->clbExames->SetChecked(i, marcado);
                return;
            }
        }
        ADD_FAILURE() << "no exam " << idExame;
    }

    // A sample through the sample window, "Deseja inserir outra amostra?" answered No.
    void AdicionarAmostra(TfmdLotes *lote, const QString &referencia, const QList<qint64> &exames)
    {
        // The checks in here are fatal only to this helper: if no sample window appears it
        // returns, and the calling test goes on to its next line.
        Clica(lote, "BtnAdd");
        auto *ficha = MDI.FormCriado<TfchLotes>();
        ASSERT_NE(nullptr, ficha);
        // A new sample has no collection date and the window refuses to save one without it, so
        // the date is set before OK.
        ficha->edtDtColeta->SetDate(QDate::currentDate());
        Digita(ficha, "edtReferencia", referencia);
        for (qint64 e : exames) {
            Marcar(ficha, e);
        }
        // Must be queued before the click, since the question is asked while OK is being handled.
        // No closes the window after one sample; Yes would leave it open on a fresh one.
        presenter->answers.push_back(MsgResult::No);
        Clica(ficha, "BtnOk");
        Processar();
    }

    // Edits the list's current row, which is the first only while the test has not moved the grid.
    // The test that edits four batches in turn sets the current row before each call. Callers
    // check the result for null before using it.
    TfmdLotes *EditarPrimeiro(TlstLotes *lista)
    {
        Clica(lista, "BtnEdit");
        return MDI.FormCriado<TfmdLotes>();
    }

    // The text is appended straight after FROM, so it may carry a condition as well as a table
    // name, as in "amostras WHERE refExterna = 'R2'".
    static int Contar(const QString &tabela) { return Le(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }
    // Joins the first column of each row with spaces, so one comparison checks values, their
    // number and their order. No rows give an empty string. Without an ORDER BY the order is the
    // server's, so queries over differing values should sort.
    static QString Linhas(const QString &sql)
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList l;
        while (q.next()) {
            l << q.value(0).toString();
        }
        return l.join(QLatin1Char(' '));
    }
};

TEST_F(LotesTelasTest, ANewBatchOfTwoSamplesGetsItemsOneToThreeAndTheSamplesTotal)
{
    REQUIRE_TEST_DB();
    auto *lista = Abrir<TlstLotes>();
    ASSERT_NE(nullptr, lista);
    EXPECT_EQ(QStringLiteral("Lista de Lotes"), lista->windowTitle());
    Clica(lista, "BtnAdd");
    auto *lote = MDI.FormCriado<TfmdLotes>();
    ASSERT_NE(nullptr, lote);
    // A new batch starts with seller code 0 and a blank name, which the save below must treat as
    // no seller chosen.
    EXPECT_EQ(QStringLiteral("[0] "), Texto(lote, "edtVendedor"));
    EXPECT_EQ(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), Texto(lote, "edtDtVenda"));
    // The seller is checked before the customer: with both missing the message asks for the
    // seller, and only once 20 is chosen does it ask for the customer.
    Clica(lote, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione um vendedor."), presenter->lastText());

    // The hook stands in for the search dialog and picks the person with this number. The title
    // and the numbers offered are kept in buscaTitulo and buscaIds for the checks that follow.
    TfmdLotes::ExecutarBusca = Escolher(20);
    lote->edtVendedorPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Vendedores"), buscaTitulo);
    EXPECT_EQ(QList<qint64>{20}, buscaIds);
    Clica(lote, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione um cliente."), presenter->lastText());
    TfmdLotes::ExecutarBusca = Escolher(10);
    lote->edtClientePropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Clientes"), buscaTitulo);
    EXPECT_EQ((QList<qint64>{10, 11}), buscaIds);
    EXPECT_EQ(QStringLiteral("[10] CLINICA CLIENTE"), Texto(lote, "edtCliente"));

    // Typed in lower case on purpose: the reference is expected back as A1, both in the list and
    // in the table.
    AdicionarAmostra(lote, QStringLiteral("a1"), {501, 502});
    EXPECT_EQ(QStringLiteral("Deseja inserir outra amostra?"), presenter->lastText());
    AdicionarAmostra(lote, QStringLiteral("A2"), {503});
    ASSERT_EQ(2, lote->ListaAmostras()->Count());
    EXPECT_EQ(QStringLiteral("A1"), lote->ListaAmostras()->First()->RefExterna.Value());
    // The first sample's value is the sum of its ticked exams, 45 + 20 = 65.
    EXPECT_EQ(Currency::fromSql(QStringLiteral("65")), lote->ListaAmostras()->First()->Valor.Value());

    // The message count is taken before saving, so that a save that shows anything at all is
    // noticed, whatever its text.
    const int mensagens = int(presenter->shown.size());
    Clica(lote, "BtnOk");
    EXPECT_EQ(mensagens, int(presenter->shown.size())) << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfmdLotes>());
    // The total is 45 + 20 + 30.5 = 95.5 over both samples. CONCAT_WS leaves out NULL columns, so
    // a column left NULL would shorten this text and fail the comparison.
    EXPECT_EQ(QStringLiteral("LOT|A|10|CLINICA CLIENTE|20|95.500|95.500"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', tipo, status, idCliente, razaoSocial, idVendedor, subtotal, "
                                "vTotal) FROM vendas"))
                  .toString());
    // Numbered across the samples in list order, each item on its sample and the batch's sale.
    EXPECT_EQ(QStringLiteral("A1:1:501 A1:2:502 A2:3:503"),
              Linhas(QStringLiteral("SELECT CONCAT(a.refExterna, ':', i.idItem, ':', i.idProduto) FROM itens_vendas i "
                                    "JOIN amostras a ON a.idAmostra = i.idAmostra AND a.idVenda = i.idVenda "
                                    "ORDER BY i.idItem")));
    EXPECT_EQ(QStringLiteral("0 0 0"), Linhas(QStringLiteral("SELECT status FROM itens_vendas")));
    // The open list gains the saved batch without the test reading it again, and the row carries
    // the number the save gave it.
    ASSERT_EQ(1, lista->Lista()->Count());
    EXPECT_GT(lista->Lista()->First()->IdVenda.Value(), 0);
}

TEST_F(LotesTelasTest, AStoredBatchNumbersOnFromItsHighestItemAndKeepsItsCustomer)
{
    REQUIRE_TEST_DB();
    // The gap between 2 and 7 tells the two ways of numbering apart: counting the items would give
    // 4, while going on from the highest gives 8.
    LoteGravado(900, QStringLiteral("A"), {1, 2, 7});
    auto *lista = Abrir<TlstLotes>();
    ASSERT_EQ(1, lista->Lista()->Count());
    TfmdLotes *lote = EditarPrimeiro(lista);
    ASSERT_NE(nullptr, lote);
    EXPECT_EQ(QStringLiteral("900"), Texto(lote, "edtNumReg"));
    EXPECT_EQ(QStringLiteral("A"), Texto(lote, "edtStatus"));
    EXPECT_EQ(QStringLiteral("[20] JOAO VENDEDOR"), Texto(lote, "edtVendedor"));
    ASSERT_EQ(1, lote->ListaAmostras()->Count());
    // Another customer is chosen on the screen and shown there, yet the check after the save still
    // expects customer 10 and the name already stored.
    TfmdLotes::ExecutarBusca = Escolher(11);
    lote->edtClientePropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("[11] OUTRO CLIENTE"), Texto(lote, "edtCliente"));
    AdicionarAmostra(lote, QStringLiteral("R2"), {502});
    Clica(lote, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdLotes>()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("1 2 7 8"), Linhas(QStringLiteral("SELECT idItem FROM itens_vendas ORDER BY idItem")));
    EXPECT_EQ(502, Le(QStringLiteral("SELECT idProduto FROM itens_vendas WHERE idItem = 8")).toInt());
    EXPECT_EQ(QStringLiteral("10|CLINICA CLIENTE|20"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', idCliente, razaoSocial, idVendedor) FROM vendas")).toString());
    // The total is the samples' values: the stored sample's three items and the new one.
    EXPECT_EQ(QStringLiteral("155.000"), Le(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toString());
}

TEST_F(LotesTelasTest, DeletingABatchLeavesNoSampleItemOrSale)
{
    REQUIRE_TEST_DB();
    LoteGravado(900, QStringLiteral("A"), {1, 2});
    auto *lista = Abrir<TlstLotes>();
    ASSERT_EQ(1, lista->Lista()->Count());
    // The No serves the first click only. The second click finds the queue empty, and the deletion
    // goes ahead.
    presenter->answers.push_back(MsgResult::No);
    Clica(lista, "BtnDelete");
    EXPECT_EQ(1, Contar(QStringLiteral("vendas")));
    Clica(lista, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->lastText());
    // The row leaves the list as well as the tables, and the samples and items go with the sale
    // instead of being left without one.
    EXPECT_EQ(0, lista->Lista()->Count());
    EXPECT_EQ(0, Contar(QStringLiteral("amostras")));
    EXPECT_EQ(0, Contar(QStringLiteral("itens_vendas")));
    EXPECT_EQ(0, Contar(QStringLiteral("vendas")));
}

TEST_F(LotesTelasTest, AFinalisedBatchIsReadOnlyAndRefusesDeletionsAndSaving)
{
    REQUIRE_TEST_DB();
    LoteGravado(900, QStringLiteral("F"), {1});
    auto *lista = Abrir<TlstLotes>();
    // The list opens showing open batches only; index 2 shows the finalised ones. Without this the
    // batch would not be listed and nothing could be clicked.
    lista->cbStatus->setCurrentIndex(2);
    ASSERT_EQ(1, lista->Lista()->Count());
    Clica(lista, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Somente um lote aberto pode ser apagado."), presenter->lastText());
    EXPECT_EQ(1, Contar(QStringLiteral("vendas")));

    TfmdLotes *lote = EditarPrimeiro(lista);
    ASSERT_NE(nullptr, lote);
    // Only adding is disabled here. Delete and OK still respond to a click and refuse with a
    // message, which is why they are clicked below.
    EXPECT_FALSE(Botao(lote, "BtnAdd")->isEnabled());
    Clica(lote, "BtnDelete");
    EXPECT_EQ(QStringLiteral("O lote não está aberto e não pode ser alterado."), presenter->lastText());
    EXPECT_EQ(1, lote->ListaAmostras()->Count());
    // The refusals of Delete and OK have the same text, so the earlier message is cleared;
    // otherwise it would satisfy the check even if OK said nothing.
    presenter->shown.clear();
    Clica(lote, "BtnOk");
    EXPECT_EQ(QStringLiteral("O lote não está aberto e não pode ser alterado."), presenter->lastText());
    EXPECT_TRUE(Aberto<TfmdLotes>());
    EXPECT_EQ(1, Contar(QStringLiteral("amostras")));
    EXPECT_EQ(QStringLiteral("45.000"), Le(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toString());

    // A sample of a closed batch can still be opened to be looked at, with its fields and its OK
    // button locked.
    Clica(lote, "BtnEdit");
    auto *ficha = MDI.FormCriado<TfchLotes>();
    ASSERT_NE(nullptr, ficha);
    EXPECT_FALSE(Botao(ficha, "BtnOk")->isEnabled());
    EXPECT_TRUE(ficha->edtReferencia->isReadOnly());
    EXPECT_FALSE(ficha->clbExames->isEnabled());
}

// The list and the record read the batch's status when they loaded it; another workstation
// that finalises, saves or deletes the batch after that is found on the locked row at the delete
// or the save: nothing is deleted or overwritten, and the user is told why.
struct LotesTelasTeste_Outra
{
    const char *outra; // what the other workstation commits after this one read the batch
    bool apagar;       // deleting from the list, else saving the record with a new sample
    // Compared with the last message shown. It holds accented UTF-8 text, so it is converted with
    // fromUtf8 and not as Latin-1.
    const char *mensagem;
    const char *total; // the stored total afterwards; empty: no batch
};

// Runs one case of a change made elsewhere. The order is what matters: the screen reads the batch
// first, the other change is stored next, and the click comes last, so that the screen acts on
// values that are out of date.
class LotesOutraEstacaoTest : public LotesTelasTest
{
protected:
    void Confere(const LotesTelasTeste_Outra &caso)
    {
        LoteGravado(900, QStringLiteral("A"), {1});
        auto *lista = Abrir<TlstLotes>();
        ASSERT_EQ(1, lista->Lista()->Count());
        presenter->shown.clear();
        if (caso.apagar) {
            // Stored after the list was read, so the list still believes the batch is open with a
            // total of 45.
            Grava(QLatin1String(caso.outra));
            Clica(lista, "BtnDelete");
            EXPECT_EQ(QString::fromUtf8(caso.mensagem).toStdString(), presenter->lastText().toStdString());
            // A refused deletion leaves the batch in the list too, so the screen does not claim a
            // deletion that did not happen.
            EXPECT_EQ(1, lista->Lista()->Count());
        } else {
            TfmdLotes *lote = EditarPrimeiro(lista);
            ASSERT_NE(nullptr, lote);
            // The sample is added before the other change, so the refused save has something to
            // write; the R2 count below shows that it was not written.
            AdicionarAmostra(lote, QStringLiteral("R2"), {502});
            Grava(QLatin1String(caso.outra));
            presenter->shown.clear();
            Clica(lote, "BtnOk");
            EXPECT_EQ(QString::fromUtf8(caso.mensagem).toStdString(), presenter->lastText().toStdString());
            // The record stays open after the refusal, so the user does not lose sight of what was
            // entered.
            EXPECT_TRUE(Aberto<TfmdLotes>());
            EXPECT_EQ(0, Contar(QStringLiteral("amostras WHERE refExterna = 'R2'")));
        }
        // For a batch deleted elsewhere there are no rows, Linhas returns an empty string and that
        // equals the empty total of the case.
        EXPECT_EQ(QString::fromUtf8(caso.total).toStdString(),
                  Linhas(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toStdString());
        // Only a batch that still exists has its rows counted: the one item and one sample it
        // started with, which shows that the refused action neither removed nor added rows.
        if (caso.total[0]) {
            EXPECT_EQ(1, Contar(QStringLiteral("itens_vendas")));
            EXPECT_EQ(1, Contar(QStringLiteral("amostras")));
        }
    }
};

TEST_F(LotesOutraEstacaoTest, FinalisedElsewhereIsNotDeleted)
{
    REQUIRE_TEST_DB();
    Confere({"UPDATE vendas SET status = 'F' WHERE idVenda = 900", true,
             "O lote foi finalizado em outra estação e não pode ser apagado.", "45.000"});
}

TEST_F(LotesOutraEstacaoTest, SavedElsewhereIsNotDeleted)
{
    REQUIRE_TEST_DB();
    // The status stays A and only the total moves from 45 to 90, so checking the status alone
    // would not notice this change.
    Confere({"UPDATE vendas SET vTotal = 90 WHERE idVenda = 900", true,
             "O lote foi alterado em outra estação; nada foi feito. Abra o lote novamente.", "90.000"});
}

TEST_F(LotesOutraEstacaoTest, FinalisedElsewhereIsNotSaved)
{
    REQUIRE_TEST_DB();
    Confere({"UPDATE vendas SET status = 'F' WHERE idVenda = 900", false,
             "O lote foi finalizado em outra estação e não pode ser alterado.", "45.000"});
}

TEST_F(LotesOutraEstacaoTest, SavedElsewhereIsNotOverwritten)
{
    REQUIRE_TEST_DB();
    // The save would have written its own total; the stored 90 must survive it.
    Confere({"UPDATE vendas SET vTotal = 90 WHERE idVenda = 900", false,
             "O lote foi alterado em outra estação; nada foi feito. Abra o lote novamente.", "90.000"});
}

TEST_F(LotesOutraEstacaoTest, DeletedElsewhereIsNotWrittenAgain)
{
    REQUIRE_TEST_DB();
    // With no row left to update, the save must not insert the batch afresh, which the empty total
    // checks.
    Confere({"DELETE FROM vendas WHERE idVenda = 900", false, "O lote foi apagado em outra estação.", ""});
}

TEST_F(LotesTelasTest, TheSampleWindowsDateLimitsUnderAFixedDayAndTheEmptyReference)
{
    REQUIRE_TEST_DB();
    // A day fixed for the test makes the limits exact: one year either side of 2026-12-14 gives
    // 2025-12-14 to 2027-12-14, with both ends accepted.
    TfchLotes::Hoje = [] { return QDate(2026, 12, 14); };
    auto *ficha = Abrir<TfchLotes>();
    ASSERT_NE(nullptr, ficha);
    // Calling Execute without a list and a sample is a programming error and throws, instead of
    // showing the user a message.
    EXPECT_THROW(ficha->Execute(nullptr, nullptr, true), EParamError);
    auto amostras = std::make_shared<TfchLotes::TListaAmostras>(true, true);
    ficha->Execute(amostras, new TfchLotes::TAmostra, true);
    EXPECT_EQ(3, ficha->clbExames->count());
    // The reference and an exam are filled in first, so the date is the only thing left that
    // ValidarAmostra can refuse in the cases below.
    Digita(ficha, "edtReferencia", QStringLiteral("R"));
    Marcar(ficha, 501);
    struct Caso
    {
        QDate coleta;
        QString mensagem;
    };
    // An empty message means the date is accepted. Each limit is tried on the day itself and one
    // day beyond it, and the last case is a missing date.
    const Caso casos[] = {
        {QDate(2025, 12, 14), QString()},
        {QDate(2025, 12, 13), QStringLiteral("A data de coleta não pode ser inferior a '2025-12-14 00:00:00'")},
        {QDate(2027, 12, 14), QString()},
        {QDate(2027, 12, 15), QStringLiteral("A data de coleta não pode ser superior a '2027-12-14 00:00:00'")},
        {QDate(), QStringLiteral("A data de coleta não pode ser inferior a '2025-12-14 00:00:00'")},
    };
    for (const Caso &c : casos) {
        // An invalid QDate stands for no date and is entered as the editor's minimum date, which
        // the check reports as earlier than the lower limit.
        ficha->edtDtColeta->SetDate(c.coleta.isValid() ? c.coleta : ficha->edtDtColeta->minimumDate());
        const TReturnBoolean r = ficha->ValidarAmostra();
        EXPECT_EQ(!c.mensagem.isEmpty(), r.HasError) << c.coleta.toString(Qt::ISODate).toStdString();
        // The message is read only when there is an error, so whatever an accepted result holds in
        // that field does not matter.
        EXPECT_EQ(c.mensagem, r.HasError ? r.Mensage : QString());
    }

    // The empty reference: No keeps the window, Yes saves it empty.
    ficha->edtDtColeta->SetDate(QDate(2026, 12, 1));
    Digita(ficha, "edtReferencia", QString());
    presenter->answers.push_back(MsgResult::No);
    Clica(ficha, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe referência externa."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
    EXPECT_EQ(0, amostras->Count());
    // The answers are used in the order they are pushed: the first accepts the empty reference,
    // the second asks for another sample. Swapping their meaning would test a different path.
    presenter->answers.push_back(MsgResult::Yes); // the empty reference
    presenter->answers.push_back(MsgResult::Yes); // another sample
    Clica(ficha, "BtnOk");
    ASSERT_EQ(1, amostras->Count());
    EXPECT_EQ(QString(), amostras->First()->RefExterna.Value());
    EXPECT_EQ(QDate(2026, 12, 1), amostras->First()->DtColeta.Value());
    // Another sample: the same window on an empty one, nothing ticked.
    EXPECT_TRUE(Aberto<TfchLotes>());
    // The window must work on a new object here; still holding the saved one, it would overwrite
    // the first sample with the second.
    EXPECT_NE(amostras->First(), ficha->Dto());
    for (int i = 0; i < ficha->clbExames->count(); ++i) {
        EXPECT_FALSE(ficha->clbExames->Checked(i));
    }
    // The new sample starts without a date, so saving it at once is refused by the lower limit, as
    // in the last case above.
    Clica(ficha, "BtnOk");
    EXPECT_EQ(QStringLiteral("A data de coleta não pode ser inferior a '2025-12-14 00:00:00'"), presenter->lastText());
}

TEST_F(LotesTelasTest, UntickingAndTickingAgainAStoredExamKeepsIt)
{
    REQUIRE_TEST_DB();
    TfchLotes::Hoje = [] { return QDate::currentDate(); };
    LoteGravado(900, QStringLiteral("A"), {1});
    auto *lista = Abrir<TlstLotes>();
    TfmdLotes *lote = EditarPrimeiro(lista);
    ASSERT_NE(nullptr, lote);
    // Used twice: once on the sample as read from the database and once on it as changed in
    // memory, before the batch has been saved.
    const auto abrirAmostra = [&] {
        Clica(lote, "BtnEdit");
        return MDI.FormCriado<TfchLotes>();
    };
    TfchLotes *ficha = abrirAmostra();
    ASSERT_NE(nullptr, ficha);
    // The pointer is kept across both visits to the window, because the window changes this same
    // sample and does not replace it in the list.
    TfchLotes::TAmostra *amostra = lote->ListaAmostras()->First();
    ASSERT_EQ(1, amostra->Exames.Count());
    // Unticked and a new exam ticked: the stored one is marked and no longer counts.
    Marcar(ficha, 501, false);
    Marcar(ficha, 503);
    Clica(ficha, "BtnOk");
    EXPECT_FALSE(Aberto<TfchLotes>()) << presenter->lastText().toStdString();
    ASSERT_EQ(2, amostra->Exames.Count());
    // A stored exam that is unticked stays in the list marked for deletion, since its row still
    // exists until the batch is saved. That makes two entries, of which only exam 503 counts:
    // 30.5.
    EXPECT_EQ(TState::Delete, amostra->Exames.First()->State());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("30.5")), amostra->Valor.Value());

    // Reopened: the in-memory list, the stored exam unticked; ticked again it is kept.
    ficha = abrirAmostra();
    ASSERT_NE(nullptr, ficha);
    ASSERT_EQ(2, amostra->Exames.Count());
    // Ticking 501 again must revive the marked entry, not add a second one for the same exam.
    Marcar(ficha, 501);
    Marcar(ficha, 503, false);
    Clica(ficha, "BtnOk");
    // Exam 503 was never stored, so unticking it drops the entry altogether. The stored one
    // returns to Ready, the state of a row with nothing to write, and the value is back to 45.
    ASSERT_EQ(1, amostra->Exames.Count());
    EXPECT_EQ(TState::Ready, amostra->Exames.First()->State());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("45")), amostra->Valor.Value());
    Clica(lote, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdLotes>()) << presenter->lastText().toStdString();
    // The row keeps its item number 1; deleting the exam and adding it again would have given it a
    // new number.
    EXPECT_EQ(QStringLiteral("1:501"),
              Linhas(QStringLiteral("SELECT CONCAT(idItem, ':', idProduto) FROM itens_vendas")));
}

TEST_F(LotesTelasTest, AFailedSaveIsPutBackAndTheNextStoresTheBatchOnce)
{
    REQUIRE_TEST_DB();
    // Refuses an item of exam 503 while the flag row exists.
    Grava(QStringLiteral("DROP TRIGGER IF EXISTS lotes_itens_falha"));
    // The trigger itself stays in place. The row in configuracoes switches the refusal on and off,
    // so the second save can succeed without dropping the trigger.
    Grava(QStringLiteral("CREATE TRIGGER lotes_itens_falha BEFORE INSERT ON itens_vendas FOR EACH ROW "
                         "BEGIN IF NEW.idProduto = 503 AND EXISTS (SELECT 1 FROM configuracoes WHERE grupo = "
                         "'TESTE' AND chave = 'FALHAR') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                         "'exame recusado'; END IF; END"));
    Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    Grava(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('TESTE', 'FALHAR', 'S')"));
    auto *lista = Abrir<TlstLotes>();
    Clica(lista, "BtnAdd");
    auto *lote = MDI.FormCriado<TfmdLotes>();
    ASSERT_NE(nullptr, lote);
    // The texts are set directly in the "[number] name" form the searches leave in these editors,
    // so no search hook is needed.
    lote->edtVendedor->setText(QStringLiteral("[20] JOAO VENDEDOR"));
    lote->edtCliente->setText(QStringLiteral("[10] CLINICA CLIENTE"));
    AdicionarAmostra(lote, QStringLiteral("A1"), {501, 502});
    // The refused exam is in the second sample, with two acceptable ones before it in list order,
    // so the failure concerns only part of the batch.
    AdicionarAmostra(lote, QStringLiteral("A2"), {503});
    Clica(lote, "BtnOk");
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("exame recusado")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfmdLotes>());
    // One refused item must undo the sale, both samples and the accepted items alike.
    for (const char *t : {"vendas", "amostras", "itens_vendas"}) {
        EXPECT_EQ(0, Contar(QLatin1String(t))) << t;
    }
    // Numbers given out during the failed save must be taken back in memory as well as in the
    // tables. An object that kept its number or became Ready would pass for stored, and the next
    // save could leave it out.
    EXPECT_EQ(0, lote->Dto()->IdVenda.Value());
    for (const TfchLotes::TAmostra *a : *lote->ListaAmostras()) {
        EXPECT_EQ(0, a->IdAmostra.Value());
        EXPECT_NE(TState::Ready, a->State());
        for (const DtoAmostrasExames::TAmostrasExamesDto *e : a->Exames) {
            EXPECT_EQ(0, e->IdItem.Value());
            EXPECT_NE(TState::Ready, e->State());
        }
    }
    EXPECT_EQ(0, lista->Lista()->Count());

    // With the flag row gone, the same window saves again with nothing re-entered. One sale, two
    // samples and items 1 to 3 show that the first attempt left no duplicates and used up no item
    // numbers.
    Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    Clica(lote, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdLotes>()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, Contar(QStringLiteral("vendas")));
    EXPECT_EQ(2, Contar(QStringLiteral("amostras")));
    EXPECT_EQ(QStringLiteral("1 2 3"), Linhas(QStringLiteral("SELECT idItem FROM itens_vendas ORDER BY idItem")));
    EXPECT_EQ(1, lista->Lista()->Count());
}

TEST_F(LotesTelasTest, TheBatchSearchGivesARowPerSampleAndMovesToTheChosenBatch)
{
    REQUIRE_TEST_DB();
    LoteGravado(900, QStringLiteral("A"), {1});
    // Batch 900 now has two samples, 901 has none, and 902 is of another type, so it must appear
    // in neither the list nor the search.
    Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVenda, refExterna) VALUES (71, 900, 'R2')"));
    Venda(901, QStringLiteral("11"), QStringLiteral("LOT"), QStringLiteral("A"));
    Venda(902, QStringLiteral("11"), QStringLiteral("PET"), QStringLiteral("A"));
    Grava(QStringLiteral("UPDATE vendas SET dtVenda = CURDATE()"));
    auto *lista = Abrir<TlstLotes>();
    ASSERT_EQ(2, lista->Lista()->Count());
    ASSERT_EQ(900, lista->Lista()->GetObject()->IdVenda.Value());
    // This hook belongs to the list's class, and TearDown clears only those of the record and the
    // sample window, so the test resets it itself after the click.
    TlstLotes::ExecutarBusca = Escolher(901);
    Clica(lista, "BtnLocalizar");
    TlstLotes::ExecutarBusca = nullptr;
    EXPECT_EQ(QStringLiteral("Busca"), buscaTitulo);
    std::sort(buscaIds.begin(), buscaIds.end());
    // Batch 900 comes twice, once for each sample, and 901 once although it has no sample. The
    // numbers are sorted first because the order of the search is not being tested.
    EXPECT_EQ((QList<qint64>{900, 900, 901}), buscaIds);
    EXPECT_EQ(901, lista->Lista()->GetObject()->IdVenda.Value());
}

TEST_F(LotesTelasTest, TheButtonsRightsAreRegisteredUnderTheBatchesGroup)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosLotes();
    QStringList chaves;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        // The catalogue may hold the rights of other screens, so only forms whose name ends in
        // Lotes are compared. The comparison is of lists, so the order of registration counts too.
        if (d.form.endsWith(QStringLiteral("Lotes"))) {
            EXPECT_EQ(QStringLiteral("Lotes"), d.grupo);
            chaves << TUserControl::ChaveExtra(d.form, d.control);
        }
    }
    EXPECT_EQ((QStringList{"lstLotes.BtnAdd", "lstLotes.BtnEdit", "lstLotes.BtnDelete", "lstLotes.BtnPrint",
                           "lstLotes.BtnLocalizar", "fmdLotes.BtnOk", "fmdLotes.BtnAdd", "fmdLotes.BtnEdit",
                           "fmdLotes.BtnDelete", "fchLotes.BtnOk"}),
              chaves);
}

// Another workstation numbering an item of the same batch holds the sale's row: this save waits
// for it (here until the wait is given up), stores nothing, and numbers on from its item once it
// has committed.
TEST_F(LotesTelasTest, AnotherWorkstationNumberingTheSameBatchIsWaitedFor)
{
    REQUIRE_TEST_DB();
    LoteGravado(900, QStringLiteral("A"), {1, 2, 7});
    // The save below has to wait for a locked row. One second on the program's own connection
    // keeps the test short; InnoDB's default wait is 50 seconds.
    QSqlQuery(dm->ZConnection->Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    auto *lista = Abrir<TlstLotes>();
    TfmdLotes *lote = EditarPrimeiro(lista);
    ASSERT_NE(nullptr, lote);
    AdicionarAmostra(lote, QStringLiteral("R2"), {502});

    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("lotes_outra"), Schema());
    ASSERT_TRUE(outra.transaction());
    QSqlQuery q(outra);
    // FOR UPDATE holds the sale and its items until the commit, as another workstation would while
    // working out the next number.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(idItem) FROM vendas v JOIN itens_vendas i ON i.idVenda = v.idVenda "
                                      "WHERE v.idVenda = 900 FOR UPDATE")));
    // Takes number 8, the one this batch would have used next, but leaves it uncommitted for now.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto) VALUES "
                                      "(890, 900, 8, 503)")));
    // The wait runs out, so the save fails with a message. The window stays open, and only the
    // original sample is in the table.
    Clica(lote, "BtnOk");
    EXPECT_TRUE(Aberto<TfmdLotes>());
    EXPECT_FALSE(presenter->lastText().isEmpty());
    EXPECT_EQ(1, Contar(QStringLiteral("amostras")));
    ASSERT_TRUE(outra.commit());

    // The same save is repeated after the commit. The highest number is now 8, so the new item
    // gets 9; a number remembered from the first attempt would have collided with the other
    // workstation's.
    Clica(lote, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdLotes>()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("1 2 7 8 9"), Linhas(QStringLiteral("SELECT idItem FROM itens_vendas ORDER BY idItem")));
    EXPECT_EQ(502, Le(QStringLiteral("SELECT idProduto FROM itens_vendas WHERE idItem = 9")).toInt());
}

TEST_F(LotesTelasTest, TheListsPeriodAndStatusFilters)
{
    REQUIRE_TEST_DB();
    // The last field is the distance in days from today. Between them the rows cover each status,
    // a date on the last day of the default period, one before its start, and a sale of another
    // type.
    const struct
    {
        qint64 id;
        const char *tipo;
        const char *status;
        int dias;
    } vendas[] = {
        {910, "LOT", "A", 0}, {911, "LOT", "F", 0}, {912, "LOT", "C", 7}, {913, "LOT", "A", -5}, {914, "PET", "A", 0}};
    for (const auto &v : vendas) {
        Venda(v.id, QStringLiteral("10"), QLatin1String(v.tipo), QLatin1String(v.status));
        Grava(QStringLiteral("UPDATE vendas SET dtVenda = CURDATE() + INTERVAL %1 DAY WHERE idVenda = %2")
                  .arg(v.dias)
                  .arg(v.id));
    }
    auto *lista = Abrir<TlstLotes>();
    ASSERT_NE(nullptr, lista);
    const QDate hoje = QDate::currentDate();
    // The list opens on yesterday to seven days ahead. The end day is included, as batch 912,
    // dated exactly seven days ahead, is expected.
    EXPECT_EQ(hoje.addDays(-1), lista->edtDtInicio->date());
    EXPECT_EQ(hoje.addDays(7), lista->edtDtFim->date());
    EXPECT_EQ(QStringLiteral("[A] Aberto"), lista->cbStatus->currentText());
    // Index 0 shows every status, 1 open, 2 finalised and 3 those with status C. Moving the start
    // back to five days ago brings in 913. Sale 914 is never expected, because its type is not
    // LOT.
    const struct
    {
        int status;
        int desde;
        QList<qint64> esperados;
    } casos[] = {
        {1, -1, {910}}, {0, -1, {910, 911, 912}}, {2, -1, {911}}, {3, -1, {912}}, {1, -5, {910, 913}},
    };
    for (const auto &c : casos) {
        // Nothing is clicked to search: changing the status or the start date is enough for the
        // list to be read again.
        lista->cbStatus->setCurrentIndex(c.status);
        lista->edtDtInicio->SetDate(hoje.addDays(c.desde));
        QList<qint64> ids;
        for (const TlstLotes::TLote *l : *lista->Lista()) {
            ids << l->IdVenda.Value();
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(c.esperados, ids) << c.status << " " << c.desde;
    }
}

TEST_F(LotesTelasTest, AStoredSampleIsDeletedAtOnceAndANewOneOnlyLeavesTheList)
{
    REQUIRE_TEST_DB();
    LoteGravado(900, QStringLiteral("A"), {1, 2});
    auto *lista = Abrir<TlstLotes>();
    TfmdLotes *lote = EditarPrimeiro(lista);
    ASSERT_NE(nullptr, lote);
    AdicionarAmostra(lote, QStringLiteral("NOVA"), {503});
    ASSERT_EQ(2, lote->ListaAmostras()->Count());
    auto *grade = lote->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    // Row 1 is the sample just added and not yet saved. Deleting it only shortens the list, so the
    // table still has its one stored sample.
    grade->setCurrentIndex(grade->model()->index(1, 0));
    Clica(lote, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->lastText());
    ASSERT_EQ(1, lote->ListaAmostras()->Count());
    EXPECT_EQ(1, Contar(QStringLiteral("amostras")));

    grade->setCurrentIndex(grade->model()->index(0, 0));
    Clica(lote, "BtnDelete");
    EXPECT_EQ(0, lote->ListaAmostras()->Count());
    // Cancelling does not bring the stored sample back, because its deletion did not wait for the
    // batch to be saved.
    Clica(lote, "BtnCancel");
    EXPECT_FALSE(Aberto<TfmdLotes>());
    // Committed at once with its exam items; the sale's stored total is as it was.
    EXPECT_EQ(0, Contar(QStringLiteral("amostras")));
    EXPECT_EQ(0, Contar(QStringLiteral("itens_vendas")));
    EXPECT_EQ(QStringLiteral("45.000"), Le(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toString());
}

TEST_F(LotesTelasTest, EveryBatchEditedWhileTheListIsReadAgainLeavesTheListAsTheTable)
{
    REQUIRE_TEST_DB();
    for (qint64 id = 910; id <= 913; ++id) {
        Venda(id, QStringLiteral("10"), QStringLiteral("LOT"), QStringLiteral("A"));
        Grava(QStringLiteral("UPDATE vendas SET dtVenda = CURDATE(), idVendedor = 20, razaoSocial = 'CLINICA "
                             "CLIENTE' WHERE idVenda = %1")
                  .arg(id));
    }
    auto *lista = AbrirPeloMenu<TlstLotes>("Lotes1");
    ASSERT_NE(nullptr, lista);
    // Both texts pair a batch's number with its total as a double, so 20.000 in the table and 20
    // in memory read alike. The numbers all have three digits, so sorting as text gives the same
    // order as the query.
    const auto daLista = [lista] {
        QStringList l;
        for (const TlstLotes::TLote *v : *lista->Lista()) {
            l << QStringLiteral("%1:%2").arg(v->IdVenda.Value()).arg(v->VTotal.Value().toDouble());
        }
        l.sort();
        return l.join(QLatin1Char(' '));
    };
    const auto daTabela = [] {
        return Linhas(
            QStringLiteral("SELECT CONCAT(idVenda, ':', CAST(vTotal AS DOUBLE)) FROM vendas WHERE tipo = 'LOT' AND "
                           "status = 'A' ORDER BY idVenda"));
    };
    ASSERT_EQ(daTabela(), daLista());
    auto *grade = lista->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    for (int linha = 0; linha < 4; ++linha) {
        SCOPED_TRACE(linha);
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        TfmdLotes *lote = EditarPrimeiro(lista);
        ASSERT_NE(nullptr, lote);
        // A sample added: the batch's total changes.
        AdicionarAmostra(lote, QStringLiteral("R%1").arg(linha), {502});
        // The list read again under the open batch: every object it held is freed.
        Ativar(lista);
        // Going to index 0 and back to 1 makes two real changes, each reading the list again;
        // setting the index it already has would change nothing. It ends on the open batches, the
        // filter daTabela uses.
        lista->cbStatus->setCurrentIndex(0);
        lista->cbStatus->setCurrentIndex(1);
        Ativar(lote);
        Clica(lote, "BtnOk");
        EXPECT_FALSE(Aberto<TfmdLotes>()) << presenter->lastText().toStdString();
        // The list must show the new total on the object it holds now, found again after the
        // reading; the one the record was opened from no longer exists.
        EXPECT_EQ(daTabela(), daLista());
    }
    // Each batch ends with the single exam 502 at 20, so no save reached another batch's row.
    EXPECT_EQ(QStringLiteral("20.000 20.000 20.000 20.000"),
              Linhas(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas WHERE tipo = 'LOT' ORDER BY idVenda")));
}

} // namespace Teste_uFmdLotes
