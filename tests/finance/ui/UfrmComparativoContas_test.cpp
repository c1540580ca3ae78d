// The comparative of receivables under offscreen against the private server: the month table and
// the chart's bars fed with its values, one cash account, and a legend marker switching a set.
#include "RelatorioFinanceiroTeste.h"
#include "finance/ui/UfrmComparativoContas.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>

namespace Teste_UfrmComparativoContas {

using namespace FinanceiroTeste;

namespace {

class ComparativoContasTelaTest : public RelatorioFixture
{
protected:
    static void Conta(const char *valor, const QDate &vencimento, const QDateTime &baixa, const char *conta = "1.01")
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                                 "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, "
                                 "dtBaixa, valor, valBaixa, codTipoPg, idCaixa) VALUES ('-', 0, 'C', ?, 20, 1, 1, "
                                 "'x', ?, NOW(), ?, ?, ?, ?, ?, '01', 1)"));
        q.addBindValue(baixa.isValid() ? QStringLiteral("P") : QStringLiteral("A"));
        q.addBindValue(QString::fromLatin1(conta));
        q.addBindValue(vencimento);
        q.addBindValue(vencimento);
        q.addBindValue(baixa.isValid() ? QVariant(baixa) : QVariant());
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(baixa.isValid() ? QString::fromLatin1(valor) : QStringLiteral("0"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Each bar set as "name:v1,v2,...".
    static QStringList Barras(QChartView *v)
    {
        QStringList l;
        const auto series = v->chart()->series();
        if (series.size() != 1) {
            return {QStringLiteral("series: %1").arg(series.size())};
        }
        for (QBarSet *s : qobject_cast<QBarSeries *>(series.first())->barSets()) {
            QStringList valores;
            for (int i = 0; i < s->count(); ++i) {
                valores << QString::number(s->at(i));
            }
            l << s->label() + QLatin1Char(':') + valores.join(QLatin1Char(','));
        }
        return l;
    }
};

TEST_F(ComparativoContasTelaTest, TheChartShowsTheMonthTable)
{
    Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) "
                        "VALUES ('1.02', 'SERVICOS', 'L', 'C', 0)"));
    Conta("100.00", QDate(2025, 3, 15), QDateTime(QDate(2025, 4, 2), QTime(9, 0)));
    Conta("40.00", QDate(2025, 3, 31), QDateTime(QDate(2025, 3, 31), QTime(18, 0)));
    Conta("7.50", QDate(2025, 4, 20), QDateTime(), "1.02");
    Con()->Commit();
    auto *t = AbrirRelatorio<TfrmComparativoContas>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->edtContas->text(), QStringLiteral("[0] Todos"));
    t->dtpInicioGrafico->setDate(QDate(2025, 3, 10));
    t->dtpFimGrafico->setDate(QDate(2025, 4, 10));
    t->btnCalcularGrafico->click();
    EXPECT_EQ(t->dtpInicioGrafico->date(), QDate(2025, 3, 1));
    EXPECT_EQ(t->dtpFimGrafico->date(), QDate(2025, 4, 30));
    ASSERT_EQ(t->cdsGrafico().size(), 2);
    EXPECT_EQ(Barras(t->DBChart1),
              (QStringList{QStringLiteral("RECEBIDO:40,100"), QStringLiteral("RECEBER:140,107.5")}));

    // The legend's radio boxes: a click shows that set alone.
    const QList<QLegendMarker *> marcadores = t->DBChart1->chart()->legend()->markers();
    ASSERT_EQ(marcadores.size(), 2);
    QLegendMarker *recebido = marcadores.value(0);
    QLegendMarker *receber = marcadores.value(1);
    EXPECT_EQ(recebido->label(), QStringLiteral("\u25C9 RECEBIDO"));
    EXPECT_EQ(receber->label(), QStringLiteral("\u25C9 RECEBER"));
    emit receber->clicked();
    EXPECT_EQ(Barras(t->DBChart1), (QStringList{QStringLiteral("RECEBIDO:0,0"), QStringLiteral("RECEBER:140,107.5")}));
    EXPECT_EQ(recebido->label(), QStringLiteral("\u25CB RECEBIDO"));
    EXPECT_EQ(receber->label(), QStringLiteral("\u25C9 RECEBER"));
    emit recebido->clicked();
    EXPECT_EQ(Barras(t->DBChart1), (QStringList{QStringLiteral("RECEBIDO:40,100"), QStringLiteral("RECEBER:0,0")}));
    EXPECT_EQ(recebido->label(), QStringLiteral("\u25C9 RECEBIDO"));
    EXPECT_EQ(receber->label(), QStringLiteral("\u25CB RECEBER"));

    t->edtContas->setText(QStringLiteral("[1.02] SERVICOS"));
    t->btnCalcularGrafico->click();
    EXPECT_EQ(Barras(t->DBChart1), (QStringList{QStringLiteral("RECEBIDO:0,0"), QStringLiteral("RECEBER:0,7.5")}));
}

} // namespace

} // namespace Teste_UfrmComparativoContas
