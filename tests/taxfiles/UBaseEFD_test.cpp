// The field formatters and error lines of the EFD register base, the empty blocks, the counts of
// block 9 and the bytes of the saved files.

#include "ImpressaoQt.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/ufrmStatus.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/UBloco9.h"
#include "taxfiles/UBlocoB.h"
#include "taxfiles/UBlocoD.h"
#include "taxfiles/UBlocoG.h"
#include "taxfiles/UEFD.h"
#include "taxfiles/UProgressoEFD.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

namespace Teste_UBaseEFD {

namespace {

class TBaseTeste : public UBaseEFD::TBaseEFD
{
public:
    using TBaseEFD::TBaseEFD;
    const QStringList &GetStrings() override { return Linhas(); }
    using TBaseEFD::AddErro;
    using TBaseEFD::RegistroAtual;
};

template <class B>
concept UBaseEFD_test_InteiroComDecimais = requires(B b)
{
    b.GetStrEFD(5, 2);
};
static_assert(!UBaseEFD_test_InteiroComDecimais<TBaseTeste>, "an integer with decimals must not compile");

Currency Dec(const char *s)
{
    return Currency::fromSql(QString::fromLatin1(s));
}

TEST(UBaseEFD, Formatadores)
{
    TConexao c;
    TBaseTeste b(&c);
    struct Case
    {
        const char *nome;
        std::function<QString()> f;
        const char *esperado;
    };
    const QDate dia(2024, 1, 31);
    const Case cases[] = {
        {"texto limpo", [&] { return b.GetStrEFD(QStringLiteral(" Rua A-1, nº 5 (fundos) ")); }, "Rua A1 n 5 fundos|"},
        {"barra", [&] { return b.GetStrEFD(QStringLiteral("a|b")); }, "a b|"},
        {"vazio", [&] { return b.GetStrEFD(QString()); }, "|"},
        {"apagado no início", [&] { return b.GetStrEFD(QStringLiteral("-abc")); }, "abc|"},
        {"apara antes de apagar", [&] { return b.GetStrEFD(QStringLiteral(" - abc")); }, " abc|"},
        {"controles nas pontas",
         [&] {
             return b.GetStrEFD(QStringLiteral("\t\x01"
                                               "abc\r\n"));
         },
         "abc|"},
        {"acentos e caixa", [&] { return b.GetStrEFD(QStringLiteral("Ração Cão")); }, "Ração Cão|"},
        {"os vinte símbolos", [&] { return b.GetStrEFD(QStringLiteral("¹²³£¢¬§ªº.,-/\\(){}[]x")); }, "x|"},
        {"texto longo não é cortado",
         [&] {
             return b.GetStrEFD(QString(300, QLatin1Char('a'))).size() == 301 ? QStringLiteral("ok")
                                                                              : QStringLiteral("cortado");
         },
         "ok"},
        {"texto não informado", [&] { return b.GetStrEFD(QStringLiteral("abc"), false); }, "|"},
        // No control character inside a field: a line break would split the register.
        {"controles viram espaço", [&] { return b.GetStrEFD(QStringLiteral("Rua\tA\r\nfundos\x7f")); },
         "Rua A  fundos|"},
        {"inteiro", [&] { return b.GetStrEFD(qint64(1234)); }, "1234|"},
        {"inteiro negativo", [&] { return b.GetStrEFD(qint64(-15)); }, "-15|"},
        {"inteiro zero", [&] { return b.GetStrEFD(0); }, "0|"},
        {"inteiro grande", [&] { return b.GetStrEFD(qint64(9223372036854775807LL)); }, "9223372036854775807|"},
        {"inteiro não informado", [&] { return b.GetStrEFD(qint64(5), false); }, "|"},
        {"1234,5 com 2", [&] { return b.GetStrEFD(Dec("1234.5"), 2); }, "1234,50|"},
        {"1234,5 com 3", [&] { return b.GetStrEFD(Dec("1234.5"), 3); }, "1234,500|"},
        {"1234,5 com 4", [&] { return b.GetStrEFD(Dec("1234.5"), 4); }, "1234,5000|"},
        {"além da quarta", [&] { return b.GetStrEFD(Dec("1.2345"), 6); }, "1,234500|"},
        {"empate ao par abaixo", [&] { return b.GetStrEFD(Dec("2.345"), 2); }, "2,34|"},
        {"empate ao par acima", [&] { return b.GetStrEFD(Dec("2.355"), 2); }, "2,36|"},
        {"negativo empate", [&] { return b.GetStrEFD(Dec("-2.345"), 2); }, "-2,34|"},
        {"negativo ímpar", [&] { return b.GetStrEFD(Dec("-0.015"), 2); }, "-0,02|"},
        {"arredonda a zero sem sinal", [&] { return b.GetStrEFD(Dec("-0.004"), 2); }, "0,00|"},
        {"meio a zero sem sinal", [&] { return b.GetStrEFD(Dec("-0.005"), 2); }, "0,00|"},
        {"negativo exato", [&] { return b.GetStrEFD(Dec("-7.25"), 2); }, "-7,25|"},
        {"zero", [&] { return b.GetStrEFD(Currency(), 2); }, "0,00|"},
        {"sem decimais empate", [&] { return b.GetStrEFD(Dec("2.5"), 0); }, "2|"},
        {"sem decimais acima", [&] { return b.GetStrEFD(Dec("2.5001"), 0); }, "3|"},
        {"acima do meio", [&] { return b.GetStrEFD(Dec("2.3451"), 2); }, "2,35|"},
        {"sem milhar", [&] { return b.GetStrEFD(Dec("1234567.891"), 2); }, "1234567,89|"},
        {"decimal não informado", [&] { return b.GetStrEFD(Dec("1"), 2, false); }, "|"},
        {"data", [&] { return b.GetStrEFD(dia, QStringLiteral("ddmmyyyy")); }, "31012024|"},
        {"data com barras", [&] { return b.GetStrEFD(QDate(2024, 3, 5), QStringLiteral("dd/mm/yy")); }, "05/03/24|"},
        {"data e hora",
         [&] { return b.GetStrEFD(QDateTime(dia, QTime(9, 7, 3)), QStringLiteral("ddmmyyyy hh:nn:ss")); },
         "31012024 09:07:03|"},
        {"data zero", [&] { return b.GetStrEFD(QDate(), QStringLiteral("ddmmyyyy")); }, "30121899|"},
        {"data e hora zero", [&] { return b.GetStrEFD(QDateTime(), QStringLiteral("ddmmyyyy")); }, "30121899|"},
        {"data não informada", [&] { return b.GetStrEFD(dia, QStringLiteral("ddmmyyyy"), false); }, "|"},
        {"variante vazia", [&] { return b.GetStrEFD(QVariant()); }, "|"},
        {"variante inteira", [&] { return b.GetStrEFD(QVariant(42)); }, "42|"},
        {"variante real", [&] { return b.GetStrEFD(QVariant(1.5)); }, "1,5|"},
        {"variante texto sem limpeza", [&] { return b.GetStrEFD(QVariant(QStringLiteral(" a-b "))); }, " a-b |"},
        {"variante dinheiro", [&] { return b.GetStrEFD(QVariant::fromValue(Dec("12.5"))); }, "12,5|"},
        {"variante não informada", [&] { return b.GetStrEFD(QVariant(7), false); }, "|"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.f(), QString::fromUtf8(c.esperado)) << c.nome;
    }
    EXPECT_TRUE(b.GetErros().isEmpty());
}

// COD_VER by the period's first day, as the Atos COTEPE publish each year's layout; outside the
// table there is no version and the file is refused naming the period.
TEST(UBaseEFD, VersaoDoLeiautePorPeriodo)
{
    struct Caso
    {
        QDate inicio;
        int versao;
    };
    const Caso casos[] = {
        {QDate(2018, 12, 1), 0}, {QDate(2019, 1, 1), 13},  {QDate(2019, 12, 1), 13}, {QDate(2020, 1, 1), 14},
        {QDate(2021, 6, 1), 15}, {QDate(2022, 1, 1), 16},  {QDate(2023, 12, 1), 17}, {QDate(2024, 2, 1), 18},
        {QDate(2025, 1, 1), 19}, {QDate(2026, 12, 1), 20}, {QDate(2027, 1, 1), 0},   {QDate(), 0},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(UBaseEFD::VersaoLeiaute(c.inicio), c.versao) << c.inicio.toString().toStdString();
    }
    EXPECT_EQ(UBaseEFD::CodVersao(18), QStringLiteral("018"));
    EXPECT_EQ(UBaseEFD::ExigirVersaoLeiaute(QDate(2024, 2, 1), QDate(2024, 2, 29)), 18);
    try {
        UBaseEFD::ExigirVersaoLeiaute(QDate(2018, 12, 1), QDate(2018, 12, 31));
        ADD_FAILURE() << "período sem leiaute aceito";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("01/12/2018 a 31/12/2018"))) << x.message().toStdString();
    }
}

