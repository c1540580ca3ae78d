#include "ImpressaoQt.h"
#include "accountingexport/UBaseFortes.h"
#include "accountingexport/URegCAB.h"
#include "core/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

namespace Teste_UBaseFortes {

using UBaseFortes::TBaseEFD;

namespace {

struct CasoTexto
{
    const char *entrada;
    const char *esperado;
};

const CasoTexto casosTexto[] = {
    {"12.345.678/0001-90", "|12345678000190"},
    {"Rua A, 12 (fundos)", "|Rua A 12 fundos"},
    {"a|b", "|a b"},
    {"---", "|"},
    {"  cercado  ", "|cercado"},
    {"linha 1\r\nlinha 2\tfim", "|linha 1  linha 2 fim"},
    {"fim\n", "|fim"},
    {"12.ABC.345/01DE-35", "|12ABC34501DE35"},
    {"Ração & Cia", "|Ração & Cia"},
    {"", "|"},
};

TEST(UBaseFortes, TextoRemoveOsEspeciaisEQuebras)
{
    for (const CasoTexto &c : casosTexto) {
        EXPECT_EQ(TBaseEFD::GetStrFortes(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
    }
}

struct CasoDecimal
{
    qint64 bruto; // ten-thousandths
    const char *esperado;
};

const CasoDecimal casosDecimal[] = {
    {0, "|0.00"},
    {10050, "|1.01"},
    {12345678000, "|1234567.80"},
    {-50, "|-0.01"},
    {-10, "|0.00"}, // rounds to zero: no sign
    {11250, "|1.13"},
    {-11250, "|-1.13"},
    {10049, "|1.00"},
    {-10050, "|-1.01"},
    {9950, "|1.00"},
    {10000, "|1.00"},
    {-12345678000, "|-1234567.80"},
};

TEST(UBaseFortes, DecimalArredondaMetadesParaLongeDoZero)
{
    for (const CasoDecimal &c : casosDecimal) {
        EXPECT_EQ(TBaseEFD::GetStrFortes(Currency::fromRaw(c.bruto), 2), QString::fromLatin1(c.esperado)) << c.bruto;
    }
}

TEST(UBaseFortes, InteiroZerosDataESN)
{
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(0), 2, true), "|00");
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(123), 2, true), "|123");
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(7), 3, true), "|007");
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(-42)), "|-42");
    EXPECT_EQ(TBaseEFD::GetStrFortes(1234567890123LL), "|1234567890123");
    EXPECT_EQ(TBaseEFD::GetStrFortes(true), "|S");
    EXPECT_EQ(TBaseEFD::GetStrFortes(false), "|N");
    // A constant text is a text, never a Boolean.
    EXPECT_EQ(TBaseEFD::GetStrFortes("N"), "|N");
    const QDateTime quando(QDate(2019, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(TBaseEFD::GetStrFortes(quando, "yyyymmdd"), "|20190305");
    EXPECT_EQ(TBaseEFD::GetStrFortes(quando, "hh:nn:ss"), "|14:07:09");
    // No date at all is the zero date.
    EXPECT_EQ(TBaseEFD::GetStrFortes(QDateTime(), "yyyymmdd"), "|18991230");
    EXPECT_EQ(TBaseEFD::GetStrFortes(QDateTime(), "hh:nn:ss"), "|00:00:00");
}

TEST(UBaseFortes, CadaFormatoAusenteDaCampoVazio)
{
    const QDateTime quando(QDate(2019, 3, 5), QTime(14, 7, 9));
    const QString vazio = QStringLiteral("|");
    EXPECT_EQ(TBaseEFD::GetStrFortes(QStringLiteral("texto"), false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes("N", false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes(Currency(5), 2, false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(5), false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes(quando, "yyyymmdd", false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes(true, false), vazio);
    EXPECT_EQ(TBaseEFD::GetStrFortes(qint64(5), 2, false), vazio);
}

TEST(UBaseFortes, InteiroDeTexto)
{
    EXPECT_EQ(UBaseFortes::InteiroOu(QStringLiteral("12A"), 0), 0);
    EXPECT_EQ(UBaseFortes::InteiroOu(QStringLiteral(" 12 "), 0), 12);
    EXPECT_EQ(UBaseFortes::InteiroOu(QString(), -1), -1);
}

void Cabecalho(TCAB &cab, const QString &comentario)
{
    cab.NomeSistemaOrigem = QStringLiteral("Origem");
    cab.CodigoFortes = QStringLiteral("55");
    cab.DataInicio = QDate(2019, 3, 1);
    cab.DataFim = QDate(2019, 3, 31);
    cab.Comentario = comentario;
    cab.Hoje = []() { return QDate(2019, 4, 5); };
}

TEST(URegCAB, CabecalhoDoPeriodo)
{
    struct Caso
    {
        const char *comentario;
        const char *linha;
    };
    const Caso casos[] = {
        {"", "CAB|120|Origem|20190405|55|20190301|20190331||N"},
        {"março|abril", "CAB|120|Origem|20190405|55|20190301|20190331|março abril|N"},
    };
    for (const Caso &c : casos) {
        TCAB cab;
        Cabecalho(cab, QString::fromUtf8(c.comentario));
        ASSERT_EQ(cab.GetStrErros(), nullptr);
        cab.Gerar();
        ASSERT_NE(cab.GetStrErros(), nullptr);
        EXPECT_TRUE(cab.GetStrErros()->isEmpty());
        EXPECT_EQ(QStringList(cab), QStringList{QString::fromUtf8(c.linha)});
    }
}

TEST(URegCAB, GerarDuasVezesRefazAsLinhasEGuardaOsErros)
{
    TCAB cab;
    Cabecalho(cab, QString());
    cab.Gerar();
    QStringList *erros = cab.GetStrErros();
    erros->append(QStringLiteral("CAB: anterior"));
    cab.Gerar();
    EXPECT_EQ(cab.size(), 1);
    // The same list, with the earlier line kept.
    EXPECT_EQ(cab.GetStrErros(), erros);
    EXPECT_EQ(*erros, QStringList{QStringLiteral("CAB: anterior")});
}

} // namespace

} // namespace Teste_UBaseFortes
