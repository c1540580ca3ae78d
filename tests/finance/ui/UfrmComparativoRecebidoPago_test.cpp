// The comparative of received and paid under offscreen against the private server: the three
// bar sets fed with the month table, hand entries of the cash book counted, an account's not.
#include "RelatorioFinanceiroTeste.h"
#include "finance/ui/UfrmComparativoRecebidoPago.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>

namespace Teste_UfrmComparativoRecebidoPago {

using namespace FinanceiroTeste;

namespace {

class ComparativoRecebidoPagoTelaTest : public RelatorioFixture
{
};

TEST_F(ComparativoRecebidoPagoTelaTest, TheChartShowsReceivedPaidAndBalance)
{
    Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                        "historico, codContasCaixa, dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, codTipoPg, "
                        "idCaixa) VALUES ('-', 0, 'C', 'P', 20, 1, 1, 'x', '1.01', NOW(), '2025-06-01', "
                        "'2025-06-03 10:00:00', 80, 80, '01', 1), ('-', 0, 'D', 'P', 21, 1, 1, 'y', '2.02', NOW(), "
                        "'2025-07-01', '2025-07-02 10:00:00', 30, 30, '01', 1)"));
    Exec(
        QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, codContasCaixa, "
                       "caixa, idCaixa, codTipoPg, leitura, docGerador) VALUES ('2025-06-03 10:00:00', NOW(), 'C', 80, "
                       "'conta', '1.01', 1, 1, '01', 0, '7'), ('2025-07-09 10:00:00', NOW(), 'C', 5, 'avulso', "
                       "'1.01', 1, 1, '01', 0, NULL)"));
    Con()->Commit();
    auto *t = AbrirRelatorio<TfrmComparativoRecebidoPago>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Comparativo entre Recebido e Pago"));
    t->dtpInicioGrafico->setDate(QDate(2025, 6, 1));
    t->dtpFimGrafico->setDate(QDate(2025, 7, 1));
    t->btnCalcularGrafico->click();
    ASSERT_EQ(t->cdsGrafico().size(), 2);
    QStringList l;
    for (QBarSet *s : qobject_cast<QBarSeries *>(t->DBChart1->chart()->series().value(0))->barSets()) {
        l << QStringLiteral("%1:%2,%3").arg(s->label()).arg(s->at(0)).arg(s->at(1));
    }
    EXPECT_EQ(
        l, (QStringList{QStringLiteral("RECEBIDO:80,5"), QStringLiteral("PAGO:0,30"), QStringLiteral("SALDO:80,-25")}));
}

} // namespace

} // namespace Teste_UfrmComparativoRecebidoPago
