// The recalculation of a note item's taxes against hand-worked figures, the fields each code
// leaves editable, and the rates derived from what the user typed on an exit note.
#include "fiscal/RegrasImpostosItem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace Teste_RegrasImpostosItem {

namespace {

using namespace RegrasImpostosItem;

Currency C(const char *t)
{
    return Currency::fromSql(QString::fromLatin1(t));
}

// The read-only columns of the four codes on a note of this direction (own document).
QSet<QString> SomenteLeitura(int icms, int ipi, int pis, int cofins, bool entrada)
{
    QSet<QString> s;
    for (const TCampoImposto &c : CamposImpostos()) {
        const int codigo = c.Lista == 'I' ? icms : c.Lista == 'P' ? ipi : c.Lista == 'S' ? pis : cofins;
        if (!CampoEditavel(c, codigo, entrada, true)) {
            s.insert(QString::fromLatin1(c.Coluna));
        }
    }
    return s;
}

TValores Item(std::initializer_list<std::pair<const char *, const char *>> valores)
{
    TValores v;
    for (const QString &c : ColunasImpostos()) {
        v.insert(c, Currency());
    }
    v[QStringLiteral("idProduto")] = Currency(1);
    for (const auto &[c, t] : valores) {
        v[QString::fromLatin1(c)] = C(t);
    }
    return v;
}

struct CasoRecalculo
{
    const char *nome;
    int icms, ipi;
    std::initializer_list<std::pair<const char *, const char *>> entrada;
    std::initializer_list<std::pair<const char *, const char *>> esperado;
};

TEST(RegrasImpostosItemTest, RecalculoDeSaidaPorCodigo)
{
    const CasoRecalculo casos[] = {
        {"CST 00", 0, 53,
         {{"qtde", "2"}, {"valUn", "10"}, {"valDesconto", "1"}, {"pICMS", "18"}, {"pPIS", "1.65"}, {"pCOFINS", "7.6"},
          {"pICMSST", "18"}, {"pIPI", "5"}},
         {{"subTotal", "20"}, {"bcICMS", "19"}, {"vICMS", "3.42"}, {"bcPIS", "19"}, {"vPIS", "0.31"},
          {"bcCOFINS", "19"}, {"vCOFINS", "1.44"}, {"bcICMSST", "0"}, {"pICMSST", "0"}, {"vICMSST", "0"},
          {"bcIPI", "0"}, {"pIPI", "0"}, {"vIPI", "0"}}},
        {"CST 20", 20, 53, {{"qtde", "1"}, {"valUn", "100"}, {"pRedICMS", "20"}, {"pICMS", "18"}},
         {{"bcICMS", "80"}, {"vICMS", "14.4"}, {"pRedICMS", "20"}}},
        {"CST 10", 10, 53,
         {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "12"}, {"pAgrICMSST", "40"}, {"pICMSST", "18"}},
         {{"bcICMS", "100"}, {"vICMS", "12"}, {"bcICMSST", "140"}, {"vICMSST", "13.2"}}},
        // ST base 100 x 1.30 x 0.90 = 117.00 (the reduction on the base the margin gave); ST
        // 117.00 x 18 % = 21.06 less the own ICMS 10.80 = 10.26.
        {"CST 70", 70, 53,
         {{"qtde", "1"}, {"valUn", "100"}, {"pRedICMS", "10"}, {"pICMS", "12"}, {"pAgrICMSST", "30"},
          {"pRedICMSST", "10"}, {"pICMSST", "18"}},
         {{"bcICMS", "90"}, {"vICMS", "10.8"}, {"bcICMSST", "117"}, {"vICMSST", "10.26"}}},
        {"CSOSN 101", 101, 53, {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "2"}},
         {{"subTotal", "100"}, {"bcICMS", "0"}, {"pICMS", "0"}, {"vICMS", "0"}}},
        {"CSOSN 500", 500, 53, {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "18"}, {"pICMSST", "18"}},
         {{"bcICMS", "0"}, {"vICMS", "0"}, {"bcICMSST", "0"}, {"vICMSST", "0"}}},
        {"CSOSN 900", 900, 53, {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "18"}},
         {{"bcICMS", "100"}, {"vICMS", "18"}, {"bcICMSST", "100"}, {"vICMSST", "0"}}},
        {"IPI 50", 0, 50, {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "18"}, {"pIPI", "10"}},
         {{"bcICMS", "100"}, {"vICMS", "18"}, {"bcIPI", "100"}, {"vIPI", "10"}}},
        {"freight in the ICMS base under modality 0", 0, 53,
         {{"qtde", "1"}, {"valUn", "100"}, {"valFrete", "5"}, {"pICMS", "10"}},
         {{"bcICMS", "105"}, {"vICMS", "10.5"}}},
    };
    for (const CasoRecalculo &c : casos) {
        TValores v = Item(c.entrada);
        TNota nota;
        nota.ModFrete = QString::fromLatin1(c.nome).contains(QStringLiteral("modality 0")) ? 0 : 1;
        EXPECT_EQ(Recalcular(v, nota, SomenteLeitura(c.icms, c.ipi, 1, 1, false)), QString()) << c.nome;
        for (const auto &[coluna, valor] : c.esperado) {
            EXPECT_EQ(v.value(QString::fromLatin1(coluna)), C(valor)) << c.nome << " " << coluna;
        }
        // No FCP rate: no FCP base.
        EXPECT_EQ(v.value(QStringLiteral("bcFCP")), Currency()) << c.nome;
    }
}

