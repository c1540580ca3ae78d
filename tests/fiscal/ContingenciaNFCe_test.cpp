// The period of an NFC-e issued in the off-line contingency: transmitted by the end of the first
// working day after its emission (Ajuste SINIEF 19/16), as one table of emissions (weekdays,
// Friday, Saturday, Sunday, the year's turn) with the moment the warning starts and when it says
// the period has ended; and the reason's length the MOC gives xJust.
#include "fiscal/ContingenciaNFCe.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace Teste_ContingenciaNFCe {

namespace {

QDateTime ContingenciaNFCeTeste_Em(int a, int m, int d, int h, int min)
{
    return QDateTime(QDate(a, m, d), QTime(h, min), QTimeZone(-3 * 3600));
}

TEST(ContingenciaNFCeTest, ThePeriodEndsWithTheFirstWorkingDayAfterTheEmission)
{
    struct Case
    {
        const char *nome;
        QDateTime emissao;
        QDate ultimoDia;
    };
    const Case cases[] = {
        {"terça", ContingenciaNFCeTeste_Em(2026, 3, 10, 10, 0), QDate(2026, 3, 11)},
        {"quinta à noite", ContingenciaNFCeTeste_Em(2026, 3, 12, 23, 50), QDate(2026, 3, 13)},
        {"sexta", ContingenciaNFCeTeste_Em(2026, 3, 13, 9, 0), QDate(2026, 3, 16)},
        {"sábado", ContingenciaNFCeTeste_Em(2026, 3, 14, 9, 0), QDate(2026, 3, 16)},
        {"domingo", ContingenciaNFCeTeste_Em(2026, 3, 15, 9, 0), QDate(2026, 3, 16)},
        {"virada do ano", ContingenciaNFCeTeste_Em(2026, 12, 31, 18, 0), QDate(2027, 1, 1)},
    };
    const QString chave = QStringLiteral("35260312345678000195650010000000019123456780");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QDateTime prazo = ContingenciaNFCe::Prazo(c.emissao);
        EXPECT_EQ(prazo.date(), c.ultimoDia);
        EXPECT_EQ(prazo.time(), QTime(23, 59, 59));
        // Nothing to say on the day of the emission when the period ends on another day.
        if (c.emissao.date() != c.ultimoDia) {
            EXPECT_TRUE(ContingenciaNFCe::AvisoPrazo(chave, c.emissao, c.emissao.addSecs(60)).isEmpty());
        }
        const QString ultimo =
            ContingenciaNFCe::AvisoPrazo(chave, c.emissao, QDateTime(c.ultimoDia, QTime(8, 0), c.emissao.timeZone()));
        EXPECT_TRUE(ultimo.contains(QStringLiteral("deve ser transmitida até ") +
                                    c.ultimoDia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59")))
            << ultimo.toStdString();
        EXPECT_TRUE(ultimo.contains(chave));
        const QString passado = ContingenciaNFCe::AvisoPrazo(chave, c.emissao, prazo.addSecs(2));
        EXPECT_TRUE(passado.startsWith(QStringLiteral("O prazo de transmissão da NFC-e ") + chave))
            << passado.toStdString();
        EXPECT_TRUE(passado.contains(QStringLiteral("terminou em"))) << passado.toStdString();
    }
}

TEST(ContingenciaNFCeTest, TheReasonHasFifteenToTwoHundredFiftySixCharacters)
{
    struct Case
    {
        QString motivo;
        bool valido;
    };
    const Case cases[] = {
        {QString(14, QLatin1Char('x')), false},
        {QString(15, QLatin1Char('x')), true},
        {QStringLiteral("  ") + QString(14, QLatin1Char('x')) + QStringLiteral("  "), false},
        {QString(256, QLatin1Char('x')), true},
        {QString(257, QLatin1Char('x')), false},
        {ContingenciaNFCe::MotivoPadrao(), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ContingenciaNFCe::MotivoValido(c.motivo), c.valido) << c.motivo.size();
    }
}

} // namespace

} // namespace Teste_ContingenciaNFCe
