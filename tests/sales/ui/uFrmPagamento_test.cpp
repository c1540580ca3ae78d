// The amount-paid dialog under offscreen: Pagar untouched, an amount below the entry refused with
// the change in red, a larger one with the change in blue, and the entry it shows.
#include "ScriptedPresenter.h"
#include "core/UMensagens.h"
#include "sales/RegrasPedidos.h"
#include "sales/ui/uFrmPagamento.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_uFrmPagamento {

namespace {

struct uFrmPagamentoTest_Resultado
{
    int resultado = -1;
    QString troco;
    QColor cor;
    QStringList mensagens;
};

// Shows the dialog modally for the entry, types `digitado` (when given) into "Valor Pago", presses
// Enter, then Esc when the dialog is still open.
uFrmPagamentoTest_Resultado uFrmPagamentoTest_Pagar(Currency entrada, const char *digitado)
{
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    TfrmPagamento dlg;
    dlg.fEntrada = entrada;
    uFrmPagamentoTest_Resultado r;
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.edtEntrada->text(), entrada.toFixed(2, QLatin1Char(',')));
        EXPECT_EQ(dlg.edtTroco->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(dlg.edtEntrada->isReadOnly());
        if (digitado) {
            dlg.edtValorPago->setFocus();
            dlg.edtValorPago->selectAll();
            QTest::keyClicks(dlg.edtValorPago, QString::fromLatin1(digitado));
        }
        r.troco = dlg.edtTroco->text();
        r.cor = dlg.edtTroco->palette().color(QPalette::Text);
        QTest::keyClick(&dlg, Qt::Key_Return);
        if (dlg.isVisible()) {
            QTest::keyClick(&dlg, Qt::Key_Escape);
        }
    });
    r.resultado = dlg.exec();
    for (const ShownMessage &m : presenter.shown) {
        r.mensagens << m.caption + QStringLiteral(": ") + m.text;
    }
    return r;
}

TEST(uFrmPagamentoTest, PaysFromTheEntryOnAndRefusesLess)
{
    const QColor normal = QLineEdit().palette().color(QPalette::Text);
    struct Case
    {
        const char *entrada;
        const char *digitado;
        int resultado;
        const char *troco;
        QColor cor;
        bool recusado;
    };
    const Case cases[] = {
        {"50", nullptr, QDialog::Accepted, "0,00", normal, false},
        {"50", "49,99", QDialog::Rejected, "-0,01", QColor(Qt::red), true},
        {"50", "100", QDialog::Accepted, "50,00", QColor(Qt::blue), false},
        {"50", "50", QDialog::Accepted, "0,00", normal, false},
        {"50.01", "5a0-", QDialog::Rejected, "-0,01", QColor(Qt::red), true}, // the letter and sign are dropped
    };
    for (const Case &c : cases) {
        const uFrmPagamentoTest_Resultado r =
            uFrmPagamentoTest_Pagar(Currency::fromSql(QLatin1String(c.entrada)), c.digitado);
        const char *nome = c.digitado ? c.digitado : "(untouched)";
        EXPECT_EQ(r.resultado, c.resultado) << nome;
        EXPECT_EQ(r.troco, QString::fromLatin1(c.troco)) << nome;
        EXPECT_EQ(r.cor, c.cor) << nome;
        EXPECT_EQ(r.mensagens, c.recusado
                                   ? QStringList{QStringLiteral("Pagamento: O valor pago esta inferior a entrada")}
                                   : QStringList())
            << nome;
    }
}

TEST(uFrmPagamentoTest, TheEntryIsFreightPlusDownPaymentToTwoDecimals)
{
    const Currency entrada = RegrasPedidos::EntradaAPagar(Currency(10), Currency::fromSql(QStringLiteral("25.554")));
    const uFrmPagamentoTest_Resultado r = uFrmPagamentoTest_Pagar(entrada, nullptr);
    EXPECT_EQ(entrada.toFixed(2, QLatin1Char(',')), QStringLiteral("35,55"));
    EXPECT_EQ(r.resultado, QDialog::Accepted);
}

} // namespace

} // namespace Teste_uFrmPagamento
