// Access keys: the validator as one case table (published keys, the layout's edge cases, a key
// of an alphanumeric CNPJ, the same with one character changed and typed in lower case, the
// parts kept after a failed check) with the year window from a fixed clock, and the generator
// (padding, masks, alphanumeric CNPJ, check digits of remainders 0 and 1, parts too wide).
#include "fiscal/uValidarChave.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace Teste_uValidarChave {

namespace {

QDate Em2026()
{
    return QDate(2026, 3, 10);
}

// The key of an alphanumeric CNPJ (the tax authority's sample 12.ABC.345/01DE-35), issued
// in São Paulo in March 2026, model 55, series 1, number 123, cNF 20260310. Its check digit
// was worked out by hand from the layout, each character valued as its ASCII code less 48:
// the weighted sum leaves 2, so the digit is 9.
const char *const ChaveAlfa = "35260312ABC34501DE35550010000001231202603109";

TEST(ValidaChaveNFeTest, CaseTable)
{
    const char *ok = "";
    const char *tamanho = "A chave de acesso deve conter 44 caracteres.";
    const char *uf = "Código da UF inválido.";
    const char *ano = "Ano inválido.";
    const char *mes = "Mês inválido.";
    const char *cnpj = "CNPJ inválido.";
    const char *modelo = "Modelo inválido.";
    const char *dv = "A chave informada é inválida.";
    struct Case
    {
        const char *chave;
        const char *mensagem;
    };
    const Case cases[] = {
        // Keys published as examples of the layout (the first one's weighted sum leaves 0).
        {"13181017921427000125650010000000309887251170", ok},
        {"33150308370779000149550010001100931002410775", ok},
        {"4317 1207 3646 1700 0135 5500 0000 0120 1410 0012 0146", ok}, // typed in groups
        {"43-1712-07.364.617/0001-35-55-000-000.012.014-1-00012014-6", ok},
        {"", tamanho},
        {"4317120736461700013555000000012014100012014", tamanho}, // 43 digits
        {"431712073646170001355500000001201410001201466", tamanho},
        {"00171207364617000135550000000120141000120146", uf},
        {"54171207364617000135550000000120141000120146", uf},
        {"53171207364617000135550000000120141000120146", dv}, // 53 passes the state check
        {"43101207364617000135550000000120141000120146", ano},
        {"43111207364617000135550000000120141000120146", dv}, // year 11 passes
        {"43311207364617000135550000000120141000120146", dv}, // year 31 passes
        {"43321207364617000135550000000120141000120146", ano},
        {"43170007364617000135550000000120141000120146", mes},
        {"43171307364617000135550000000120141000120146", mes},
        {"43171207364617000136550000000120141000120146", cnpj},
        {"43171200052998224725550000000120141000120146", cnpj}, // a CPF in the issuer's place
        {"43171207364617000135590000000120141000120146", modelo},
        {"43171207364617000135580000000120141000120146", dv}, // 58 passes the model check
        {"43171207364617000135650000000120141000120146", dv},
        {"43171207364617000135550000000120141000120147", dv},
        // The alphanumeric CNPJ.
        {ChaveAlfa, ok},
        {"35260312abc34501de35550010000001231202603109", ok}, // lower case is upper-cased
        {"35-2603-12.ABC.345/01DE-35-55-001-000000123-1-20260310-9", ok},
        {"35260312ABC34501DE35550010000001241202603109", dv},   // the number changed
        {"35260312ABD34501DE35550010000001231202603109", cnpj}, // one letter of the CNPJ changed
        {"35260312ABC34501DE3555001000000A231202603109", dv},   // a letter outside the CNPJ
    };
    TValidaChaveNFe v(QString(), Em2026);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chave);
        v.SetChaveNFe(QString::fromUtf8(c.chave));
        const TReturnBoolean r = v.GetResultado();
        EXPECT_EQ(*c.mensagem != 0, r.HasError);
        EXPECT_EQ(*c.mensagem == 0, r.Value);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
    }
}

