// The cash-book record screen when another workstation closes the register while the launch
// date's question waits: the save checks the register again inside its own write, writes
// nothing, says the register is closed and keeps the form open with what was typed.
#include "CadastrosCaixaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBRadioGroupEx.h"
#include "finance/ui/UfchLivroCaixa.h"
#include "finance/ui/UlstLivroCaixa.h"

#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <utility>

namespace Teste_UfchLivroCaixaTrava {

using namespace FinanceiroTeste;

namespace {

class UfchLivroCaixaTrava_Fixture : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        auto p = std::make_unique<PerguntaComAcao>();
        perguntas = p.get();
        presenter = p.get();
        SetMessagePresenter(std::move(p));
        if (dm->zqLivroCaixa->Active()) {
            dm->zqLivroCaixa->Close();
        }
    }
    static void Escolher(TComboBoxEx2 *c, const char *inicio)
    {
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemText(i).startsWith(QString::fromUtf8(inicio))) {
                c->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << inicio;
    }
    PerguntaComAcao *perguntas = nullptr;
};

TEST_F(UfchLivroCaixaTrava_Fixture, AnEntryIntoARegisterClosedDuringTheDateQuestionIsRefused)
{
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    TfchLivroCaixa *f = Tela<TfchLivroCaixa>();
    ASSERT_NE(nullptr, f);
    f->DBRadioGroup1->Button(1)->click(); // Débito
    Escolher(f->cbContaCaixa, "[2.02]");
    Escolher(f->cbCaixa, "[1]");
    dm->zqLivroCaixa->FieldByName(QStringLiteral("valor"))->SetValue(QStringLiteral("25"));
    dm->zqLivroCaixa->FieldByName(QStringLiteral("historico"))->SetValue(QStringLiteral("AGUA"));
    dm->zqLivroCaixa->FieldByName(QStringLiteral("dtLancamento"))
        ->SetAsDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(9, 0)));
    perguntas->AoPerguntar = [] {
        NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW() WHERE idCaixa = 1"));
    };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(Mensagens().value(1),
              QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa."))
        << Mensagens().join(QLatin1Char('\n')).toStdString();
    // The form stays with the row as typed.
    EXPECT_EQ(Tela<TfchLivroCaixa>(), f);
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("historico"))->AsString(), QStringLiteral("AGUA"));

    // Opened again, the same save goes through.
    NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NULL"));
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', tipo, valor, idCaixa) FROM livro_caixa")),
              QStringLiteral("D|25.00|1"))
        << Mensagens().join(QLatin1Char('\n')).toStdString();
}

// The list's delete: the register was open when "Apagar" was pressed and is closed by another
// workstation while the question waits; the delete checks it again with the register's row
// locked, in its own transaction, and deletes nothing.
TEST_F(UfchLivroCaixaTrava_Fixture, ADeleteFromARegisterClosedDuringTheQuestionIsRefused)
{
    const QDate hoje = QDate::currentDate();
    Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, codContasCaixa, "
                        "caixa, idCaixa, codTipoPg, leitura) VALUES ('%1 10:00:00', NOW(), 'D', 25, 'AGUA', '2.02', "
                        "1, 1, '01', 0)")
             .arg(QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate)));
    Con()->Commit();
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(dm->zqLivroCaixa->RecordCount(), 1);
    perguntas->AoPerguntar = [] {
        NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW() WHERE idCaixa = 1"));
    };
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    l->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    Processar();
    EXPECT_EQ(Mensagens().value(0), QStringLiteral("Deseja apagar o registro atual?"));
    EXPECT_EQ(Mensagens().value(1),
              QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa."))
        << Mensagens().join(QLatin1Char('\n')).toStdString();
    Con()->Commit();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 1);
    EXPECT_EQ(dm->zqLivroCaixa->RecordCount(), 1);

    // Opened again, the same delete goes through.
    NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NULL"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    l->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    Processar();
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0) << Mensagens().join(QLatin1Char('\n')).toStdString();
}

} // namespace

} // namespace Teste_UfchLivroCaixaTrava
