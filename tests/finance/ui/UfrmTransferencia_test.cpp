// The transfer dialog under offscreen against the private server: the lists without the "Geral"
// item and the transfer accounts by kind; the checks in their order with their messages and
// focus; 50,00 from CAIXA 1 to BANCO as a debit and a credit that name each other; an amount of
// four decimals rounded once, the same in both rows; a closed destination under register control
// and a No to the question writing nothing; a failing second row leaving nothing after a later
// commit.
#include "CadastrosCaixaTeste.h"
#include "core/CodedItems.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "finance/ui/UfrmTransferencia.h"

namespace Teste_UfrmTransferencia {

using namespace FinanceiroTeste;

namespace {

class TransferenciaTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("UPDATE caixas SET descricao = 'CAIXA 1' WHERE idCaixa = 1"));
        Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (3, 'B', 'BANCO') "
                            "ON DUPLICATE KEY UPDATE tipo = 'B', descricao = 'BANCO'"));
        Exec(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (1, 2), (1, 3)"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, "
                            "tpTransferencia) VALUES ('1.09', 'TRANSF ENTRADA', 'L', 'C', 1)"));
        // BANCO is open as well; CAIXA DOIS is closed.
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (getId('entrada_operadores'), 3, 1, NOW())"));
        Con()->Commit();
        dlg = std::make_unique<TfrmTransferencia>(janela.get());
        dlg->show();
        for (TComboBoxEx2 *c : {dlg->cbCaixaOrigem, dlg->cbContaCaixaOrigem, dlg->cbCaixaDestino,
                                dlg->cbContaCaixaDestino, dlg->cbTipoPg}) {
            c->SetAutoDrop(false);
        }
    }
    void TearDown() override
    {
        dlg.reset();
        NaOutra(QStringLiteral("DROP TRIGGER IF EXISTS livro_caixa_teste_falha"));
        CadastrosFixture::TearDown();
    }
    static QStringList Codigos(const TComboBoxEx2 *c)
    {
        QStringList l;
        for (const QString &i : c->Items()) {
            l << BracketCode(i).trimmed();
        }
        return l;
    }
    static void Escolher(TComboBoxEx2 *c, const QString &codigo)
    {
        c->setCurrentIndex(Codigos(c).indexOf(codigo));
        ASSERT_GE(c->currentIndex(), 0) << codigo.toStdString();
    }
    void Preencher(const char *origem, const char *destino, const QString &valor)
    {
        Escolher(dlg->cbCaixaOrigem, QLatin1String(origem));
        Escolher(dlg->cbContaCaixaOrigem, QStringLiteral("2.09"));
        Escolher(dlg->cbCaixaDestino, QLatin1String(destino));
        Escolher(dlg->cbContaCaixaDestino, QStringLiteral("1.09"));
        Escolher(dlg->cbTipoPg, QStringLiteral("01"));
        dlg->edtValor->setText(valor);
    }
    static QStringList Livro()
    {
        return Linhas(QStringLiteral("SELECT tipo, valor, caixa, idCaixa, codContasCaixa, codTipoPg, historico, "
                                     "docGerador, leitura, dtLancamento = dtCadastro FROM livro_caixa "
                                     "ORDER BY idLivroCaixa"));
    }

    std::unique_ptr<TfrmTransferencia> dlg;
};