TEST(ValidaChaveNFeTest, PartsAfterTheChecks)
{
    TValidaChaveNFe v(QStringLiteral("4317120736461700013555000000012014100012014"), Em2026);
    for (const QString &p :
         {v.UF(), v.Ano(), v.Mes(), v.Cnpj(), v.Modelo(), v.Serie(), v.Tipo(), v.CodAcesso(), v.DV()}) {
        EXPECT_TRUE(p.isEmpty());
    }
    EXPECT_EQ(0, v.Numero());

    // A failed check keeps the split parts.
    v.SetChaveNFe(QStringLiteral("43171207364617000135590000000120141000120146"));
    EXPECT_EQ(QStringLiteral("Modelo inválido."), v.GetResultado().Mensage);
    EXPECT_EQ(QStringLiteral("43"), v.UF());
    EXPECT_EQ(QStringLiteral("17"), v.Ano());
    EXPECT_EQ(QStringLiteral("12"), v.Mes());
    EXPECT_EQ(QStringLiteral("07364617000135"), v.Cnpj());
    EXPECT_EQ(QStringLiteral("59"), v.Modelo());
    EXPECT_EQ(QStringLiteral("000"), v.Serie());
    EXPECT_EQ(12014, v.Numero());
    EXPECT_EQ(12014, v.GetNumero());
    EXPECT_EQ(QStringLiteral("1"), v.Tipo());
    EXPECT_EQ(QStringLiteral("00012014"), v.CodAcesso());
    EXPECT_EQ(QStringLiteral("6"), v.DV());

    TValidaChaveNFe alfa(QStringLiteral("35260312abc34501de35550010000001231202603109"), Em2026);
    EXPECT_EQ(QStringLiteral("12ABC34501DE35"), alfa.Cnpj());
    EXPECT_EQ(123, alfa.Numero());

    // The window follows the clock: 2017 is too old in 2033, and a key of 2026 in 2041.
    TValidaChaveNFe antiga(QStringLiteral("43171207364617000135550000000120141000120146"),
                           [] { return QDate(2033, 1, 1); });
    EXPECT_EQ(QStringLiteral("Ano inválido."), antiga.GetResultado().Mensage);
    TValidaChaveNFe hoje(QString::fromLatin1(ChaveAlfa), [] { return QDate(2041, 12, 31); });
    EXPECT_FALSE(hoje.GetResultado().HasError);
    hoje = TValidaChaveNFe(QString::fromLatin1(ChaveAlfa), [] { return QDate(2042, 1, 1); });
    EXPECT_EQ(QStringLiteral("Ano inválido."), hoje.GetResultado().Mensage);
}

TGeraChaveNFe Gerador(int numero, const char *documento)
{
    TGeraChaveNFe g(55, 2);
    g.cUF = 35;
    g.dhEmi = QDateTime(QDate(2026, 3, 10), QTime(15, 30));
    g.CnpjCpf = QString::fromUtf8(documento);
    g.modelo = QStringLiteral("55");
    g.serie = 1;
    g.nNF = numero;
    g.tpEmis = 1;
    g.cNF = QStringLiteral("20260310");
    return g;
}

TEST(GeraChaveNFeTest, KeysAndCheckDigits)
{
    struct Case
    {
        int numero;
        const char *documento;
        const char *chave;
        int dv;
    };
    const Case cases[] = {
        // Series 1 as 001 and number 123 as 000000123; the mask changes nothing.
        {123, "11222333000181", "35260311222333000181550010000001231202603108", 8},
        {123, "11.222.333/0001-81", "35260311222333000181550010000001231202603108", 8},
        {3, "11222333000181", "35260311222333000181550010000000031202603100", 0},  // remainder 1
        {15, "11222333000181", "35260311222333000181550010000000151202603100", 0}, // remainder 0
        {123, "12.ABC.345/01DE-35", ChaveAlfa, 9},
        {123, "12abc34501de35", ChaveAlfa, 9},                                      // taken in upper case
        {123, "529.982.247-25", "35260300052998224725550010000001231202603100", 0}, // a CPF left-padded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.documento);
        TGeraChaveNFe g = Gerador(c.numero, c.documento);
        ASSERT_TRUE(g.GeraID()) << g.Erro.toStdString();
        EXPECT_EQ(QStringLiteral("NFe") + QLatin1String(c.chave), g.getID());
        EXPECT_EQ(c.dv, g.cDV);
        EXPECT_EQ(QStringLiteral("3.10"), g.versao);
        EXPECT_TRUE(g.Texto.isEmpty());
        TValidaChaveNFe v(g.getID().mid(3), Em2026);
        if (QLatin1String(c.documento) != QLatin1String("529.982.247-25")) {
            EXPECT_FALSE(v.GetResultado().HasError) << v.GetResultado().Mensage.toStdString();
        }
    }
    // A short numeric code and a short model are padded too.
    TGeraChaveNFe g = Gerador(1, "11222333000181");
    g.cNF = QStringLiteral("7");
    g.modelo = QStringLiteral("5");
    ASSERT_TRUE(g.GeraID());
    EXPECT_EQ(44, g.getID().size() - 3);
    EXPECT_EQ(QStringLiteral("05"), g.getID().mid(23, 2));
    EXPECT_EQ(QStringLiteral("00000007"), g.getID().mid(38, 8));
}

