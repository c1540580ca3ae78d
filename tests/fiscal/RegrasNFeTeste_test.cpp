// The oracle of the authority's rule checks (RegrasNFeTeste.h) against notes made by hand: a
// sound NF-e and NFC-e pass, and each rule, broken one at a time, is reported with its code; an
// authorised note passes only with a protocol of its own key, authorised and numbered.
#include "NotaTeste.h"
#include "RegrasNFeTeste.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_RegrasNFeTeste {

namespace {

// Keeps the order and the repeats of the failures, so a rule broken by two items appears twice, as
// with the CRT changed to 3, which gives "N12a 591" for each item. The message text is left out,
// so rewording it does not touch the expected lists.
QStringList Regras(const QList<RegrasNFeTeste::Falha> &falhas)
{
    QStringList r;
    for (const RegrasNFeTeste::Falha &f : falhas) {
        r << f.regra + QLatin1Char(' ') + f.cStat;
    }
    return r;
}

// Takes a path below infNFe and returns a reference, so a case edits the note in place. A path
// that finds nothing fails the test without stopping it.
TNoXML &No(TNotaNFe &n, const char *caminho)
{
    TNoXML *no = n.InfNFe().Filho(QLatin1String(caminho));
    EXPECT_TRUE(no) << caminho;
    // Static, so that the reference returned for a path not found outlives the call.
    static TNoXML vazio;
    return no ? *no : vazio;
}

TEST(RegrasNFeTeste, SoundNotesPass)
{
    for (const int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        const TNotaNFe n = NotaTeste::Nota(modelo);
        // The map gives items 1 and 2 the origin 0, which turns on the N11 comparison for both;
        // without it N11 is not checked.
        EXPECT_EQ(RegrasNFeTeste::Conferir(n.GravarNFe(true), {{1, 0}, {2, 0}}), QStringList());
        TNotaNFe autorizada = n;
        autorizada.Protocolo = NotaTeste::Protocolo(n.Chave());
        EXPECT_EQ(RegrasNFeTeste::ConferirAutorizada(autorizada.GravarProc()), QStringList());
    }
}

TEST(RegrasNFeTeste, EachBrokenRuleIsReportedWithItsCode)
{
    struct Case
    {
        const char *caso;
        int modelo;
        // Edits the built note and nothing recomputes the rest. The Id keeps the old key, so
        // changing cNF or nNF also brings A02 502.
        std::function<void(TNotaNFe &)> quebra;
        // Compared whole, so the order counts: number and key first, then items, totals and
        // payments, as ConferirNFe reports them.
        QStringList regras;
        QMap<int, int> origens;
    };
    const Case cases[] = {
        {"IPI in an NFC-e",
         65,
         [](TNotaNFe &n) {
             // The group has no IPITrib, so the summed vIPI stays zero and the totals still agree;
             // only the group's presence is reported.
             No(n, "det/imposto").Grupo(QStringLiteral("IPI")).Campo(QStringLiteral("cEnq"), QStringLiteral("999"));
         },
         {"O01-10 742"}},
        {"IPI in an NF-e",
         55,
         [](TNotaNFe &n) {
             No(n, "det/imposto").Grupo(QStringLiteral("IPI")).Campo(QStringLiteral("cEnq"), QStringLiteral("999"));
         },
         {}},
        {"cNF of the note's number",
         55,
         [](TNotaNFe &n) { No(n, "ide/cNF").Texto = QStringLiteral("00000123"); },
         {"B03-10 897", "A02 502"}},
        {"cNF of an ascending run",
         65,
         [](TNotaNFe &n) { No(n, "ide/cNF").Texto = QStringLiteral("34567890"); },
         {"B03-10 897", "A02 502"}},
        {"an Id of another note", 55, [](TNotaNFe &n) { No(n, "ide/nNF").Texto = QStringLiteral("124"); }, {"A02 502"}},
        {"a CST from the Simples Nacional",
         55,
         [](TNotaNFe &n) {
             // The reference is taken before the renaming, after which the old path would no
             // longer lead here. Only one item changes, hence a single N12.
             TNoXML &g = No(n, "det/imposto/ICMS/ICMSSN102");
             g.Nome = QStringLiteral("ICMS40");
             g.Filho(QStringLiteral("CSOSN"))->Nome = QStringLiteral("CST");
         },
         {"N12 590"}},
        {"a CSOSN from the normal regime",
         55,
         [](TNotaNFe &n) { No(n, "emit/CRT").Texto = QStringLiteral("3"); },
         {"N12a 591", "N12a 591"}},
        {"another origin than the item's", 55, [](TNotaNFe &) {}, {"N11 -"}, {{1, 1}}},
        {"vProd a cent over",
         55,
         [](TNotaNFe &n) { No(n, "total/ICMSTot/vProd").Texto = QStringLiteral("437.31"); },
         {"W07-10 564", "W16-10 610"}},
        {"an item out of the total",
         55,
         [](TNotaNFe &n) { No(n, "det/prod/indTot").Texto = QStringLiteral("0"); },
         {"W07-10 564"}},
        {"vICMS without the items",
         55,
         [](TNotaNFe &n) { No(n, "total/ICMSTot/vICMS").Texto = QStringLiteral("1.00"); },
         {"W04-10 532"}},
        {"vNF without the discount",
         55,
         [](TNotaNFe &n) {
             // The discount goes into both the item and its total, so W10-10 holds. The formula
             // then gives 436.30 against the vNF of 437.30 left as it was, and only W16-10 fails.
             No(n, "det/prod").Campo(QStringLiteral("vDesc"), QStringLiteral("1.00"));
             No(n, "total/ICMSTot/vDesc").Texto = QStringLiteral("1.00");
         },
         {"W16-10 610"}},
        {"payments below vNF",
         65,
         [](TNotaNFe &n) { No(n, "pag/detPag/vPag").Texto = QStringLiteral("437.29"); },
         {"YA03 865"}},
        {"payments over vNF without change",
         65,
         [](TNotaNFe &n) { No(n, "pag/detPag/vPag").Texto = QStringLiteral("440.00"); },
         {"YA09 866"}},
        {"a wrong change",
         65,
         [](TNotaNFe &n) {
             // The excess is 440.00 - 437.30 = 2.70. With a vTroco present but of 9.00 the failure
             // is 869, not the 866 of a missing change.
             No(n, "pag/detPag/vPag").Texto = QStringLiteral("440.00");
             No(n, "pag").Campo(QStringLiteral("vTroco"), QStringLiteral("9.00"));
         },
         {"YA09 869"}},
        {"Outros without its description on an NF-e",
         55,
         [](TNotaNFe &n) { No(n, "pag/detPag/tPag").Texto = QStringLiteral("99"); },
         {"YA02a 441"}},
        {"Outros with a description of one character on an NFC-e",
         65,
         [](TNotaNFe &n) {
             // One character is below the minimum of 2, so xPag being present is not enough.
             No(n, "pag/detPag/tPag").Texto = QStringLiteral("99");
             No(n, "pag/detPag").Campo(QStringLiteral("xPag"), QStringLiteral("X"));
         },
         {"YA02a 441"}},
        {"Outros with its description",
         65,
         [](TNotaNFe &n) {
             No(n, "pag/detPag/tPag").Texto = QStringLiteral("99");
             No(n, "pag/detPag").Campo(QStringLiteral("xPag"), QStringLiteral("Carnê da loja"));
         },
         {}},
        {"the right change",
         65,
         [](TNotaNFe &n) {
             No(n, "pag/detPag/vPag").Texto = QStringLiteral("440.00");
             No(n, "pag").Campo(QStringLiteral("vTroco"), QStringLiteral("2.70"));
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        // Built anew for each case, so no edit carries over. The amounts in the table, such as
        // 437.29, 437.31 and the change of 2.70, hold only while vNF is 437.30.
        TNotaNFe n = NotaTeste::Nota(c.modelo);
        // 2 x 199.90 + 1.5 x 25.00.
        ASSERT_EQ(No(n, "total/ICMSTot/vNF").Texto, QStringLiteral("437.30"));
        c.quebra(n);
        // The note is written out and parsed again, so the rules judge the XML itself and not the
        // tree that was edited.
        const std::unique_ptr<RegrasNFeTeste::No> raiz = RegrasNFeTeste::Ler(n.GravarNFe(true));
        ASSERT_TRUE(raiz);
        // Ler returns an unnamed node above the document's root element, so NFe is looked up as
        // its child.
        EXPECT_EQ(Regras(RegrasNFeTeste::ConferirNFe(*raiz->Filho(QStringLiteral("NFe")), c.origens)), c.regras);
    }
}

TEST(RegrasNFeTeste, AnAuthorisedNoteHasTheProtocolOfItsOwnKey)
{
    const TNotaNFe n = NotaTeste::Nota(55);
    QString outra = n.Chave();
    // Position 30 falls within nNF, which takes positions 25 to 33 of the key. Swapping 9 for 8
    // and any other digit for 9 makes sure the key differs.
    outra[30] = outra[30] == QLatin1Char('9') ? QLatin1Char('8') : QLatin1Char('9');
    struct Case
    {
        const char *caso;
        std::function<void(TProtNFe &)> muda;
        // The start of the one line expected, or null where the protocol must pass.
        const char *falha;
    };
    const Case cases[] = {
        {"of another key", [&outra](TProtNFe &p) { p.chNFe = outra; }, "protocolo da chave"},
        {"without nProt", [](TProtNFe &p) { p.nProt.clear(); }, "protocolo sem nProt"},
        {"of a refusal", [](TProtNFe &p) { p.cStat = QStringLiteral("204"); }, "protocolo com cStat 204"},
        {"authorised late", [](TProtNFe &p) { p.cStat = QStringLiteral("150"); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        TNotaNFe autorizada = n;
        TProtNFe p = NotaTeste::Protocolo(n.Chave());
        c.muda(p);
        autorizada.Protocolo = p;
        const QStringList falhas = RegrasNFeTeste::ConferirAutorizada(autorizada.GravarProc());
        if (c.falha) {
            // Exactly one line shows that the change broke nothing else, and stopping here keeps
            // first() from running on an empty list.
            ASSERT_EQ(falhas.size(), 1) << falhas.join(QLatin1Char('\n')).toStdString();
            // Only the start is compared, since the rest of a line can hold the keys.
            EXPECT_TRUE(falhas.first().startsWith(QLatin1String(c.falha))) << falhas.first().toStdString();
        } else {
            EXPECT_EQ(falhas, QStringList());
        }
    }
    // A bare NFe has no nfeProc element, so the check returns before comparing key, cStat or
    // nProt. The note's own rules have run by then and add nothing, which leaves this single line.
    EXPECT_EQ(RegrasNFeTeste::ConferirAutorizada(n.GravarNFe(true)),
              QStringList{QStringLiteral("nfeProc sem protocolo")});
}

} // namespace

} // namespace Teste_RegrasNFeTeste