// The poverty fund by hand, on the codes whose layout group carries it (on the others the fields
// are read-only and go as 0): FCP on the ICMS base after its reduction, FCP ST on the ICMS ST
// base with its margin (vBCFCP and vBCFCPST of NF-e layout 4.00, NT 2016.002), value = base x
// rate / 100; the retained kind on the subtotal less the discount.
TEST(RegrasImpostosItemTest, FundoDePobrezaPeloCodigo)
{
    const CasoRecalculo casos[] = {
        {"CST 00 com FCP",
         0,
         53,
         {{"qtde", "3"}, {"valUn", "40"}, {"valDesconto", "6"}, {"pICMS", "18"}, {"pFCP", "2"}},
         {{"bcICMS", "114"}, {"vICMS", "20.52"}, {"bcFCP", "114"}, {"vFCP", "2.28"}}},
        {"CST 10 com FCP ST",
         10,
         53,
         {{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "18"}, {"pAgrICMSST", "40"}, {"pICMSST", "18"}, {"pFCPST", "2"}},
         {{"bcICMSST", "140"}, {"vICMSST", "7.2"}, {"bcFCPST", "140"}, {"vFCPST", "2.8"}}},
        {"CST 20 com FCP na base reduzida",
         20,
         53,
         {{"qtde", "1"}, {"valUn", "100"}, {"valDesconto", "5"}, {"pRedICMS", "20"}, {"pICMS", "18"}, {"pFCP", "2"}},
         {{"bcICMS", "76"}, {"vICMS", "13.68"}, {"bcFCP", "76"}, {"vFCP", "1.52"}}},
        {"CST 40 sem FCP",
         40,
         53,
         {{"qtde", "1"}, {"valUn", "100"}, {"pFCP", "2"}, {"pFCPST", "2"}},
         {{"bcFCP", "0"}, {"pFCP", "0"}, {"vFCP", "0"}, {"bcFCPST", "0"}, {"vFCPST", "0"}}},
        {"CST 60 com FCP retido",
         60,
         53,
         {{"qtde", "1"}, {"valUn", "50"}, {"pFCPSTRet", "2"}},
         {{"bcFCPSTRet", "50"}, {"vFCPSTRet", "1"}, {"bcFCP", "0"}}},
    };
    for (const CasoRecalculo &c : casos) {
        TValores v = Item(c.entrada);
        TNota nota;
        nota.ModFrete = 9;
        EXPECT_EQ(Recalcular(v, nota, SomenteLeitura(c.icms, c.ipi, 1, 1, false)), QString()) << c.nome;
        for (const auto &[coluna, valor] : c.esperado) {
            EXPECT_EQ(v.value(QString::fromLatin1(coluna)), C(valor)) << c.nome << " " << coluna;
        }
    }
}

TEST(RegrasImpostosItemTest, EntradaSoRefazOSubtotal)
{
    TValores v = Item({{"qtde", "3"}, {"valUn", "2.5"}, {"pICMS", "18"}, {"bcICMS", "7"}, {"vICMS", "1.1"},
                       {"bcICMSST", "9"}});
    TNota nota;
    nota.Entrada = true;
    EXPECT_EQ(Recalcular(v, nota, SomenteLeitura(0, 53, 1, 1, true)), QString());
    EXPECT_EQ(v.value(QStringLiteral("subTotal")), C("7.5"));
    EXPECT_EQ(v.value(QStringLiteral("bcICMS")), C("7"));
    EXPECT_EQ(v.value(QStringLiteral("vICMS")), C("1.1"));
    // CST 00 leaves ICMS ST read-only: it is zeroed.
    EXPECT_EQ(v.value(QStringLiteral("bcICMSST")), Currency());
}

