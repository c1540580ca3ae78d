// The accounts report under offscreen against the private server, read back from its PDF with
// pdftotext: late charges off and the early-payment discount on its day limit; a remainder with
// its parent in the same paid report counting nothing and in full when the parent is outside;
// accounts paid from credit left out; only overdue accounts regardless of the period; the
// competence filter and grouping; filter values holding quotes and percent signs.
#include "RelatorioFinanceiroTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "finance/ui/UrptContas.h"

#include <QCheckBox>

namespace Teste_UrptContas {

using namespace FinanceiroTeste;

namespace {

class RelatorioContasTest : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        SetCfgBool(*Con(), Cfg::contas_MultaJurosRelatorios, false, true);
    }
    void TearDown() override
    {
        TrptContas::ExecutarBusca = nullptr;
        RelatorioFixture::TearDown();
        TipoContaAtual = QStringLiteral("C");
        ContasBaixadasAtual = false;
    }
    TrptContas *Abrir(const QString &tipo, bool baixadas, const QDate &inicio, const QDate &fim)
    {
        TipoContaAtual = tipo;
        ContasBaixadasAtual = baixadas;
        TrptContas *r = AbrirRelatorio<TrptContas>();
        if (r) {
            r->dpInicio->SetDate(inicio);
            r->dpFim->SetDate(fim);
        }
        return r;
    }
    static void Pagar(qint64 id, const char *valBaixa, const QString &quando = QStringLiteral("NOW()"))
    {
        Exec(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = %2, dtBaixa = %3 WHERE idConta = %1")
                 .arg(id)
                 .arg(QLatin1String(valBaixa))
                 .arg(quando));
        Con()->Commit();
    }
};

TEST_F(RelatorioContasTest, LateChargesAndEarlyDiscount)
{
    const QDate hoje = QDate::currentDate();
    Conta("C", Cliente, "100.00", hoje.addDays(10), "DEZ DIAS");
    Conta("C", Cliente, "100.00", hoje.addDays(5), "CINCO DIAS");
    Conta("C", Cliente, "100.00", hoje.addDays(-10), "ATRASADA");
    Conta("D", Fornecedor, "77.00", hoje.addDays(10), "PAGAR");
    TrptContas *r = Abrir(QStringLiteral("C"), false, hoje.addDays(-30), hoje.addDays(30));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Contas a Receber"));

    struct Case
    {
        bool taxas;
        const char *dez, *cinco, *atrasada; // desconto, multa/juros, amount
    };
    const Case cases[] = {
        {false, "100,00 0,00 0,00 100,00", "100,00 0,00 0,00 100,00", "100,00 0,00 0,00 100,00"},
        // 0.1% a day beyond 5 days early; 2% fine and 0.33% a day late beyond 2 days of grace.
        {true, "100,00 1,00 0,00 99,00", "100,00 0,00 0,00 100,00", "100,00 0,00 5,30 105,30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.taxas);
        SetCfgBool(*Con(), Cfg::contas_MultaJurosRelatorios, c.taxas);
        SetCfgInt(*Con(), Cfg::contas_DiasAntecipado, 5);
        SetCfgDecimal(*Con(), Cfg::contas_desconto, Currency::fromSql(QStringLiteral("0.1")));
        SetCfgInt(*Con(), Cfg::contas_DiasAtrazo, 2);
        SetCfgDecimal(*Con(), Cfg::contas_multa, Currency::fromSql(QStringLiteral("2")));
        SetCfgDecimal(*Con(), Cfg::contas_juros, Currency::fromSql(QStringLiteral("0.33")));
        Con()->Commit();
        Imprimir(r);
        EXPECT_TRUE(Linha(QStringLiteral("DEZ DIAS")).endsWith(QString::fromLatin1(c.dez))) << Linha(QStringLiteral("DEZ DIAS")).toStdString();
        EXPECT_TRUE(Linha(QStringLiteral("CINCO DIAS")).endsWith(QString::fromLatin1(c.cinco)));
        EXPECT_TRUE(Linha(QStringLiteral("ATRASADA")).endsWith(QString::fromLatin1(c.atrasada)))
            << Linha(QStringLiteral("ATRASADA")).toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Val. a Receber")));
        EXPECT_EQ(LinhaInicio(QStringLiteral("Quantidade Geral:")), QStringLiteral("Quantidade Geral: 3"));
        EXPECT_FALSE(texto.contains(QStringLiteral("PAGAR")));
    }
}

TEST_F(RelatorioContasTest, RemaindersAndCredit)
{
    const QDate hoje = QDate::currentDate();
    const qint64 pai = Conta("C", Cliente, "100.00", hoje, "Venda 1");
    Pagar(pai, "60");
    const qint64 resto = Conta("C", Cliente, "40.00", hoje, QStringLiteral("RST:%1 Venda 1").arg(pai));
    Pagar(resto, "40");
    const qint64 fora = Conta("C", Cliente, "90.00", hoje.addMonths(-3), "Venda 2");
    Pagar(fora, "60", QStringLiteral("DATE_SUB(NOW(), INTERVAL 3 MONTH)"));
    const qint64 restoFora = Conta("C", Cliente, "30.00", hoje, QStringLiteral("RST:%1 Venda 2").arg(fora));
    Pagar(restoFora, "35");
    const qint64 credito = Conta("C", Cliente, "25.00", hoje, "[PgCred] Venda 3");
    Pagar(credito, "25");
    TrptContas *r = Abrir(QStringLiteral("C"), true, hoje.addDays(-1), hoje.addDays(1));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Contas Recebidas"));
    EXPECT_FALSE(r->cbMostrarVencidas->isVisibleTo(r));
    Imprimir(r);
    EXPECT_TRUE(Linha(QStringLiteral("RST:%1").arg(pai)).contains(QStringLiteral(" 0,00 "))) << Linha(QStringLiteral("RST:%1").arg(pai)).toStdString();
    EXPECT_TRUE(Linha(QStringLiteral("RST:%1").arg(fora)).contains(QStringLiteral(" 30,00 ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("[PgCred]")));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total Geral Valor:")), QStringLiteral("Total Geral Valor: 130,00"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total Geral Recebido:")), QStringLiteral("Total Geral Recebido: 135,00"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Quantidade Geral:")), QStringLiteral("Quantidade Geral: 3"));
}

