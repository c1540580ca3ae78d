// The cash book under offscreen against the private server: the operator's register list with
// its "Geral" item, the four balance boxes of each choice (an end date typed without a time
// keeps its day), the search, the movement print read back from its PDF (an empty one too),
// the record screen's save checks in order with the date question, the last reading of the
// account, and the refusals of a closed register and of a missing operator.
#include "CadastrosCaixaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "finance/ui/UfchLivroCaixa.h"
#include "finance/ui/UfrmBaixa.h"
#include "finance/ui/UfrmTransferencia.h"
#include "finance/ui/UlstLivroCaixa.h"

#include <QRadioButton>
#include <QTableView>

namespace Teste_UlstLivroCaixa {

using namespace FinanceiroTeste;

namespace {

class LivroCaixaTelaTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        if (dm->zqLivroCaixa->Active()) {
            dm->zqLivroCaixa->Close();
        }
        const QDate hoje = QDate::currentDate();
        const QDate primeiro(hoje.year(), hoje.month(), 1);
        const auto dia = [](const QDate &d, const char *hora) {
            return QStringLiteral("'%1 %2'").arg(d.toString(Qt::ISODate), QLatin1String(hora));
        };
        Exec(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (1, 2)"));
        // Before the month, in it (one on the last afternoon), and readings of an account after it.
        Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                            "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES "
                            "(%1, NOW(), 'C', 500, 'ANTERIOR', '1.01', 1, 1, '01', 0), "
                            "(%2, NOW(), 'C', 300, 'VENDA', '1.01', 1, 1, '01', 0), "
                            "(%3, NOW(), 'D', 40, 'DEVOLUCAO', '2.01', 1, 2, '02', 0), "
                            "(%4, NOW(), 'C', 70, 'VENDA TARDE', '1.01', 1, 2, '01', 0), "
                            "(%5, NOW(), 'D', 10, 'LUZ', '2.02', 1, 1, '01', 120.5), "
                            "(%6, NOW(), 'D', 10, 'LUZ', '2.02', 1, 1, '01', 130.25)")
                 .arg(dia(primeiro.addDays(-1), "10:00:00"), dia(primeiro, "10:00:00"), dia(primeiro, "11:00:00"),
                      dia(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), "15:00:00"),
                      dia(primeiro.addMonths(1).addDays(3), "08:00:00"),
                      dia(primeiro.addMonths(1).addDays(4), "08:00:00")));
        Con()->Commit();
        TlstLivroCaixa::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
    }
    void TearDown() override
    {
        TlstLivroCaixa::ExecutarBusca = nullptr;
        TlstLivroCaixa::ExecutarDialogo = nullptr;
        CadastrosFixture::TearDown();
    }
    static QString Saldos(TlstLivroCaixa *l)
    {
        return QStringList{l->edtSaldoAnterior->text(), l->edtCredDia->text(), l->edtDebDia->text(),
                           l->edtSaldoAcumulado->text()}
            .join(QLatin1Char('|'));
    }
    static int IndiceDe(const TComboBoxEx2 *c, const QString &inicio)
    {
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemText(i).startsWith(inicio)) {
                return i;
            }
        }
        return -1;
    }
    static void Escolher(TComboBoxEx2 *c, const char *inicio)
    {
        const int i = IndiceDe(c, QString::fromUtf8(inicio));
        ASSERT_GE(i, 0) << inicio;
        c->setCurrentIndex(i);
    }
    TfchLivroCaixa *Nova(TlstLivroCaixa *l)
    {
        l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
        Processar();
        return Tela<TfchLivroCaixa>();
    }
};