TEST_F(TransferenciaTest, ListsHoldTheOperatorsRegistersWithoutGeneralAndTheTransferAccountsByKind)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Transferência"));
    for (const TComboBoxEx2 *c : {dlg->cbCaixaOrigem, dlg->cbCaixaDestino}) {
        EXPECT_EQ(Codigos(c), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
        EXPECT_FALSE(c->Items().join(QLatin1Char('|')).contains(QLatin1String("Geral")));
        EXPECT_EQ(c->currentIndex(), -1);
    }
    EXPECT_EQ(Codigos(dlg->cbContaCaixaOrigem), QStringList{QStringLiteral("2.09")});
    EXPECT_EQ(Codigos(dlg->cbContaCaixaDestino), QStringList{QStringLiteral("1.09")});
    EXPECT_EQ(Codigos(dlg->cbTipoPg), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(dlg->cbTipoPg->currentIndex(), -1);
}

TEST_F(TransferenciaTest, ChecksRunInOrderWithTheirMessagesAndFocus)
{
    struct Passo
    {
        std::function<void()> escolha;
        const char *mensagem;
        QWidget *foco;
    };
    const Passo passos[] = {
        {[] {}, "Selecione um caixa de Origem", dlg->cbCaixaOrigem},
        {[this] { Escolher(dlg->cbCaixaOrigem, QStringLiteral("1")); }, "Selecione uma conta do caixa de Origem.",
         dlg->cbContaCaixaOrigem},
        {[this] { Escolher(dlg->cbContaCaixaOrigem, QStringLiteral("2.09")); }, "Selecione um caixa de Destino.",
         dlg->cbCaixaDestino},
        {[this] { Escolher(dlg->cbCaixaDestino, QStringLiteral("1")); }, "Selecione uma conta do caixa de Destino.",
         dlg->cbContaCaixaDestino},
        {[this] { Escolher(dlg->cbContaCaixaDestino, QStringLiteral("1.09")); }, "Selecione um tipo de pagamento.",
         dlg->cbTipoPg},
        {[this] { Escolher(dlg->cbTipoPg, QStringLiteral("01")); }, "O caixa de Origem e Destino devem ser diferentes.",
         dlg->cbCaixaDestino},
        {[this] { Escolher(dlg->cbCaixaDestino, QStringLiteral("3")); }, "O valor transferido deve ser maior que zero.",
         dlg->cbCaixaOrigem},
        {[this] { dlg->edtValor->setText(QStringLiteral("-5")); }, "O valor transferido deve ser maior que zero.",
         dlg->cbCaixaOrigem},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.mensagem);
        p.escolha();
        presenter->shown.clear();
        dlg->BtnOkClick();
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(p.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Transferência"));
        EXPECT_EQ(presenter->shown.last().flags & 0xF0, int(MsgFlags::Information));
        EXPECT_EQ(dlg->focusWidget(), p.foco);
        EXPECT_TRUE(dlg->isVisible());
    }
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
}

TEST_F(TransferenciaTest, FiftyFromCaixa1ToBancoWritesADebitAndACreditThatNameEachOther)
{
    Preencher("1", "3", QStringLiteral("50,00"));
    presenter->answers = {MsgResult::Yes};
    dlg->BtnOkClick();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.first().text,
              QStringLiteral("Esta opção irá transferir R$ 50,00\r\nORIGEM:  CAIXA 1\r\nDESTINO: BANCO\r\n\r\n"
                             "deseja continuar?"));
    EXPECT_EQ(presenter->shown.size(), 1) << presenter->lastText().toStdString();
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    EXPECT_EQ(Livro(), (QStringList{QStringLiteral("D|50.00|1|1|2.09|01|Sangria para BANCO|-|0.000|1"),
                                    QStringLiteral("C|50.00|1|3|1.09|01|Suprimento vindo de CAIXA 1|-|0.000|1")}));
}

TEST_F(TransferenciaTest, AnAmountOfFourDecimalsIsRoundedOnceTheSameInBothRows)
{
    // ABNT: a dropped 50 after an even digit leaves it, where rounding half up would give 12,35.
    Preencher("1", "3", QStringLiteral("12,3450"));
    presenter->answers = {MsgResult::Yes};
    dlg->BtnOkClick();
    EXPECT_TRUE(presenter->shown.first().text.contains(QLatin1String("R$ 12,34"))) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor FROM livro_caixa ORDER BY idLivroCaixa")),
              (QStringList{QStringLiteral("12.34"), QStringLiteral("12.34")}));
}

TEST_F(TransferenciaTest, AClosedDestinationUnderRegisterControlOrANoWritesNothing)
{
    Preencher("1", "2", QStringLiteral("50,00"));
    dlg->BtnOkClick();
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("O Caixa \"2 - CAIXA DOIS\" está fechado, por favor execute a abertura do caixa."));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);

    Escolher(dlg->cbCaixaDestino, QStringLiteral("3"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    dlg->BtnOkClick();
    EXPECT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
}

TEST_F(TransferenciaTest, AFailingSecondRowLeavesNothingAfterALaterCommit)
{
    NaOutra(QStringLiteral("CREATE TRIGGER livro_caixa_teste_falha BEFORE INSERT ON livro_caixa FOR EACH ROW "
                           "BEGIN IF NEW.historico LIKE 'Suprimento vindo de%' THEN "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'; END IF; END"));
    Preencher("1", "3", QStringLiteral("50,00"));
    presenter->answers = {MsgResult::Yes};
    dlg->BtnOkClick();
    EXPECT_TRUE(presenter->lastText().contains(QLatin1String("falha forcada"))) << presenter->lastText().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), int(QDialog::Accepted));
    Con()->Commit();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    // What was chosen is still there for another try.
    EXPECT_EQ(BracketCode(dlg->cbCaixaDestino->currentText()).trimmed(), QStringLiteral("3"));
}

} // namespace

} // namespace Teste_UfrmTransferencia