TEST_F(RelatorioContasTest, OnlyOverdueIgnoresThePeriod)
{
    const QDate hoje = QDate::currentDate();
    Conta("C", Cliente, "10.00", hoje.addDays(-40), "QUARENTA ATRAS");
    Conta("C", Cliente, "20.00", hoje.addDays(3), "DAQUI TRES");
    TrptContas *r = Abrir(QStringLiteral("C"), false, hoje, hoje.addDays(10));
    ASSERT_NE(nullptr, r);
    Imprimir(r);
    EXPECT_FALSE(texto.contains(QStringLiteral("QUARENTA ATRAS")));
    EXPECT_TRUE(texto.contains(QStringLiteral("DAQUI TRES")));
    r->cbMostrarVencidas->setChecked(true);
    EXPECT_FALSE(r->dpInicio->isEnabled());
    Imprimir(r);
    EXPECT_TRUE(texto.contains(QStringLiteral("QUARENTA ATRAS")));
    EXPECT_FALSE(texto.contains(QStringLiteral("DAQUI TRES")));
}

TEST_F(RelatorioContasTest, CompetenceFilterAndGrouping)
{
    const QDate hoje = QDate::currentDate();
    const QString mes = QStringLiteral("%1/%2").arg(hoje.month(), 2, 10, QLatin1Char('0')).arg(hoje.year());
    const QString outro = QStringLiteral("%1/%2").arg(hoje.month() % 12 + 1, 2, 10, QLatin1Char('0')).arg(hoje.year());
    Conta("C", Cliente, "10.00", hoje, QStringLiteral("COMPETENCIA: ") + mes);
    Conta("C", Cliente, "11.00", hoje, QStringLiteral("COMPETENCIA: ") + mes);
    Conta("C", Cliente, "12.00", hoje, QStringLiteral("COMPETENCIA: ") + outro);
    // A history that a spliced or unescaped pattern would match too.
    Conta("C", Cliente, "13.00", hoje, QStringLiteral("COMPETENCIA: %' OR '1'='1"));
    TrptContas *r = Abrir(QStringLiteral("C"), false, hoje.addDays(-1), hoje.addDays(1));
    ASSERT_NE(nullptr, r);
    r->cbAgruparCompetencia->setChecked(true);
    Imprimir(r);
    QStringList quantidades;
    for (const QString &l : texto.split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("Quantidade:"))) {
            quantidades << l.simplified();
        }
    }
    EXPECT_EQ(quantidades.size(), 3) << texto.toStdString();
    EXPECT_TRUE(quantidades.contains(QStringLiteral("Quantidade: 2")));
    r->cbCompetencia->setCurrentIndex(r->cbCompetencia->findText(mes));
    r->cbAgruparCompetencia->setChecked(false);
    Imprimir(r);
    EXPECT_EQ(LinhaInicio(QStringLiteral("Quantidade Geral:")), QStringLiteral("Quantidade Geral: 2"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total Geral Valor:")), QStringLiteral("Total Geral Valor: 21,00"));
    EXPECT_FALSE(texto.contains(QStringLiteral("OR '1'")));
}

} // namespace

} // namespace Teste_UrptContas