TEST_F(LivroCaixaTelaTest, TheBalancesOfEachChoiceTheSearchAndThePrint)
{
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Livro Caixa"));
    EXPECT_EQ(l->cbCaixa->Items(), (QStringList{QStringLiteral("[1, 2] Geral"), QStringLiteral("[2]  CAIXA DOIS"),
                                                QStringLiteral("[1]  CAIXA BALCAO")}));
    EXPECT_EQ(l->cbFormaPgto->itemText(0), QStringLiteral(" - Todas"));
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(l->dpInicio->dateTime(), QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
    EXPECT_EQ(l->dpFim->dateTime().date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    EXPECT_EQ(l->dpFim->dateTime().time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("23:59:59"));
    EXPECT_EQ(Saldos(l), QStringLiteral("500,00|370,00|40,00|830,00"));
    EXPECT_EQ(dm->zqLivroCaixa->RecordCount(), 3);
    // Credits green, debits red.
    QStringList cores;
    for (int i = 0; i < dm->zqLivroCaixa->RecordCount(); ++i) {
        cores << l->CorDaLinha(i).name();
    }
    EXPECT_EQ(cores, (QStringList{QColor(Qt::darkGreen).name(), QColor(Qt::red).name(), QColor(Qt::darkGreen).name()}));
    EXPECT_FALSE(l->CorDaLinha(3).isValid());

    Escolher(l->cbCaixa, "[1]");
    EXPECT_EQ(Saldos(l), QStringLiteral("500,00|300,00|0,00|800,00"));
    Escolher(l->cbCaixa, "[1, 2]");
    Escolher(l->cbFormaPgto, "[02]");
    EXPECT_EQ(Saldos(l), QStringLiteral("0,00|0,00|40,00|-40,00"));
    l->cbFormaPgto->setCurrentIndex(0);

    // The end typed as a bare date changes nothing until Filtrar, and then keeps its day.
    l->dpFim->setDateTime(QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(0, 0)));
    EXPECT_EQ(Saldos(l), QStringLiteral("500,00|370,00|40,00|830,00"));
    l->btnFiltrar->click();
    EXPECT_EQ(Saldos(l), QStringLiteral("500,00|370,00|40,00|830,00"));
    EXPECT_EQ(dm->zqLivroCaixa->RecordCount(), 3);
    // The edit shows the end the totals were summed to: the whole of that day.
    EXPECT_EQ(l->dpFim->dateTime(), QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)));

    textoBusca = QStringLiteral("TARDE");
    l->findChild<QPushButton *>(QStringLiteral("BtnLocalizar"))->click();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Busca")});
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("historico"))->AsString(), QStringLiteral("VENDA TARDE"));

    l->findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
    ASSERT_FALSE(texto.isEmpty()) << Mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Movimentação do Caixa")));
    EXPECT_NE(Linha(QStringLiteral("CAIXA: [1, 2] Geral Forma: - Todas")), QString()) << texto.toStdString();
    EXPECT_NE(Linha(QStringLiteral("VENDA TARDE")).indexOf(QStringLiteral("R$70,00")), -1) << texto.toStdString();
    EXPECT_NE(Linha(QStringLiteral("DEVOLUCAO")).indexOf(QStringLiteral("R$40,00")), -1);
    EXPECT_EQ(Linha(QStringLiteral("ANTERIOR")), QString());
    EXPECT_NE(Linha(QStringLiteral("Créditos:")).indexOf(QStringLiteral("370,00")), -1) << texto.toStdString();
    EXPECT_NE(Linha(QStringLiteral("Saldo Anterior:")).indexOf(QStringLiteral("500,00")), -1);
    EXPECT_NE(Linha(QStringLiteral("Saldo Atual:")).indexOf(QStringLiteral("830,00")), -1);
    EXPECT_NE(texto.indexOf(QStringLiteral("Movimento do Caixa no Dia: '%1 00:00:00' AND '%2 23:59:59'")
                                .arg(QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate),
                                     QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(Qt::ISODate))),
              -1)
        << texto.toStdString();

    // A choice without entries still previews, with the boxes' totals.
    Escolher(l->cbCaixa, "[1]");
    Escolher(l->cbFormaPgto, "[02]");
    l->findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
    ASSERT_FALSE(texto.isEmpty()) << Mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(Linha(QStringLiteral("CAIXA: [1] CAIXA BALCAO Forma: [02] CHEQUE")), QString()) << texto.toStdString();
    EXPECT_NE(Linha(QStringLiteral("Saldo Atual:")).indexOf(QStringLiteral("0,00")), -1) << texto.toStdString();
    EXPECT_EQ(Linha(QStringLiteral("VENDA")), QString());
}