// The rate code of a fiscal printer read in one form by C425 and SINTEGRA 60D, whichever form
// the item or the totalizer holds.
TEST(UBaseEFD, CodigoDeAliquotaDoEcfNumaForma)
{
    const std::pair<const char *, const char *> casos[] = {
        {"18.00", "1800"}, {"1800", "1800"}, {"T1800", "1800"}, {"01T1800", "1800"}, {"07.00", "0700"},
        {"F1", "F"},       {"ff", "F"},      {"I1", "I"},       {"N1", "N"},         {"", ""},
    };
    for (const auto &[codigo, esperado] : casos) {
        EXPECT_EQ(UBaseEFD::CodigoAliquotaECF(QLatin1String(codigo)), QLatin1String(esperado)) << codigo;
    }
}

TEST(UBaseEFD, NuloNaVarianteViraLinhaDeErro)
{
    TConexao c;
    TBaseTeste b(&c);
    b.RegistroAtual(QStringLiteral("C170"), QStringLiteral("77"));
    EXPECT_EQ(b.GetStrEFD(QVariant(QMetaType(QMetaType::Double))), QStringLiteral("|"));
    ASSERT_EQ(b.GetErros().size(), 1);
    EXPECT_TRUE(b.GetErros().at(0).startsWith(QStringLiteral("C170:           77 - ")))
        << b.GetErros().at(0).toStdString();
}

