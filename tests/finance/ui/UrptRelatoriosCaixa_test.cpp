// The two cash reports under offscreen, opened from the table of screens' classes and read back
// from their PDFs with pdftotext: the chart's position simple and detailed, one account picked
// (the type then fixed on "Todos"), an empty result; the values by payment type with its filter
// line, a type without accounts, and the totals facing the legend.
#include "RelatorioFinanceiroTeste.h"
#include "RelatoriosCaixaTeste.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "core/UDataSet.h"
#include "finance/ui/UrptPlanoContasCaixa.h"
#include "finance/ui/UrptValorPorTipoPg.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptRelatoriosCaixa {

using namespace FinanceiroTeste;

namespace {

const QDateTime Inicio(QDate(2026, 3, 1), QTime(0, 0)), Fim(QDate(2026, 3, 31), QTime(23, 59, 59));

class RelatoriosCaixaTelaTest : public SementeRelatoriosCaixa<RelatorioFixture>
{
protected:
    void TearDown() override
    {
        TrptPlanoContasCaixa::ExecutarBusca = nullptr;
        SementeRelatoriosCaixa<RelatorioFixture>::TearDown();
    }
};

TEST_F(RelatoriosCaixaTelaTest, ChartPositionSimpleDetailedAndOneAccount)
{
    TrptPlanoContasCaixa *r = AbrirRelatorio<TrptPlanoContasCaixa>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(QStringLiteral("Relatório do Plano de Contas do Caixa"), r->windowTitle());
    // The current month from its first moment to its last.
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)), r->dpInicio->dateTime());
    EXPECT_EQ(QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)),
              r->dpFim->dateTime());
    r->dpInicio->setDateTime(Inicio);
    r->dpFim->setDateTime(Fim);
    Imprimir(r);
    EXPECT_TRUE(texto.contains(QStringLiteral("Relatório do Plano de contas do Caixa")));
    EXPECT_EQ(QStringLiteral("1 - RECEITAS 140,00"), LinhaInicio(QStringLiteral("1 - ")));
    EXPECT_EQ(QStringLiteral("10 - OUTRAS 5,00"), LinhaInicio(QStringLiteral("10 - ")));
    EXPECT_EQ(QStringLiteral("2.02 - ALUGUEL"), LinhaInicio(QStringLiteral("2.02 - ")));
    EXPECT_TRUE(Linha(QStringLiteral("BANCO")).isEmpty());
    EXPECT_TRUE(Linha(QStringLiteral("ESTORNO")).isEmpty());
    EXPECT_FALSE(Linha(QStringLiteral("Periodo de 01/03/2026 00:00:00 a 31/03/2026 23:59:59")).isEmpty());

    r->rgAgrupamento->SetItemIndex(1);
    Imprimir(r);
    EXPECT_EQ(QStringLiteral("02/03/2026 09:00:00 ESTORNO 7,00"), Linha(QStringLiteral("ESTORNO")));
    EXPECT_EQ(QStringLiteral("31/03/2026 23:59:59 BALCAO 40,00"), Linha(QStringLiteral("23:59:59 BALCAO")));

    // Picking an account fixes the type on "Todos".
    r->rgTipo->SetItemIndex(2);
    TrptPlanoContasCaixa::ExecutarBusca = [](TlstAuxiliar &b) {
        b.zrqAuxiliar->Open();
        EXPECT_EQ(QStringLiteral("Lista auxiliar do Plano de Contas"), b.windowTitle());
        QStringList codigos;
        for (b.zrqAuxiliar->First(); !b.zrqAuxiliar->Eof(); b.zrqAuxiliar->Next()) {
            codigos << b.zrqAuxiliar->FieldByName(QStringLiteral("codContasCaixa"))->AsString();
        }
        // Neither summaries nor bank accounts are offered.
        EXPECT_EQ(QStringList({"1.01.001", "10.01", "2.01", "2.02"}), codigos);
        b.zrqAuxiliar->First();
        return int(QDialog::Accepted);
    };
    r->BitBtn1->click();
    EXPECT_EQ(QStringLiteral("BALCAO"), r->edtContas->text());
    EXPECT_EQ(0, r->rgTipo->ItemIndex());
    EXPECT_FALSE(r->rgTipo->isEnabled());
    Imprimir(r);
    EXPECT_EQ(QStringLiteral("1.01.001 - BALCAO 40,00"), LinhaInicio(QStringLiteral("1.01.001")));
    EXPECT_TRUE(LinhaInicio(QStringLiteral("1 - ")).isEmpty());
    EXPECT_FALSE(Linha(QStringLiteral("Conta: 1.01.001 - BALCAO")).isEmpty());

    // Without entries in the range the account still prints, with no total.
    r->dpInicio->setDateTime(Inicio.addYears(-5));
    r->dpFim->setDateTime(Inicio.addYears(-5).addDays(1));
    r->rgAgrupamento->SetItemIndex(0);
    Imprimir(r);
    EXPECT_EQ(QStringLiteral("1.01.001 - BALCAO"), LinhaInicio(QStringLiteral("1.01.001")));

    // A bank account is never in the report: the warning and no preview.
    r->CodigoConta = QStringLiteral("9");
    Imprimir(r);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(QStringLiteral("Não existe dados para exibir."), presenter->lastText());
}

TEST_F(RelatoriosCaixaTelaTest, ValuesByPaymentType)
{
    TrptValorPorTipoPg *r = AbrirRelatorio<TrptValorPorTipoPg>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(QStringLiteral("Valor por forma de pagamento"), r->windowTitle());
    r->dpInicio->setDateTime(Inicio);
    r->dpFim->setDateTime(Fim);
    Imprimir(r);
    EXPECT_TRUE(texto.contains(QStringLiteral("Valores por forma de pagamento")));
    EXPECT_FALSE(Linha(QStringLiteral("Periodo de 01/03/2026 00:00:00 a 31/03/2026 23:59:59")).isEmpty());
    EXPECT_FALSE(Linha(QStringLiteral("Vendas à Prazo")).isEmpty());
    EXPECT_EQ(QStringLiteral("CARTAO 0,00 0,00 0,00 0,00 0,00"), LinhaInicio(QStringLiteral("CARTAO")));
    EXPECT_EQ(QStringLiteral("CHEQUE 15,00 0,00 70,00 0,00 50,00"), LinhaInicio(QStringLiteral("CHEQUE")));
    EXPECT_EQ(QStringLiteral("DINHEIRO 50,00 30,00 0,00 80,00 5,00"), LinhaInicio(QStringLiteral("DINHEIRO")));
    const struct
    {
        const char *legenda, *total;
    } casos[] = {
        {"Val. Vendido à Vista:", "R$ 65,00"},       {"Val. Vendido à Prazo-Entrada:", "R$ 30,00"},
        {"Val. Vendido à Prazo-Parcelas:", "R$ 70,00"}, {"Val. Vendido à Prazo:", "R$ 100,00"},
        {"Val. Vendido:", "R$ 194,00"},              {"Val. Recebido:", "R$ 80,00"},
        {"Val. Em Aberto:", "R$ 55,00"},
    };
    for (const auto &c : casos) {
        const QString l = LinhaInicio(QString::fromUtf8(c.legenda));
        EXPECT_TRUE(l.endsWith(QString::fromUtf8(c.total))) << c.legenda << " / " << l.toStdString();
    }
}

} // namespace

} // namespace Teste_UrptRelatoriosCaixa