TEST_F(LivroCaixaTelaTest, TheRecordScreensChecksInOrderTheDateQuestionAndTheLastReading)
{
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    const int antes = Contar(QStringLiteral("livro_caixa"));
    TfchLivroCaixa *f = Nova(l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Detalhamento"));
    EXPECT_EQ(f->DBRadioGroup1->ItemIndex(), -1);
    // The register list without its "Geral" item, the first register chosen.
    EXPECT_EQ(f->cbCaixa->Items(),
              (QStringList{QStringLiteral("[2]  CAIXA DOIS"), QStringLiteral("[1]  CAIXA BALCAO")}));
    EXPECT_EQ(f->cbCaixa->currentIndex(), 0);
    EXPECT_EQ(f->cbTipoPg->currentIndex(), 0);

    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um tipo de pagamento."));
    EXPECT_EQ(f->focusWidget(), f->cbTipoPg);
    f->DBRadioGroup1->Button(1)->click(); // Débito
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("tipo"))->AsString(), QStringLiteral("D"));
    // Only the debit accounts are offered now.
    for (const QString &item : f->cbContaCaixa->Items()) {
        EXPECT_TRUE(item.startsWith(QStringLiteral("[2."))) << item.toStdString();
    }
    f->cbContaCaixa->setCurrentIndex(-1);
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma conta do caixa."));
    EXPECT_EQ(f->focusWidget(), f->cbContaCaixa);

    // The account with readings 120,500 and 130,250 fills the empty reading with the larger.
    Escolher(f->cbContaCaixa, "[2.02]");
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("leitura"))->AsString().toDouble(), 130.25);
    dm->zqLivroCaixa->FieldByName(QStringLiteral("leitura"))->SetValue(QStringLiteral("5"));
    Escolher(f->cbContaCaixa, "[2.01]");
    Escolher(f->cbContaCaixa, "[2.02]");
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("leitura"))->AsString().toDouble(), 5.0);

    f->cbCaixa->setCurrentIndex(-1);
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um caixa."));
    EXPECT_EQ(f->focusWidget(), f->cbCaixa);

    // Register 2 is closed while register control is on.
    Escolher(f->cbCaixa, "[2]");
    presenter->shown.clear();
    f->BtnOkClick();
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("CAIXA DOIS"))) << presenter->lastText().toStdString();

    // A negative amount is refused before anything else is asked.
    Escolher(f->cbCaixa, "[1]");
    dm->zqLivroCaixa->FieldByName(QStringLiteral("valor"))->SetValue(QStringLiteral("-5"));
    presenter->shown.clear();
    f->BtnOkClick();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("O valor não pode ser negativo.")});
    EXPECT_EQ(f->focusWidget(), f->valor);
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), antes);
    // The amount below is set on the row, not typed: the edit must not write its two-decimal text back.
    f->cbTipoPg->setFocus();

    // Dated yesterday: No leaves nothing, Yes saves (and no further row is asked for).
    dm->zqLivroCaixa->FieldByName(QStringLiteral("valor"))->SetValue(QStringLiteral("12.345"));
    dm->zqLivroCaixa->FieldByName(QStringLiteral("historico"))->SetValue(QStringLiteral("CONTA DE LUZ"));
    dm->zqLivroCaixa->FieldByName(QStringLiteral("dtLancamento"))
        ->SetAsDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(9, 0)));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    f->BtnOkClick();
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("A data de lançamento da conta (")));
    EXPECT_TRUE(presenter->lastText().endsWith(QStringLiteral("Deseja continuar?")));
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), antes);
    EXPECT_EQ(Tela<TfchLivroCaixa>(), f);

    presenter->answers = {MsgResult::Yes, MsgResult::No};
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), antes + 1) << Mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', tipo, valor, historico, codContasCaixa, caixa, idCaixa, "
                                 "codTipoPg, leitura, DATE(dtCadastro) = CURDATE()) FROM livro_caixa WHERE "
                                 "historico = 'CONTA DE LUZ'")),
              QStringLiteral("D|12.34|CONTA DE LUZ|2.02|1|1|01|5.000|1"));
    // The record gone, the list is the active child window again and reads its balances.
    ASSERT_NE(nullptr, area->activeSubWindow());
    EXPECT_EQ(area->activeSubWindow()->widget(), l);
    EXPECT_FALSE(l->bCalcular);
    EXPECT_EQ(l->edtSaldoAcumulado->text(), QStringLiteral("817,66"));
}