TEST(UBaseEFD, LinhasDeErro)
{
    TConexao c;
    TBaseTeste b(&c);
    struct Case
    {
        const char *registro, *id, *mensagem, *esperado;
    };
    const Case cases[] = {
        {"C100", "1234", "Falta a Chave da NFe", "C100:         1234 - Falta a Chave da NFe"},
        {"E", "", "m", "   E:              - m"},
        {"C1000", "1234567890123", "x", "C1000: 1234567890123 - x"},
        {"0210", "123456789012", "y", "0210: 123456789012 - y"},
    };
    for (const Case &k : cases) {
        b.AddErro(QString::fromUtf8(k.registro), QString::fromUtf8(k.id), QString::fromUtf8(k.mensagem));
    }
    ASSERT_EQ(b.GetErros().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.GetErros().at(i), QString::fromUtf8(cases[i].esperado));
    }
}

TEST(UBaseEFD, SemConectorRecusa)
{
    for (const std::function<void()> &f : std::initializer_list<std::function<void()>>{
             [] { UBlocoB::TBlocoB b(nullptr); }, [] { UBloco9::TBloco9 b(nullptr); }, [] { UEFD::TEFD e(nullptr); }}) {
        try {
            f();
            ADD_FAILURE() << "aceitou sem conector";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Informe um conector."));
        }
    }
}

TEST(UBaseEFD, BlocosVazios)
{
    TConexao c;
    UBlocoB::TBlocoB b(&c);
    UBlocoD::TBlocoD d(&c);
    UBlocoG::TBlocoG g(&c);
    EXPECT_EQ(b.GetStrings(), (QStringList{QStringLiteral("|B001|1|"), QStringLiteral("|B990|2|")}));
    EXPECT_EQ(d.GetStrings(), (QStringList{QStringLiteral("|D001|1|"), QStringLiteral("|D990|2|")}));
    EXPECT_EQ(g.GetStrings(), (QStringList{QStringLiteral("|G001|1|"), QStringLiteral("|G990|2|")}));
    // A second run starts from nothing.
    EXPECT_EQ(b.GetStrings().size(), 2);
}

// 120 lines of 14 register types, as blocks 0 to 1 would give.
QStringList Linhas120()
{
    const char *tipos[] = {"0000", "0001", "0005", "0100", "0150", "0190", "0200",
                           "0990", "B001", "B990", "C001", "C100", "C170", "C990"};
    const int quantos[] = {1, 1, 1, 1, 20, 5, 40, 1, 1, 1, 1, 15, 31, 1};
    QStringList l;
    for (int i = 0; i < 14; ++i) {
        for (int k = 0; k < quantos[i]; ++k) {
            l << QStringLiteral("|%1|x|").arg(QLatin1String(tipos[i]));
        }
    }
    return l;
}

TEST(UBloco9, ContagensDoExemplo)
{
    const QStringList l = Linhas120();
    ASSERT_EQ(l.size(), 120);
    TConexao c;
    UBloco9::TBloco9 b(&c);
    b.SetBlocos(l);
    const QStringList r = b.GetStrings();
    ASSERT_EQ(r.size(), 21);
    EXPECT_EQ(r.first(), QStringLiteral("|9001|0|"));
    EXPECT_EQ(r.at(1), QStringLiteral("|9900|0000|1|"));
    EXPECT_EQ(r.at(5), QStringLiteral("|9900|0150|20|"));
    EXPECT_EQ(r.at(13), QStringLiteral("|9900|C170|31|"));
    EXPECT_EQ(r.at(15), QStringLiteral("|9900|9001|1|"));
    EXPECT_EQ(r.at(16), QStringLiteral("|9900|9900|18|"));
    EXPECT_EQ(r.at(17), QStringLiteral("|9900|9990|1|"));
    EXPECT_EQ(r.at(18), QStringLiteral("|9900|9999|1|"));
    EXPECT_EQ(r.at(19), QStringLiteral("|9990|21|"));
    EXPECT_EQ(r.at(20), QStringLiteral("|9999|141|"));
    // A second SetBlocos counts again from nothing.
    b.SetBlocos(l);
    EXPECT_EQ(b.GetStrings(), r);
}