TEST(GeraChaveNFeTest, PartsWiderThanTheirPlaceAreRefused)
{
    struct Case
    {
        const char *parte;
        std::function<void(TGeraChaveNFe &)> muda;
        bool aceita;
    };
    const Case cases[] = {
        {"series 999", [](TGeraChaveNFe &g) { g.serie = 999; }, true},
        {"series 1000", [](TGeraChaveNFe &g) { g.serie = 1000; }, false},
        {"number 999999999", [](TGeraChaveNFe &g) { g.nNF = 999999999; }, true},
        {"number 1000000000", [](TGeraChaveNFe &g) { g.nNF = 1000000000; }, false},
        {"negative number", [](TGeraChaveNFe &g) { g.nNF = -1; }, false},
        {"cNF of 9 digits", [](TGeraChaveNFe &g) { g.cNF = QStringLiteral("202603101"); }, false},
        {"cNF with a letter", [](TGeraChaveNFe &g) { g.cNF = QStringLiteral("2026031A"); }, false},
        {"document of 15", [](TGeraChaveNFe &g) { g.CnpjCpf = QStringLiteral("112223330001810"); }, false},
        {"document with a blank", [](TGeraChaveNFe &g) { g.CnpjCpf = QStringLiteral("11222 333000181"); }, false},
        {"state of one digit", [](TGeraChaveNFe &g) { g.cUF = 5; }, false},
        {"emission type 10", [](TGeraChaveNFe &g) { g.tpEmis = 10; }, false},
        {"no emission date", [](TGeraChaveNFe &g) { g.dhEmi = QDateTime(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parte);
        TGeraChaveNFe g = Gerador(5, "11222333000181");
        c.muda(g);
        EXPECT_EQ(c.aceita, g.GeraID());
        EXPECT_EQ(c.aceita, g.Erro.isEmpty());
        EXPECT_EQ(c.aceita ? 47 : 0, g.getID().size());
    }
}

// The numeric code against MOC rule B03-10 (rejection 897): the twenty codes it lists, the note's
// own number, and codes that only look alike; a drawn code is never one the rule refuses.
TEST(CodigoNumerico, TheAuthoritysRefusedCodesAndTheNotesNumber)
{
    const char *listados[] = {"00000000", "11111111", "22222222", "33333333", "44444444", "55555555", "66666666",
                              "77777777", "88888888", "99999999", "12345678", "23456789", "34567890", "45678901",
                              "56789012", "67890123", "78901234", "89012345", "90123456", "01234567"};
    for (const char *c : listados) {
        EXPECT_FALSE(CodigoNumericoAceito(QLatin1String(c), 1)) << c;
    }
    struct Case
    {
        const char *cNF;
        qint64 nNF;
        bool aceito;
    };
    const Case cases[] = {
        {"00000123", 123, false}, {"00000123", 124, true}, {"12345679", 1, true},
        {"87654321", 1, true},    {"11111112", 1, true},   {"1234567", 1, false},
        {"123456789", 1, false},  {"1234567A", 1, false},  {"40817263", 40817263, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CodigoNumericoAceito(QLatin1String(c.cNF), c.nNF), c.aceito) << c.cNF << " " << c.nNF;
    }
    for (int i = 0; i < 200; ++i) {
        const QString c = SortearCodigoNumerico(7);
        ASSERT_EQ(c.size(), 8);
        EXPECT_TRUE(CodigoNumericoAceito(c, 7)) << c.toStdString();
    }
}

} // namespace

} // namespace Teste_uValidarChave