TEST_F(LivroCaixaTelaTest, TheWriteOffByNumberAndTheTransferReadTheListAgain)
{
    const qint64 conta = Conta(QStringLiteral("C"), Cliente, QStringLiteral("25.00"), QDate::currentDate(),
                               QStringLiteral("VENDA A PRAZO"));
    QStringList dialogos;
    int resposta = QDialog::Rejected;
    TlstLivroCaixa::ExecutarDialogo = [&](QDialog &d) {
        dialogos << QString::fromLatin1(d.metaObject()->className());
        if (auto *b = qobject_cast<TfrmBaixa *>(&d)) {
            dialogos << b->edtNome->text();
        }
        // What another workstation posts meanwhile shows once the dialog is closed.
        NaOutra(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, tipo, valor, historico, idCaixa, codTipoPg) "
                               "VALUES (NOW(), 'C', 5, 'OUTRA ESTACAO', 1, '01')"));
        return resposta;
    };
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->edtCredDia->text(), QStringLiteral("370,00"));

    // Refused: the number stays and nothing is read again.
    Digita(l, "edtBaixa", QString::number(conta));
    QTest::keyClick(l->edtBaixa, Qt::Key_Return);
    EXPECT_EQ(dialogos, (QStringList{QStringLiteral("TfrmBaixa"), QStringLiteral("JOÃO DA SILVA")}));
    EXPECT_EQ(l->edtBaixa->text(), QString::number(conta));
    EXPECT_EQ(l->edtCredDia->text(), QStringLiteral("370,00"));

    resposta = QDialog::Accepted;
    QTest::keyClick(l->edtBaixa, Qt::Key_Return);
    EXPECT_EQ(l->edtBaixa->text(), QString());
    EXPECT_EQ(l->edtCredDia->text(), QStringLiteral("380,00"));

    dialogos.clear();
    resposta = QDialog::Rejected;
    l->btnTransferencia->click();
    EXPECT_EQ(dialogos, QStringList{QStringLiteral("TfrmTransferencia")});
    EXPECT_EQ(l->edtCredDia->text(), QStringLiteral("385,00"));
}

TEST_F(LivroCaixaTelaTest, DeleteIsRefusedOnAClosedRegisterAndEveryActionNeedsAnOperator)
{
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = dm->zqLivroCaixa;
    int linha = -1;
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (q->RowValue(i, q->FieldByName(QStringLiteral("historico"))).toString() == QLatin1String("DEVOLUCAO")) {
            linha = i;
        }
    }
    ASSERT_GE(linha, 0);
    l->findChild<QTableView *>(QStringLiteral("cxGrid1"))
        ->setCurrentIndex(l->findChild<QTableView *>(QStringLiteral("cxGrid1"))->model()->index(linha, 0));
    const int antes = Contar(QStringLiteral("livro_caixa"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    l->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    ASSERT_EQ(presenter->shown.size(), 1) << Mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("CAIXA DOIS"))) << presenter->lastText().toStdString();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), antes);

    // Register 1 is open: the entry goes and the balances follow.
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (q->RowValue(i, q->FieldByName(QStringLiteral("historico"))).toString() == QLatin1String("VENDA")) {
            linha = i;
        }
    }
    l->findChild<QTableView *>(QStringLiteral("cxGrid1"))
        ->setCurrentIndex(l->findChild<QTableView *>(QStringLiteral("cxGrid1"))->model()->index(linha, 0));
    presenter->answers = {MsgResult::Yes};
    l->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), antes - 1) << Mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa WHERE historico = 'VENDA'")), 0);
    EXPECT_EQ(l->edtCredDia->text(), QStringLiteral("70,00"));

    IdOperadorLogado.clear();
    for (const char *botao : {"BtnAdd", "BtnEdit", "BtnDelete"}) {
        presenter->shown.clear();
        l->findChild<QPushButton *>(QLatin1String(botao))->click();
        EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Não Existe nenhum Operador Cadastrado!")}) << botao;
    }
    EXPECT_EQ(Tela<TfchLivroCaixa>(), nullptr);
}

} // namespace

} // namespace Teste_UlstLivroCaixa
