// The cash book's record screen opened on a stored entry: its "Dt. Cadastro" shows the stored
// moment in the Brazilian form and leaving the edit keeps it as stored.
#include "CadastrosCaixaTeste.h"
#include "core/ui/DBEditEx.h"
#include "finance/ui/UfchLivroCaixa.h"
#include "finance/ui/UlstLivroCaixa.h"

#include <QPushButton>

namespace Teste_FichaLivroCaixaDatas {

using namespace FinanceiroTeste;

namespace {

class FichaLivroCaixaDatasTest : public CadastrosFixture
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
        Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                            "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES "
                            "('%1 10:00:00', '2026-12-19 15:04:05', 'C', 300, 'VENDA', '1.01', 1, 1, '01', 0)")
                 .arg(QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate)));
        Con()->Commit();
    }
};

} // namespace

TEST_F(FichaLivroCaixaDatasTest, TheStoredRegistrationMomentShowsAsDayMonthYear)
{
    auto *l = AbrirRelatorio<TlstLivroCaixa>();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(dm->zqLivroCaixa->RecordCount(), 1);
    l->findChild<QPushButton *>(QStringLiteral("BtnEdit"))->click();
    Processar();
    auto *f = Tela<TfchLivroCaixa>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->dtCadastro->text(), QStringLiteral("19/12/2026 15:04:05"));
    f->dtCadastro->setFocus();
    f->historico->setFocus();
    Processar();
    EXPECT_EQ(dm->zqLivroCaixa->FieldByName(QStringLiteral("dtCadastro"))->AsDateTime(),
              QDateTime(QDate(2026, 12, 19), QTime(15, 4, 5)));
}

} // namespace Teste_FichaLivroCaixaDatas
