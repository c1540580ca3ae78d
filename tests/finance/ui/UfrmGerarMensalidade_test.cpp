// The monthly charge window under offscreen: the missing choices, and a run that commits one
// receivable per person with a contract and a due day and says so.
#include "JobsTelaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "finance/ContasContrato.h"
#include "finance/ui/UfrmGerarMensalidade.h"

#include <QPushButton>

namespace Teste_UfrmGerarMensalidade {

using namespace JobsTeste;

namespace {

class UfrmGerarMensalidadeTest : public TelaFixture
{
};

TEST_F(UfrmGerarMensalidadeTest, GeraEConfirma)
{
    Pessoa(201, "A", "150", QString(), 31);
    Pessoa(202, "A", "150", QString(), 0);
    dm->ZConnection->Commit();
    TfrmGeracaoMensalidade f(janela.get());
    f.show();
    Processar();
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um Plano de Contas do Caixa!"), presenter->lastText());
    ASSERT_TRUE(Escolher(f.cbPlanoContas, QStringLiteral("1.01")));
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um Tipo de Pagamento!"), presenter->lastText());
    ASSERT_TRUE(Escolher(f.cbTipoPG, QStringLiteral("BO")));
    const QString competencia = f.cbCompetencia->currentText();
    presenter->shown.clear();
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Mensalidades geradas com Sucesso."}, Mensagens());
    EXPECT_EQ(QStringLiteral("Geração de Mensalidade"), presenter->shown.last().caption);
    const QDate vencimento = TGeracaoMensalidade::Vencimento(competencia, 31);
    EXPECT_EQ((QStringList{"201|150.00|" + vencimento.toString(Qt::ISODate) + "|" + MarcadorCompetencia(competencia)}),
              GravadoLinhas(QStringLiteral("SELECT idPessoa, valor, dtVencimento, historico FROM contas")));
}

} // namespace

} // namespace Teste_UfrmGerarMensalidade