TEST(RegrasImpostosItemTest, ManualRecusaEBaseNegativa)
{
    // ICMS typed by hand survives.
    TValores v = Item({{"qtde", "1"}, {"valUn", "100"}, {"pICMS", "18"}, {"bcICMS", "50"}, {"vICMS", "9"},
                       {"pPIS", "1"}});
    TNota nota;
    nota.Manuais.Icms = true;
    EXPECT_EQ(Recalcular(v, nota, {}), QString());
    EXPECT_EQ(v.value(QStringLiteral("bcICMS")), C("50"));
    EXPECT_EQ(v.value(QStringLiteral("vICMS")), C("9"));
    EXPECT_EQ(v.value(QStringLiteral("vPIS")), C("1"));

    // A refused amount writes nothing.
    TValores r = Item({{"qtde", "0"}, {"valUn", "100"}, {"subTotal", "7"}});
    const TValores antes = r;
    EXPECT_EQ(Recalcular(r, TNota{}, SomenteLeitura(0, 53, 1, 1, false)),
              QStringLiteral("A quantidade deve ser maior que zero."));
    EXPECT_EQ(r, antes);
    r[QStringLiteral("qtde")] = Currency(1);
    r[QStringLiteral("valFrete")] = C("-1");
    EXPECT_EQ(Recalcular(r, TNota{}, {}), QStringLiteral("O valor do frete deve ser maior ou igual a ZERO."));

    // A discount above the subtotal stops at the ICMS base: the subtotal is written, nothing zeroed.
    TValores n = Item({{"qtde", "1"}, {"valUn", "10"}, {"valDesconto", "12"}, {"pICMSST", "3"}, {"bcPIS", "4"}});
    EXPECT_EQ(Recalcular(n, TNota{}, SomenteLeitura(0, 53, 1, 1, false)),
              QStringLiteral("A Base de Cálculo do ICMS não pode ser menor que zero."));
    EXPECT_EQ(n.value(QStringLiteral("subTotal")), C("10"));
    EXPECT_EQ(n.value(QStringLiteral("pICMSST")), C("3"));
    EXPECT_EQ(n.value(QStringLiteral("bcPIS")), C("4"));
    // A tax typed by hand is still checked.
    TNota manual;
    manual.Manuais.Icms = true;
    EXPECT_EQ(Recalcular(n, manual, {}), QStringLiteral("A Base de Cálculo do ICMS não pode ser menor que zero."));
    // Other costs keep the ICMS bases up: the PIS base is the first below zero.
    n[QStringLiteral("valOutrasDespesas")] = Currency(5);
    EXPECT_EQ(Recalcular(n, TNota{}, {}), QStringLiteral("A Base de Cálculo do PIS não pode ser menor que zero."));
    EXPECT_EQ(n.value(QStringLiteral("bcICMS")), Currency(3));
}

TEST(RegrasImpostosItemTest, CamposPorCodigo)
{
    const QSet<QString> s101 = SomenteLeitura(101, 53, 1, 1, false);
    EXPECT_TRUE(s101.contains(QStringLiteral("bcICMS")));
    const QSet<QString> s00 = SomenteLeitura(0, 50, 1, 1, false);
    EXPECT_FALSE(s00.contains(QStringLiteral("bcICMS")));
    EXPECT_TRUE(s00.contains(QStringLiteral("bcICMSST")));
    EXPECT_FALSE(s00.contains(QStringLiteral("vIPI")));
    EXPECT_FALSE(s00.contains(QStringLiteral("pPIS")));
    EXPECT_TRUE(SomenteLeitura(0, 50, 7, 7, false).contains(QStringLiteral("pCOFINS")));
    EXPECT_EQ(CamposImpostos().size(), 27);
}

struct CasoDerivacao
{
    const char *nome;
    char campo; // 'I' ICMS base, 'S' ICMS ST base, 'P' IPI value
    std::initializer_list<std::pair<const char *, const char *>> entrada;
    std::initializer_list<std::pair<const char *, const char *>> esperado;
};