TEST(UBloco9, ContaAlemDeDezesseisBits)
{
    QStringList l{QStringLiteral("|0000|x|")};
    for (int i = 0; i < 40000; ++i) {
        l << QStringLiteral("|C170|1|");
    }
    TConexao c;
    UBloco9::TBloco9 b(&c);
    b.SetBlocos(l);
    const QStringList r = b.GetStrings();
    EXPECT_EQ(r.at(2), QStringLiteral("|9900|C170|40000|"));
    EXPECT_EQ(r.last(), QStringLiteral("|9999|") + QString::number(40001 + r.size()) + QStringLiteral("|"));
}

TEST(UBloco9, TipoEmDoisLugaresNumaEntrada)
{
    TConexao c;
    UBloco9::TBloco9 b(&c);
    b.SetBlocos({QStringLiteral("|0000|a|"), QStringLiteral("|C100|b|"), QStringLiteral("|0000|c|")});
    const QStringList r = b.GetStrings();
    EXPECT_EQ(r.at(1), QStringLiteral("|9900|0000|2|"));
    EXPECT_EQ(r.at(2), QStringLiteral("|9900|C100|1|"));
    EXPECT_EQ(r.at(4), QStringLiteral("|9900|9900|6|"));
}

TEST(UEFD, BytesWindows1252ComCRLF)
{
    const QStringList linhas{QStringLiteral("|0000|ÁÉÍÓÚáéíóúÃÕãõÇçÂÊÔàü°|"),
                             QString::fromUtf8("|€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ|"),
                             QStringLiteral("|\u0081\u008D\u4E2D") + QString::fromUtf8("😀") + QStringLiteral("|")};
    const QByteArray b = UEFD::TEFD::Codificar(linhas);
    QByteArray esperado(
        "|0000|\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA\xC3\xD5\xE3\xF5\xC7\xE7\xC2\xCA\xD4\xE0\xFC\xB0|\r\n");
    esperado += "|\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C"
                "\x9E\x9F|\r\n";
    // The holes of the page, a letter it lacks and a character outside the plane: one "?" each.
    esperado += "|????|\r\n";
    EXPECT_EQ(b.toHex().toStdString(), esperado.toHex().toStdString());
}

TEST(UEFD, NomeDoArquivoDeErros)
{
    struct Case
    {
        const char *arquivo, *esperado;
    };
    const Case cases[] = {
        {"/fiscal/EFD_20240101_20240131.txt", "/fiscal/EFD_20240101_20240131_Erros.txt"},
        {"/fiscal/v1.2/EFD.x.txt", "/fiscal/v1.2/EFD.x_Erros.txt"},
        {"/fiscal/EFD", "/fiscal/EFD_Erros"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(UEFD::TEFD::NomeArquivoErros(QString::fromUtf8(k.arquivo)), QString::fromUtf8(k.esperado));
    }
}

// What the program's progress window was asked to do.
class TJanelaGravada : public TStatusPresenter
{
public:
    explicit TJanelaGravada(QStringList &chamadas) : m_chamadas(chamadas) {}
    void showStatus(const QString &, const QString &) override {}
    void hideStatus() override {}
    void showProgress(const QString &c, const QString &t, const QString &d, int m) override
    {
        m_chamadas << QStringLiteral("show:%1/%2/%3/%4").arg(c, t, d).arg(m);
    }
    void stepProgress(int ms) override { m_chamadas << QStringLiteral("step:%1").arg(ms); }
    void hideProgress() override { m_chamadas << QStringLiteral("hide"); }

private:
    QStringList &m_chamadas;
};

TEST(UProgressoEFD, JanelaDoProgramaComAsPausasDadas)
{
    QStringList chamadas;
    auto anterior = SetStatusPresenter(std::make_unique<TJanelaGravada>(chamadas));
    UProgressoEFD::TProgressoJanela janela(0, 25);
    janela.Iniciar(QStringLiteral("EFD - SPED"), QStringLiteral("Iniciando"), QStringLiteral("..."), 9);
    janela.Mostrar(QStringLiteral("Gerando Bloco 0"), QStringLiteral("..."));
    janela.Mostrar(QString(), QStringLiteral("Gerando Registro 0000"));
    janela.Avancar();
    janela.Fechar();
    SetStatusPresenter(std::move(anterior));
    EXPECT_EQ(chamadas, (QStringList{"show:EFD - SPED/Iniciando/.../9", "show:/Gerando Bloco 0/.../0",
                                     "show://Gerando Registro 0000/0", "step:25", "hide"}));
}

} // namespace

} // namespace Teste_UBaseEFD