TEST(RegrasImpostosItemTest, TaxasDerivadasDoQueFoiDigitado)
{
    const CasoDerivacao casos[] = {
        {"base 80 on 100", 'I', {{"subTotal", "100"}, {"bcICMS", "80"}}, {{"pRedICMS", "20"}}},
        {"a third", 'I', {{"subTotal", "30"}, {"bcICMS", "20"}}, {{"pRedICMS", "33.33"}}},
        // 0.01 / 8.00 is 0.00125: the tie goes to the even 0.0012.
        {"tie to even", 'I', {{"subTotal", "8"}, {"bcICMS", "7.99"}}, {{"pRedICMS", "0.12"}}},
        {"reduction already there", 'I', {{"subTotal", "100"}, {"bcICMS", "80"}, {"pRedICMS", "5"}},
         {{"pRedICMS", "5"}}},
        {"ST above the gross", 'S', {{"subTotal", "100"}, {"valFrete", "10"}, {"bcICMSST", "165"}, {"pRedICMSST", "0"}},
         {{"pAgrICMSST", "50"}, {"pRedICMSST", "0"}}},
        {"ST below the gross", 'S', {{"subTotal", "100"}, {"bcICMSST", "80"}, {"pAgrICMSST", "30"}},
         {{"pRedICMSST", "20"}, {"pAgrICMSST", "0"}}},
        {"ST reduction capped", 'S', {{"subTotal", "10"}, {"valOutrasDespesas", "100"}, {"bcICMSST", "0"}},
         {{"pRedICMSST", "100"}}},
        {"ST with subtotal 0 keeps the rate", 'S',
         {{"subTotal", "0"}, {"valOutrasDespesas", "10"}, {"bcICMSST", "5"}, {"pRedICMSST", "0"}},
         {{"pRedICMSST", "0"}, {"pAgrICMSST", "0"}}},
        {"ST with gross 0 keeps the margin", 'S', {{"subTotal", "0"}, {"bcICMSST", "5"}, {"pAgrICMSST", "0"}},
         {{"pAgrICMSST", "0"}}},
        {"IPI rate from the value", 'P', {{"bcIPI", "100"}, {"vIPI", "7.5"}}, {{"pIPI", "7.5"}}},
        {"IPI base 0 keeps the rate", 'P', {{"bcIPI", "0"}, {"vIPI", "7.5"}}, {{"pIPI", "0"}}},
    };
    for (const CasoDerivacao &c : casos) {
        TValores v = Item(c.entrada);
        const TNota nota;
        if (c.campo == 'I') {
            DerivarReducaoIcms(v, nota);
        } else if (c.campo == 'S') {
            EXPECT_TRUE(DerivarIcmsSt(v, nota));
        } else {
            DerivarIpi(v, nota);
        }
        for (const auto &[coluna, valor] : c.esperado) {
            EXPECT_EQ(v.value(QString::fromLatin1(coluna)), C(valor)) << c.nome << " " << coluna;
        }
    }

    // The derived reduction recomputes the typed base.
    TValores v = Item({{"qtde", "1"}, {"valUn", "100"}, {"subTotal", "100"}, {"bcICMS", "80"}, {"pICMS", "10"}});
    DerivarReducaoIcms(v, TNota{});
    EXPECT_EQ(Recalcular(v, TNota{}, {}), QString());
    EXPECT_EQ(v.value(QStringLiteral("bcICMS")), C("80"));
    EXPECT_EQ(v.value(QStringLiteral("vICMS")), C("8"));
    // A typed ST base above the gross gives a margin the recalculation reproduces.
    TValores st = Item({{"qtde", "1"}, {"valUn", "100"}, {"subTotal", "100"}, {"bcICMSST", "140"}});
    ASSERT_TRUE(DerivarIcmsSt(st, TNota{}));
    EXPECT_EQ(Recalcular(st, TNota{}, {}), QString());
    EXPECT_EQ(st.value(QStringLiteral("bcICMSST")), C("140"));

    // On an entry nothing is derived; ICMS ST typed by hand does nothing at all.
    TNota entrada;
    entrada.Entrada = true;
    TValores e = Item({{"subTotal", "100"}, {"bcICMS", "80"}, {"bcIPI", "10"}, {"vIPI", "1"}});
    DerivarReducaoIcms(e, entrada);
    DerivarIpi(e, entrada);
    EXPECT_EQ(e.value(QStringLiteral("pRedICMS")), Currency());
    EXPECT_EQ(e.value(QStringLiteral("pIPI")), Currency());
    TNota manual;
    manual.Manuais.IcmsSt = true;
    TValores m = Item({{"subTotal", "100"}, {"bcICMSST", "80"}});
    EXPECT_FALSE(DerivarIcmsSt(m, manual));
    EXPECT_EQ(m.value(QStringLiteral("pRedICMSST")), Currency());
}

} // namespace

} // namespace Teste_RegrasImpostosItem
