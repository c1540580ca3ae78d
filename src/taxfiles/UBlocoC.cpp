/*
 * Builds block C of the EFD file from the movements of the period, choosing registers by profile
 * and by the ECF and LMC switches. GetStrings drives the run: it clears the collected state, calls
 * the register methods in file order and closes the block. For NF-e and NFC-e, RegC100 first has
 * the item groups, sums and tank rows loaded into hashes keyed by movement, and the child
 * registers are written from those. The C300, C800 and C860 families are instead built as objects
 * in lists, completed by follow-up queries and then flattened into lines.
 */
#include "taxfiles/UBlocoC.h"

#include "core/Currency.h"
#include "core/UConexao.h"
#include "core/UValidadores.h"
#include "fiscal/TotalDocumento.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UCreditoICMS.h"

#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <tuple>
#include <vector>

namespace UBlocoC {

namespace {

using UBaseEFD::AbrirConsulta;
using UBaseEFD::DecimalCampo;
using UBaseEFD::TextoCampo;

const QString UBlocoC_Data = QStringLiteral("ddmmyyyy");

// The NF-e and NFC-e of the period, in the situations and directions block C writes; every value
// is bound (the dates, the kinds, the situations and the directions, in this order).
const QString UBlocoC_Filtro = QStringLiteral("m.dtMovimentacao BETWEEN ? AND ? AND m.tpNota IN (?, ?) "
                                              "AND m.stMov IN (?, ?, ?) AND m.modoMov IN (?, ?)");

// The nine values match the question marks of UBlocoC_Filtro one for one. The letter E occurs
// twice with two meanings: the first belongs to stMov, next to C and R, and the last to modoMov,
// next to S. Callers that need more conditions append their values, so the extra SQL has to come
// after the filter.
QVariantList UBlocoC_Valores(const QDate &inicio, const QDate &fim)
{
    return {inicio,
            fim,
            QStringLiteral("NFe"),
            QStringLiteral("NFCe"),
            QStringLiteral("E"),
            QStringLiteral("C"),
            QStringLiteral("R"),
            QStringLiteral("S"),
            QStringLiteral("E")};
}

// An NF-e or NFC-e holds no cancelled item: its registers sum the items of the note, as block E
// and the SINTEGRA file do (a literal, no bound value).
const QString UBlocoC_ItemValido = QStringLiteral(" AND i.cancelado = 'N'");

// The third-party NF-e (key model 55) whose items are listed, on top of the filter above.
const QString UBlocoC_FiltroTerceiros = QStringLiteral(" AND m.docProprio = ? AND SUBSTRING(m.chaveNFe, 21, 2) = ?");

// The two added values must stay last and in this order, because both statements that use them
// place UBlocoC_FiltroTerceiros after UBlocoC_Filtro. UBlocoC_ItemValido stands between the two
// but binds nothing.
QVariantList UBlocoC_ValoresTerceiros(const QDate &inicio, const QDate &fim)
{
    QVariantList v = UBlocoC_Valores(inicio, fim);
    v << QStringLiteral("N") << QStringLiteral("55");
    return v;
}

// An exact integer column (a product of scaled amounts summed by the database).
__int128 UBlocoC_Inteiro(const QSqlQuery &q, int coluna)
{
    // A SUM over rows without a single non-null value comes back as NULL and counts as zero here.
    const QVariant v = q.value(coluna);
    if (v.isNull()) {
        return 0;
    }
    // Going through text keeps a double from rounding a large sum. A fraction the server appends
    // is cut, so "60000000.00" is read as 60000000. The sum has to fit in 64 bits, although the
    // result is 128 bits wide for the division that follows.
    QString s = v.toString();
    const qsizetype ponto = s.indexOf(QLatin1Char('.'));
    if (ponto >= 0) {
        s.truncate(ponto);
    }
    return __int128(s.toLongLong());
}

// The model-02 notes of the period (the dates, the kind, the direction and the situation).
const QString UBlocoC_FiltroNVC =
    QStringLiteral("m.dtMovimentacao BETWEEN ? AND ? AND m.tpNota = ? AND m.modoMov = ? AND m.stMov = ?");

// Only the situation varies between callers: RegC300, RegC320 and RegC350 ask for the emitted
// notes (E), RegC310 for the cancelled ones (C).
QVariantList UBlocoC_ValoresNVC(const QDate &inicio, const QDate &fim, const QString &stMov)
{
    return {inicio, fim, QStringLiteral("NVC"), QStringLiteral("S"), stMov};
}

// An item's goods value rounded by the database, then with its charges (and, for the item value,
// less its discount).
const QString UBlocoC_Mercadoria = QStringLiteral("ROUND(COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0), 2)");
// Starts with its own plus sign so that it can be appended directly to another expression. Each
// COALESCE matters: one NULL charge would make the whole item NULL, and SUM would then skip its
// goods value too.
const QString UBlocoC_Encargos =
    QStringLiteral(" + COALESCE(i.valAcrecimo, 0) + COALESCE(i.valFrete, 0) + COALESCE(i.valSeguro, 0) "
                   "+ COALESCE(i.valOutrasDespesas, 0)");
// For 2 units at 10.00 with a discount of 1.00 and freight of 3.00 this gives 22.00, while
// UBlocoC_ValorOperacao gives 23.00. These constants are initialised in the order they are
// written, so the parts must stay above the expressions built from them.
const QString UBlocoC_ValorItem =
    UBlocoC_Mercadoria + QStringLiteral(" - COALESCE(i.valDesconto, 0)") + UBlocoC_Encargos;
const QString UBlocoC_ValorOperacao = UBlocoC_Mercadoria + UBlocoC_Encargos;
// The base times the reduction percentage: a base of 200.00 with 10 percent gives 20.00. Each item
// is rounded to cents before the callers sum.
const QString UBlocoC_Reducao = QStringLiteral("ROUND(COALESCE(i.bcICMS, 0) * COALESCE(i.pRedICMS, 0) / 100, 2)");

// The CF-e exits of the period, in every situation (the dates, the kind and the direction).
const QString UBlocoC_FiltroCFe = QStringLiteral("m.dtMovimentacao BETWEEN ? AND ? AND m.tpNota = ? AND m.modoMov = ?");

// No situation is bound here, so cancelled CF-e come along as well. RegC890 appends the situation
// it wants as a fifth value.
QVariantList UBlocoC_ValoresCFe(const QDate &inicio, const QDate &fim)
{
    return {inicio, fim, QStringLiteral("CFe"), QStringLiteral("S")};
}

// The column order is a contract with two readers that put their own keys in front: RegC850 adds
// one key and reads these columns from 1 to 6, RegC890 adds two and reads them from 2 to 7. The
// text ends in WHERE, so a filter has to follow it directly.
const QString UBlocoC_ItensCFe =
    QStringLiteral("i.cstICMS, i.codCfop, i.pICMS, "
                   "SUM(COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0) + COALESCE(i.valAcrecimo, 0) "
                   "- COALESCE(i.valDesconto, 0)), SUM(i.bcICMS), SUM(i.vICMS) "
                   "FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE ");

// A decimal read as the text the server writes: the driver would first parse every DECIMAL
// value as a double only to hand the text back, and the money is read from the text anyway.
QString UBlocoC_Texto(const QString &expressao)
{
    return QStringLiteral("CAST(") + expressao + QStringLiteral(" AS CHAR)");
}

// Keeps the order of the list, since the callers read the result columns by position.
QString UBlocoC_Textos(const QStringList &expressoes)
{
    QStringList t;
    for (const QString &e : expressoes) {
        t << UBlocoC_Texto(e);
    }
    return t.join(QStringLiteral(", "));
}

// C100 IND_FRT: the document's own freight mode, whether a freight value is charged or not. From
// 01/01/2018 (layout 012 on, so every layout this file writes) the field takes the NF-e 4.00
// modFrete codes as they are: 0 hired by the sender (CIF), 1 hired by the recipient (FOB), 2 by
// third parties, 3 and 4 own transport of the sender or of the recipient, 9 no transport (Guia
// Prático EFD ICMS/IPI 3.1.1, C100 field 17). An NFC-e goes with modFrete 9 always; a stored
// mode outside the table is none.
QString UBlocoC_IndicadorFrete(const QString &modelo, const QString &modFrete)
{
    const QString m = modFrete.trimmed();
    // The length has to be checked as well as the membership: contains() would accept an empty
    // text, and also "01" as a piece of "012349". So " 1 " gives 1, while "5", "01" and a blank
    // all give 9.
    if (modelo == QLatin1String("65") || m.size() != 1 || !QStringLiteral("012349").contains(m)) {
        return QStringLiteral("9");
    }
    return m;
}

const QString UBlocoC_SemFabricacao = QStringLiteral("O númeo de fabricação do MFE está em branco");

// A device serial number as an integer: digits only, no more than fit. A number that is not
// one becomes an error line instead of ending the run.
bool UBlocoC_NumeroSat(const QString &texto, qint64 &numero)
{
    const QString s = texto.trimmed();
    // Eighteen digits is the longest text that fits in 64 bits whatever its digits are, so the
    // conversion below can't overflow.
    if (s.isEmpty() || s.size() > 18) {
        return false;
    }
    // Comparing with '0' and '9' refuses signs and inner spaces, and also the digits of other
    // scripts that isDigit would accept.
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    // Leading zeros are lost here: "000123" becomes 123. On the paths that return false the
    // caller's number is left as it was.
    numero = s.toLongLong();
    return true;
}

// Carries the stored text into the message so that the user can find the device. Both callers
// report a blank number beforehand with UBlocoC_SemFabricacao.
QString UBlocoC_NaoNumerico(const QString &texto)
{
    return QStringLiteral("O número de fabricação do MFE não é um número: ") + texto.trimmed();
}

} // namespace

TBlocoC::TBlocoC(TConexao *conector) : TBaseEFD(conector) {}

// Gives the SQL expression that yields the CST, according to OrigemCSTs and the company's CRT. A
// statement that groups by it must use the same text in SELECT, GROUP BY and ORDER BY, as
// CarregarC190 and the C490 query do.
QString TBlocoC::ColunaCst(const char *coluna) const
{
    return UBaseEFD::ColunaCst(OrigemCSTs, coluna, ::Empresa.CRT);
}

// The order of the calls is the order of the lines in the file. Profile A gets C350 and C800,
// profile B gets C300 and C860, and any other profile gets none of the four. C400 depends on its
// own switch, and RegC400 looks at the profile again for its child registers. The settings
// (period, profile, switches, CST origin) have to be in place before the call.
const QStringList &TBlocoC::GetStrings()
{
    Clear();
    // Each run collects its own totals: a second run of the same file object must not hand
    // block E the documents twice.
    LstC190.Clear();
    fGrupos.clear();
    fSomas.clear();
    fItens.clear();
    fTanques.clear();
    Detalhe(QStringLiteral("Gerando Registro C001"));
    RegC001();
    Detalhe(QStringLiteral("Gerando Registro C100"));
    RegC100();
    // Cleared whatever the profile is, so that a run with another profile doesn't keep the groups
    // of the run before. The C800 and C860 lists are treated the same way further down.
    LstC300.Clear();
    fGrupoNota.clear();
    if (Perffil == QLatin1String("B")) {
        Detalhe(QStringLiteral("Gerando Registro C300"));
        // RegC300 has to come first: it creates the groups to which RegC310 attaches the cancelled
        // numbers and RegC320 the summaries. The lines are taken from the groups after both have
        // finished.
        RegC300();
        RegC310();
        RegC320();
        for (uBlocoC_300::TC300 *c : LstC300) {
            for (const QString &l : c->GetRegistros()) {
                Add(l);
            }
        }
        // The map from note to group serves RegC320 alone, so it can go once the lines are
        // written.
        fGrupoNota.clear();
    }
    if (Perffil == QLatin1String("A")) {
        Detalhe(QStringLiteral("Gerando Registro C350"));
        RegC350();
    }
    if (GravarDadosECF) {
        Detalhe(QStringLiteral("Gerando Registro C400"));
        RegC400();
    }
    LstC800.Clear();
    LstC860.Clear();
    fChavesC860.clear();
    if (Perffil == QLatin1String("A")) {
        Detalhe(QStringLiteral("Gerando Registro C800"));
        // RegC850 attaches its summaries to the documents RegC800 accepted, so the two can't trade
        // places, and the lines are read after both.
        RegC800();
        RegC850();
        for (uBlocoC_800::TC800 *c : LstC800) {
            for (const QString &l : c->GetRegistros()) {
                Add(l);
            }
        }
    }
    if (Perffil == QLatin1String("B")) {
        Detalhe(QStringLiteral("Gerando Registro C860"));
        // RegC890 finds its parents through the list and the keys that RegC860 leaves behind.
        RegC860();
        RegC890();
        for (uBlocoC_860::TC860 *c : LstC860) {
            for (const QString &l : c->GetRegistros()) {
                Add(l);
            }
        }
    }
    Detalhe(QStringLiteral("Gerando Registro C990"));
    RegC990();
    // The per-note caches are no longer needed once the lines exist. LstC190 is left filled on
    // purpose, because block E takes its totals from there.
    fGrupos.clear();
    fSomas.clear();
    fItens.clear();
    fTanques.clear();
    return Linhas();
}

void TBlocoC::RegC001()
{
    AbrirBloco(QStringLiteral("C"));
}

// C990 carries the number of lines of the block, so it has to be written after all the others.
void TBlocoC::RegC990()
{
    FecharBloco(QStringLiteral("C"));
}

// Reads the item summaries of the whole period in one statement, one row per note, CST, CFOP and
// rate. Each row feeds two caches keyed by movement: fSomas gets the plain item sums, fGrupos the
// values as they will be written. The extra stMov condition at the end narrows the shared filter
// to effective notes, so a cancelled note has no entry in either cache.
void TBlocoC::CarregarC190()
{
    const QString cst = ColunaCst("cstICMS");
    // The FCP and the base reduction are summed item by item as exact integers (cents times
    // thousandths or hundredths), so a group mixing rates gets the sum of its items' shares.
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idMovimentacao, ") + cst + QStringLiteral(", i.codCfop, ") +
            UBlocoC_Texto(QStringLiteral("i.pICMS")) + QStringLiteral(", MAX(m.uf), ") +
            UBlocoC_Textos(
                {QStringLiteral("SUM(i.subTotal)"), QStringLiteral("SUM(i.valDesconto)"),
                 QStringLiteral("SUM(i.valAcrecimo)"), QStringLiteral("SUM(i.valFrete)"),
                 QStringLiteral("SUM(i.valSeguro)"), QStringLiteral("SUM(i.valOutrasDespesas)"),
                 QStringLiteral("SUM(i.vIPI)"), QStringLiteral("SUM(i.vICMSST)"), QStringLiteral("SUM(i.bcICMS)"),
                 QStringLiteral("SUM(i.vICMS)"), QStringLiteral("SUM(i.bcICMSST)"),
                 QStringLiteral("SUM(CASE WHEN i.bcICMSST > 0 THEN i.vICMSST END)"),
                 QStringLiteral("SUM(ROUND(i.bcICMS * 100) * ROUND(i.pRedICMS * 100))"),
                 QStringLiteral("SUM(ROUND(i.bcICMS * 100) * ROUND(i.pFCPUFDest * 1000))"),
                 QStringLiteral("SUM(ROUND(i.bcICMS * 100) * "
                                "  ROUND(GREATEST(COALESCE(i.pICMSUFDest, 0) - COALESCE(i.pICMS, 0), 0) "
                                "* 1000))"),
                 QStringLiteral("SUM(i.vFCP)"), QStringLiteral("SUM(i.vFCPST)"), QStringLiteral("SUM(i.vFCPSTRet)")}) +
            QStringLiteral(" FROM itens i JOIN produtos p ON p.idProduto = i.idProduto "
                           "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE ") +
            UBlocoC_Filtro + UBlocoC_ItemValido + QStringLiteral(" AND m.stMov = ? GROUP BY i.idMovimentacao, ") + cst +
            QStringLiteral(", i.codCfop, i.pICMS ORDER BY i.idMovimentacao, ") + cst +
            QStringLiteral(", i.codCfop, i.pICMS"),
        UBlocoC_Valores(DataInicio, DataFim) << QStringLiteral("E"));
    // The columns are read by position: 0 to 4 are the keys and the state, 5 to 12 the parts of
    // the operation value, 13 to 16 the bases and taxes, 17 to 19 the exact integer products and
    // 20 to 22 the FCP values. A column inserted in the middle of the SELECT shifts all that
    // follow it.
    while (q.next()) {
        // The document's item sums as they stand, before an entry's fields are cleared below.
        TSomasNota &somas = fSomas[q.value(0).toLongLong()];
        somas.Bc += DecimalCampo(q, 13);
        somas.V += DecimalCampo(q, 14);
        somas.BcSt += DecimalCampo(q, 15);
        // Column 12 is the ST of all items of the row. The group below takes column 16 instead,
        // which counts the ST of items with an ST base.
        somas.VSt += DecimalCampo(q, 12);
        TGrupoC190 g;
        g.Cst = TextoCampo(q, 1);
        g.Cfop = TextoCampo(q, 2);
        g.PIcms = DecimalCampo(q, 3);
        g.Uf = TextoCampo(q, 4);
        // Cents x thousandths of a percent: 1e-7 of the amount, to four decimals.
        // The EC 87/15 shares belong to the destination state: they go in C101 and E300/E310,
        // never in the operation's own ICMS of C190 (Guia Prático, C101 and C190).
        g.Fcp = Currency::fromRaw(Currency::roundedQuotient(UBlocoC_Inteiro(q, 18), 1000));
        // A base of 100.00 with 18 percent at the destination and 12 percent on the item gives
        // 10,000 cents x 6,000 thousandths = 60,000,000, and divided by 1000 that is 60,000 raw,
        // or 6.0000. GREATEST holds the difference at zero when the destination rate is the lower
        // one.
        g.Difal = Currency::fromRaw(Currency::roundedQuotient(UBlocoC_Inteiro(q, 19), 1000));
        // These three are the FCP amounts stored on the items themselves and go to C191. They are
        // separate from g.Fcp, which is worked out from the destination rate and goes to C101.
        g.VFcp = DecimalCampo(q, 20);
        g.VFcpSt = DecimalCampo(q, 21);
        g.VFcpRet = DecimalCampo(q, 22);
        // VL_OPR: goods, charges, ST, FCP-ST and IPI, less discounts.
        g.VlOpr = DecimalCampo(q, 5) - DecimalCampo(q, 6) + DecimalCampo(q, 7) + DecimalCampo(q, 8) +
                  DecimalCampo(q, 9) + DecimalCampo(q, 10) + DecimalCampo(q, 11) + DecimalCampo(q, 12) + g.VFcpSt;
        g.BcIcms = DecimalCampo(q, 13);
        g.ValIcms = DecimalCampo(q, 14);
        g.BcIcmsSt = DecimalCampo(q, 15);
        g.ValIcmsSt = DecimalCampo(q, 16);
        // Cents x hundredths of a percent: 1e-6 of the amount.
        g.RedBcIcms = Currency::fromRaw(Currency::roundedQuotient(UBlocoC_Inteiro(q, 17), 100));
        g.ValIpi = DecimalCampo(q, 11);
        // On entries the tax values are informed only where the buyer has the right to the
        // credit (Guia Prático, C170/C190): the rate goes with them, as on the C170 lines.
        if (UCreditoICMS::Entrada(g.Cfop)) {
            // Rate, base, tax and reduction are cleared together, while the operation value and
            // the IPI of the group stay.
            if (!UCreditoICMS::CreditaIcms(g.Cfop, g.Cst, ::Empresa.CRT)) {
                g.PIcms = Currency();
                g.BcIcms = Currency();
                g.ValIcms = Currency();
                g.RedBcIcms = Currency();
            }
            // The ST credit is judged apart from the ICMS credit: an entry may lose one pair and
            // keep the other.
            if (!UCreditoICMS::CreditaSt(g.Cfop, g.Cst)) {
                g.BcIcmsSt = Currency();
                g.ValIcmsSt = Currency();
            }
        }
        // Groups that met once their rate was cleared become one.
        QList<TGrupoC190> &grupos = fGrupos[q.value(0).toLongLong()];
        bool unido = false;
        for (TGrupoC190 &o : grupos) {
            // Two rows of a note with one CST and CFOP, at 12 and 18 percent, both have rate 0
            // after losing their credit. The second is then added to the first, so the note gets a
            // single C190 line for that key. Every amount field of the group has to be listed
            // here, or its share of the second row is lost.
            if (o.Cst == g.Cst && o.Cfop == g.Cfop && o.PIcms == g.PIcms) {
                o.VlOpr += g.VlOpr;
                o.BcIcms += g.BcIcms;
                o.ValIcms += g.ValIcms;
                o.BcIcmsSt += g.BcIcmsSt;
                o.ValIcmsSt += g.ValIcmsSt;
                o.RedBcIcms += g.RedBcIcms;
                o.ValIpi += g.ValIpi;
                o.Fcp += g.Fcp;
                o.Difal += g.Difal;
                o.VFcp += g.VFcp;
                o.VFcpSt += g.VFcpSt;
                o.VFcpRet += g.VFcpRet;
                unido = true;
                break;
            }
        }
        if (!unido) {
            grupos.append(g);
        }
    }
}

// Loads the items of third-party model 55 notes into fItens and, with the fuel book on, their
// quantities per tank into fTanques. RegC170 and RegC171 look them up later by movement. The joins
// are inner, so an item is listed if its product and its CFOP are both in their tables. Cancelled
// notes pass the filter too, but RegC100 asks for the items of effective notes alone.
void TBlocoC::CarregarC170()
{
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idMovimentacao, i.idProduto, p.nome, p.un, i.qtde, i.subTotal, i.valDesconto, "
                       "cf.estoque, ") +
            ColunaCst("cstICMS") +
            QStringLiteral(", i.codCfop, m.idNatOp, i.bcICMS, i.pICMS, i.vICMS, i.bcICMSST, i.pICMSST, i.vICMSST, "
                           "i.cstIPI, i.bcIPI, i.pIPI, i.vIPI, ") +
            ColunaCst("cstPIS") + QStringLiteral(", i.bcPIS, i.pPIS, i.vPIS, ") + ColunaCst("cstCOFINS") +
            QStringLiteral(", i.bcCOFINS, i.pCOFINS, i.vCOFINS "
                           "FROM itens i JOIN produtos p ON p.idProduto = i.idProduto "
                           "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "JOIN cfops cf ON cf.codCfop = i.codCfop WHERE ") +
            UBlocoC_Filtro + UBlocoC_ItemValido + UBlocoC_FiltroTerceiros +
            QStringLiteral(" ORDER BY i.idMovimentacao, i.idMovimentacaoItem"),
        UBlocoC_ValoresTerceiros(DataInicio, DataFim));
    while (q.next()) {
        TItemC170 it;
        it.IdProduto = TextoCampo(q, 1);
        it.Nome = TextoCampo(q, 2);
        it.Un = TextoCampo(q, 3);
        it.Qtde = DecimalCampo(q, 4);
        it.SubTotal = DecimalCampo(q, 5);
        it.ValDesconto = DecimalCampo(q, 6);
        // Kept as a QVariant so that a null remains distinguishable until RegC170 writes the
        // field; there a null becomes 0.
        it.IndMov = q.value(7);
        it.CstIcms = TextoCampo(q, 8);
        it.Cfop = TextoCampo(q, 9);
        // Also kept as a QVariant, because RegC170 must tell a missing nature of operation from a
        // number.
        it.IdNatOp = q.value(10);
        it.BcIcms = DecimalCampo(q, 11);
        it.PIcms = DecimalCampo(q, 12);
        it.VIcms = DecimalCampo(q, 13);
        it.BcIcmsSt = DecimalCampo(q, 14);
        it.PIcmsSt = DecimalCampo(q, 15);
        it.VIcmsSt = DecimalCampo(q, 16);
        it.CstIpi = TextoCampo(q, 17);
        it.BcIpi = DecimalCampo(q, 18);
        it.PIpi = DecimalCampo(q, 19);
        it.VIpi = DecimalCampo(q, 20);
        it.CstPis = TextoCampo(q, 21);
        it.BcPis = DecimalCampo(q, 22);
        it.PPis = DecimalCampo(q, 23);
        it.VPis = DecimalCampo(q, 24);
        it.CstCofins = TextoCampo(q, 25);
        it.BcCofins = DecimalCampo(q, 26);
        it.PCofins = DecimalCampo(q, 27);
        it.VCofins = DecimalCampo(q, 28);
        // The credit flags are worked out for entry CFOPs. RegC170 shows the ICMS and ST values of
        // an item if the matching flag is set.
        if (UCreditoICMS::Entrada(it.Cfop)) {
            it.CreditoIcms = UCreditoICMS::CreditaIcms(it.Cfop, it.CstIcms, ::Empresa.CRT);
            it.CreditoSt = UCreditoICMS::CreditaSt(it.Cfop, it.CstIcms);
        }
        // Appending keeps the order of the query, and RegC170 numbers the items by their place in
        // this list.
        fItens[q.value(0).toLongLong()].append(it);
    }
    // With the fuel book off the tank query is spared; RegC171 makes the same test before it looks
    // anything up.
    if (!GravarDadosLMC) {
        return;
    }
    // A null tank and tank 0 stay two groups, both written as tank 0.
    QSqlQuery t = AbrirConsulta(fConector,
                                QStringLiteral("SELECT i.idMovimentacao, i.idProduto, COALESCE(i.idTanque, 0), "
                                               "SUM(i.qtde) FROM itens i "
                                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE ") +
                                    UBlocoC_Filtro + UBlocoC_ItemValido + UBlocoC_FiltroTerceiros +
                                    QStringLiteral(" GROUP BY i.idMovimentacao, i.idProduto, i.idTanque "
                                                   "ORDER BY i.idMovimentacao, i.idProduto, i.idTanque"),
                                UBlocoC_ValoresTerceiros(DataInicio, DataFim));
    while (t.next()) {
        // Rounding comes before the integer division, which would otherwise just drop the
        // fraction: 1234.56 becomes 1235 rather than 1234.
        const Currency soma = DecimalCampo(t, 3).rounded(0);
        // The product id goes into the key as text, read the same way as the item's IdProduto, so
        // that the lookup in RegC171 matches.
        fTanques[qMakePair(t.value(0).toLongLong(), TextoCampo(t, 1))].append(
            qMakePair(t.value(2).toLongLong(), soma.raw() / Currency::Scale));
    }
}

// Writes one C100 per note, followed by its children in the order C101, C170, C190. The problems
// found on the way go to the error list and don't hold the line back. A note that isn't effective
// keeps its number, key and situation, and most other fields are withheld through the last
// argument of GetStrEFD.
void TBlocoC::RegC100()
{
    // The receivables give IND_PGTO, looked up by origin per document of the period, so the
    // statement reads the month, not every receivable the shop ever had. The item sums that
    // decide whether an exit shows its ICMS and ST fields come with its C190 groups.
    QVariantList valores{QStringLiteral("MOV")};
    // "MOV" has to stay ahead of the filter's values, because its question mark is in the SELECT
    // list and theirs are in the WHERE clause.
    valores += UBlocoC_Valores(DataInicio, DataFim);
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.idMovimentacao, m.modoMov, m.stMov, m.docProprio, m.idPessoa, m.serie, m.numNF, "
                       "m.chaveNFe, m.dtEmissao, m.dtMovimentacao, ") +
            UBlocoC_Textos({TotalDocumento::Sql(QStringLiteral("m")), QStringLiteral("m.valDesconto"),
                            QStringLiteral("m.totalBruto"), QStringLiteral("m.valFrete")}) +
            QStringLiteral(", m.modFrete, ") +
            UBlocoC_Textos({QStringLiteral("m.valSeguro"), QStringLiteral("m.valOutrasDespesas"),
                            QStringLiteral("m.valIPI"), QStringLiteral("m.valPIS"), QStringLiteral("m.valCOFINS")}) +
            QStringLiteral(", EXISTS (SELECT 1 FROM contas ct WHERE ct.tpOrigem = ? "
                           "  AND ct.idOrigem = m.idMovimentacao), m.motivoCancelamento "
                           "FROM movimentacao m WHERE ") +
            UBlocoC_Filtro + QStringLiteral(" ORDER BY m.modoMov, m.dtMovimentacao, m.idMovimentacao"),
        valores);
    // This first step both tests for an empty period and positions the query on the first note,
    // which is why the loop below tests at its end; a plain while loop would skip that note. The
    // two cache queries don't run when there is nothing to write.
    if (!q.next()) {
        return;
    }
    CarregarC190();
    CarregarC170();
    do {
        const qint64 id = q.value(0).toLongLong();
        const QString idTexto = QString::number(id);
        const bool entrada = TextoCampo(q, 1) == QLatin1String("E");
        const bool efetivo = TextoCampo(q, 2) == QLatin1String("E");
        // A note the authority denied stays cancelled with its number and key, marked by its reason.
        const bool denegado = UBaseEFD::Denegado(TextoCampo(q, 2), TextoCampo(q, 21));
        const bool proprio = TextoCampo(q, 3) == QLatin1String("S");
        const QString idPessoa = TextoCampo(q, 4);
        const QString serie = TextoCampo(q, 5);
        const QString numNF = TextoCampo(q, 6);
        const QString chave = TextoCampo(q, 7);
        // The model comes from the access key, whose characters 21 and 22 hold it (index 20
        // counted from zero). A blank key leaves it empty, so the note is treated as neither model
        // 55 nor 65.
        const QString modelo = chave.mid(20, 2);
        const bool mod55 = modelo == QLatin1String("55");

        const QString reg = QStringLiteral("C100");
        // Each check reports and goes on, so one note can add several errors in a single run.
        if (serie.trimmed().isEmpty()) {
            AddErro(reg, idTexto, QStringLiteral("Campo serie em branco"));
        }
        if (numNF.trimmed().isEmpty()) {
            AddErro(reg, idTexto, QStringLiteral("Campo número em branco"));
        }
        if (chave.trimmed().isEmpty()) {
            AddErro(reg, idTexto, QStringLiteral("Falta a Chave da NFe"));
        }
        // An NF-e needs a participant; an NFC-e may be sold to an unnamed consumer and isn't
        // reported.
        if (mod55 && idPessoa.trimmed().isEmpty()) {
            AddErro(reg, idTexto, QStringLiteral("Sem Emitente\\Destinatario"));
        }
        // A blank key was reported just above, so it isn't validated a second time.
        if (!chave.trimmed().isEmpty()) {
            const TReturnBoolean r = TValidaChaveNFe(chave).GetResultado();
            if (r.HasError) {
                AddErro(reg, idTexto, r.Mensage);
            }
        }
        const bool comParticipante = efetivo && mod55;
        // Declarados holds what block 0 declared, so block 0 has to be generated first for this
        // test to work; without it the test is skipped. The id passes through TextoEFD to be
        // compared in the form in which it is written.
        if (comParticipante && Declarados && !idPessoa.trimmed().isEmpty() &&
            !Declarados->Participantes.contains(UBaseEFD::TextoEFD(idPessoa))) {
            AddErro(reg, idTexto,
                    QStringLiteral("Participante ") + idPessoa +
                        QStringLiteral(" sem registro 0150 no bloco 0 (falta o CPF/CNPJ)."));
        }

        // A CFOP or CST outside the tables cannot be classed as debit, credit or retention.
        if (efetivo) {
            for (const TGrupoC190 &g : fGrupos.value(id)) {
                if (!UCreditoICMS::CfopConhecido(g.Cfop)) {
                    AddErro(QStringLiteral("C190"), idTexto,
                            QStringLiteral("CFOP \"") + g.Cfop + QStringLiteral("\" desconhecido na nota ") + numNF +
                                QStringLiteral(" série ") + serie);
                }
                // Tested ahead of CstConhecido so that a blank code under a regime without ICMS
                // credit gets the message that tells the user where to enter the CSOSN, and not a
                // second one about an unknown CST.
                if (g.Cst.trimmed().isEmpty() && !UCreditoICMS::RegimeCredita(::Empresa.CRT)) {
                    AddErro(QStringLiteral("C190"), idTexto,
                            QStringLiteral("Sem CSOSN para o CFOP ") + g.Cfop + QStringLiteral(" da nota ") + numNF +
                                QStringLiteral(" série ") + serie +
                                QStringLiteral(": informe o CSOSN de entrada no cadastro do produto."));
                } else if (!UCreditoICMS::CstConhecido(g.Cst)) {
                    AddErro(QStringLiteral("C190"), idTexto,
                            QStringLiteral("CST do ICMS \"") + g.Cst + QStringLiteral("\" desconhecido na nota ") +
                                numNF + QStringLiteral(" série ") + serie);
                }
            }
        }
        // First of two passes over the same groups: the totals are needed now, since C100 stands
        // above its C190 lines. The call at the end of the loop writes those lines.
        const UBaseEFD::TC190 totais = efetivo ? RegC190(id, false) : UBaseEFD::TC190();
        const TSomasNota somas = efetivo ? fSomas.value(id) : TSomasNota();
        // An effective entry shows its ICMS fields even when they are zero. An exit shows them if
        // its items sum to a positive base and a positive tax: a base of 100.00 with a tax of 0.00
        // leaves both fields out.
        const bool icms = efetivo && (entrada || (somas.Bc > Currency() && somas.V > Currency()));
        // The ST pair of an exit stands whenever its items carry ST, own ICMS or not (CSOSN 201 to
        // 203, CST x30): C100's fields 23 and 24 are the sums of its C190's (Guia Prático, C100).
        const bool st = (entrada ? efetivo : efetivo && somas.BcSt > Currency() && somas.VSt > Currency()) && mod55;
        const Currency frete = DecimalCampo(q, 13);
        const Currency zero;

        QString l = QStringLiteral("|C100|");
        l += GetStrEFD(entrada ? QStringLiteral("0") : QStringLiteral("1"));
        l += GetStrEFD(proprio ? QStringLiteral("0") : QStringLiteral("1"));
        // The participant goes on effective model 55 notes. The same flag governs the IPI, PIS and
        // COFINS fields at the end of the line.
        l += GetStrEFD(idPessoa, comParticipante);
        l += GetStrEFD(modelo);
        // 00 is a regular document, 04 a denied one and 02 a cancelled one. Any situation other
        // than E that isn't recognised as denied ends up as 02, including R.
        l += GetStrEFD(efetivo ? QStringLiteral("00") : denegado ? QStringLiteral("04") : QStringLiteral("02"));
        // SER of an NF-e or NFC-e in its three positions, as in the access key ("001").
        const bool serieNumerica = !serie.trimmed().isEmpty() && serie.trimmed().size() <= 3 &&
                                   serie.trimmed().toInt() >= 0 &&
                                   serie.trimmed() == QString::number(serie.trimmed().toInt());
        // Series 1 goes out as 001. "01" and "A1" differ from their own number written back as
        // text, so they fail serieNumerica and are written as stored.
        l += GetStrEFD((mod55 || modelo == QLatin1String("65")) && serieNumerica
                           ? serie.trimmed().rightJustified(3, QLatin1Char('0'))
                           : serie);
        l += GetStrEFD(numNF);
        l += GetStrEFD(chave);
        l += GetStrEFD(q.value(8).toDate(), UBlocoC_Data, efetivo);
        l += GetStrEFD(q.value(9).toDate(), UBlocoC_Data, efetivo);
        // VL_DOC is the document's total, for an NF-e or NFC-e its vNF, ICMS ST included whatever
        // the note's "Somar ICMS ST ao Total" (Guia Prático EFD ICMS/IPI 3.1.x, C100 field 12,
        // "valor total do documento fiscal"; it is the sum of the VL_OPR of its C190s).
        l += GetStrEFD(DecimalCampo(q, 10), 2, efetivo);
        // Column 20 is the EXISTS flag of the query: 1 when contas has a row with this movement as
        // its origin (payment on terms), 0 otherwise (paid at sight).
        l += GetStrEFD(q.value(20).toInt() == 0 ? 0 : 1, efetivo);
        l += GetStrEFD(DecimalCampo(q, 11), 2, efetivo);
        // This zero is VL_ABAT_NT, for which the query reads no value.
        l += GetStrEFD(zero, 2, efetivo);
        l += GetStrEFD(DecimalCampo(q, 12), 2, efetivo);
        l += GetStrEFD(UBlocoC_IndicadorFrete(modelo, TextoCampo(q, 14)), efetivo);
        l += GetStrEFD(frete, 2, efetivo);
        l += GetStrEFD(DecimalCampo(q, 15), 2, efetivo);
        l += GetStrEFD(DecimalCampo(q, 16), 2, efetivo);
        // The four tax fields repeat the sums from RegC190, not the amounts on the note header, so
        // they agree with the C190 lines that follow.
        l += GetStrEFD(totais.BcIcms, 2, icms);
        l += GetStrEFD(totais.ValIcms, 2, icms);
        l += GetStrEFD(totais.BcIcmsSt, 2, st);
        l += GetStrEFD(totais.ValIcmsSt, 2, st);
        // VL_IPI is the sum of the C190's VL_IPI (Guia Prático, C100 field 25).
        l += GetStrEFD(totais.ValIpi, 2, comParticipante);
        l += GetStrEFD(DecimalCampo(q, 18), 2, comParticipante);
        l += GetStrEFD(DecimalCampo(q, 19), 2, comParticipante);
        // The two zeros are the PIS and COFINS withheld by tax substitution, which the query
        // doesn't read.
        l += GetStrEFD(zero, 2, comParticipante);
        l += GetStrEFD(zero, 2, comParticipante);
        Add(l);

        // A cancelled, denied or voided document (COD_SIT 02 to 05) takes no child register.
        if (efetivo && mod55 && !entrada) {
            RegC101(id);
        }
        // Items are listed for third-party notes alone; for the company's own notes the C190
        // summaries stand without them. CarregarC170 loads by the same two conditions.
        if (efetivo && !proprio && mod55) {
            RegC170(id);
        }
        if (efetivo) {
            // This pass writes the lines and adds the note to LstC190. Its return value repeats
            // the totais already used above and is dropped.
            RegC190(id, true, mod55);
        }
    } while (q.next());
}

// Writes the items CarregarC170 stored for the note, numbered from 1, each followed by its C171
// lines. A note with no stored items writes nothing.
void TBlocoC::RegC170(qint64 idMovimentacao)
{
    const auto it = fItens.constFind(idMovimentacao);
    if (it == fItens.constEnd()) {
        return;
    }
    const QString idTexto = QString::number(idMovimentacao);
    const Currency zero;
    int numero = 0;
    for (const TItemC170 &i : it.value()) {
        // Base, rate and tax stand or fall together: without credit, or with a base or tax that
        // isn't positive, all three are written as zero. The fields aren't left blank as they are
        // in C100.
        const bool icms = i.CreditoIcms && i.BcIcms > zero && i.VIcms > zero;
        const bool st = i.CreditoSt && i.BcIcmsSt > zero && i.VIcmsSt > zero;
        // Checks that block 0 has declared the product and the unit used here. As with the
        // participants, the test needs Declarados and an error doesn't stop the line.
        if (Declarados) {
            if (!Declarados->Itens.contains(UBaseEFD::TextoEFD(i.IdProduto))) {
                AddErro(QStringLiteral("C170"), idTexto,
                        QStringLiteral("Item ") + i.IdProduto +
                            QStringLiteral(" sem registro 0200 no bloco 0 (produto sem grupo ou item cancelado)."));
            }
            if (!Declarados->Unidades.contains(UBaseEFD::TextoEFD(i.Un))) {
                AddErro(QStringLiteral("C170"), idTexto,
                        QStringLiteral("Unidade ") + i.Un + QStringLiteral(" do item ") + i.IdProduto +
                            QStringLiteral(" sem registro 0190 no bloco 0."));
            }
        }
        QString l = QStringLiteral("|C170|");
        l += GetStrEFD(++numero);
        l += GetStrEFD(i.IdProduto);
        l += GetStrEFD(i.Nome);
        l += GetStrEFD(i.Qtde, 2);
        l += GetStrEFD(i.Un);
        l += GetStrEFD(i.SubTotal, 2);
        l += GetStrEFD(i.ValDesconto, 2);
        l += GetStrEFD(i.IndMov.isNull() ? 0 : i.IndMov.toLongLong());
        l += GetStrEFD(i.CstIcms);
        l += GetStrEFD(i.Cfop);
        // A document without a nature of operation leaves COD_NAT empty rather than point at a
        // 0400 line that does not exist.
        l += i.IdNatOp.isNull() ? QStringLiteral("|") : GetStrEFD(i.IdNatOp.toLongLong());
        l += GetStrEFD(icms ? i.BcIcms : zero, 2);
        l += GetStrEFD(icms ? i.PIcms : zero, 2);
        l += GetStrEFD(icms ? i.VIcms : zero, 2);
        l += GetStrEFD(st ? i.BcIcmsSt : zero, 2);
        l += GetStrEFD(st ? i.PIcmsSt : zero, 2);
        l += GetStrEFD(st ? i.VIcmsSt : zero, 2);
        // Zero is IND_APUR, the monthly assessment period of the IPI.
        l += GetStrEFD(0);
        l += GetStrEFD(i.CstIpi);
        // COD_ENQ is left empty, but its bar has to stay or the IPI fields after it would shift by
        // one.
        l += QStringLiteral("|");
        l += GetStrEFD(i.BcIpi, 2);
        l += GetStrEFD(i.PIpi, 2);
        l += GetStrEFD(i.VIpi, 2);
        l += GetStrEFD(i.CstPis);
        l += GetStrEFD(i.BcPis, 2);
        l += GetStrEFD(i.PPis, 2);
        // Two empty fields: the PIS base in quantity and its rate in reais. PIS is reported here
        // by value and percentage, and COFINS is treated the same way below.
        l += QStringLiteral("||");
        l += GetStrEFD(i.VPis, 2);
        l += GetStrEFD(i.CstCofins);
        l += GetStrEFD(i.BcCofins, 2);
        l += GetStrEFD(i.PCofins, 2);
        l += QStringLiteral("||");
        l += GetStrEFD(i.VCofins, 2);
        l += GetStrEFD(0);
        l += GetStrEFD(0);
        Add(l);
        // C171 is a child of C170, so its lines have to come right after the item and before the
        // next one.
        RegC171(idMovimentacao, i.IdProduto);
    }
}

// Writes one line per tank, with the tank number and the whole quantity prepared by CarregarC170.
// An item without a stored row writes nothing.
void TBlocoC::RegC171(qint64 idMovimentacao, const QString &idProduto)
{
    if (!GravarDadosLMC) {
        return;
    }
    const auto it = fTanques.constFind(qMakePair(idMovimentacao, idProduto));
    if (it == fTanques.constEnd()) {
        return;
    }
    for (const QPair<qint64, qint64> &t : it.value()) {
        Add(QStringLiteral("|C171|") + GetStrEFD(t.first) + GetStrEFD(t.second));
    }
}

// Adds up the destination state's shares over all groups of the note: two groups with a rate
// difference of 6.00 and 3.50 give one line with 9.50. It reads the cache directly, so it depends
// on CarregarC190 having run.
void TBlocoC::RegC101(qint64 idMovimentacao)
{
    Currency fcp;
    Currency difal;
    for (const TGrupoC190 &g : fGrupos.value(idMovimentacao)) {
        fcp += g.Fcp;
        difal += g.Difal;
    }
    // The line is written as soon as one of the two sums isn't zero; the other then goes out as
    // 0,00 next to it.
    if (fcp.isZero() && difal.isZero()) {
        return;
    }
    // Since 2019 the whole difference belongs to the destination state (EC 87/15, art. 99 ADCT):
    // the origin state's share is zero.
    Add(QStringLiteral("|C101|") + GetStrEFD(fcp, 2) + GetStrEFD(difal, 2) + GetStrEFD(Currency(), 2));
}

// Sums the groups of a note and, with gravar set, also writes their lines and adds the totals to
// LstC190. RegC100 calls it twice, first for the sums and then for the lines, and both calls apply
// the same rules, which keeps C100 equal to its C190 lines. A note without groups returns empty
// totals and leaves LstC190 untouched.
UBaseEFD::TC190 TBlocoC::RegC190(qint64 idMovimentacao, bool gravar, bool mod55)
{
    UBaseEFD::TC190 totais;
    const auto it = fGrupos.constFind(idMovimentacao);
    if (it == fGrupos.constEnd()) {
        return totais;
    }
    const Currency zero;
    for (const TGrupoC190 &g : it.value()) {
        // Base and tax count as a pair: a group with a base of 50.00 and a tax of 0.00 contributes
        // and writes zero for both. The ST pair is tested separately in the same way.
        const bool icms = g.BcIcms > zero && g.ValIcms > zero;
        const bool st = g.BcIcmsSt > zero && g.ValIcmsSt > zero;
        const Currency bc = icms ? g.BcIcms : zero;
        const Currency v = icms ? g.ValIcms : zero;
        const Currency bcst = st ? g.BcIcmsSt : zero;
        const Currency vst = st ? g.ValIcmsSt : zero;
        // Every group of a note carries the same state, so overwriting it on each turn changes
        // nothing.
        totais.Uf = g.Uf;
        totais.BcIcms += bc;
        totais.ValIcms += v;
        totais.BcIcmsSt += bcst;
        totais.ValIcmsSt += vst;
        // IPI and the two destination shares are added without the pair test, since they don't
        // depend on the operation's own ICMS.
        totais.ValIpi += g.ValIpi;
        totais.FcpUfDest += g.Fcp;
        totais.IcmsUfDest += g.Difal;
        // Has to stay below the sums: the first pass needs the totals of every group and stops
        // short of the writing.
        if (!gravar) {
            continue;
        }
        QString l = QStringLiteral("|C190|");
        l += GetStrEFD(g.Cst);
        l += GetStrEFD(g.Cfop);
        l += GetStrEFD(g.PIcms, 2);
        l += GetStrEFD(g.VlOpr, 2);
        l += GetStrEFD(bc, 2);
        l += GetStrEFD(v, 2);
        l += GetStrEFD(bcst, 2);
        l += GetStrEFD(vst, 2);
        l += GetStrEFD(g.RedBcIcms, 2);
        l += GetStrEFD(g.ValIpi, 2);
        // The last field, COD_OBS, is empty; the bar closes the line.
        l += QStringLiteral("|");
        Add(l);
        // C191 is a child of the NF-e's C190 only (model 55).
        if (mod55) {
            RegC191(g);
        }
    }
    if (gravar) {
        // One copy per written note. The summing pass doesn't reach this, so block E doesn't see a
        // note twice.
        LstC190.Add(new UBaseEFD::TC190(totais));
    }
    return totais;
}

// Writes the FCP line that belongs right below the C190 just added, from the FCP amounts of that
// same group.
void TBlocoC::RegC191(const TGrupoC190 &g)
{
    const QString uf = ::Empresa.UF;
    // A company in PI or RN gets no C191 at all, whatever its groups hold.
    if (uf == QLatin1String("PI") || uf == QLatin1String("RN")) {
        return;
    }
    // Only a group with FCP of its own operation; each field only for the CSTs the Guia lists
    // for it (VL_FCP_OP x00/x10/x20/x51/x70/x90, VL_FCP_ST x10/x30/x70/x90, VL_FCP_RET x60).
    const Currency zero;
    if (g.VFcp <= zero && g.VFcpSt <= zero && g.VFcpRet <= zero) {
        return;
    }
    // The amounts decide whether there is a line, and the CST decides which of its fields are
    // filled. A field the CST doesn't admit is withheld, even if it holds the amount that brought
    // the line about.
    Add(QStringLiteral("|C191|") + GetStrEFD(g.VFcp, 2, UCreditoICMS::AceitaFcpOp(g.Cst)) +
        GetStrEFD(g.VFcpSt, 2, UCreditoICMS::AceitaFcpSt(g.Cst)) +
        GetStrEFD(g.VFcpRet, 2, UCreditoICMS::AceitaFcpRet(g.Cst)));
}

// Walks the emitted model-02 notes in number order and opens a new group each time series,
// subseries or day changes. Notes 1 to 5 on day 1, 6 to 8 on day 2 and 9 on day 1 give three
// groups, not two, because a group covers an unbroken stretch of the walk. It also records the
// group of each note in fGrupoNota for RegC320.
void TBlocoC::RegC300()
{
    LstC300.Clear();
    fGrupoNota.clear();
    QSqlQuery q = AbrirConsulta(fConector,
                                QStringLiteral("SELECT m.idMovimentacao, m.serie, m.numNF, m.dtMovimentacao, m.valPIS, "
                                               "m.valCOFINS FROM movimentacao m WHERE ") +
                                    UBlocoC_FiltroNVC + QStringLiteral(" ORDER BY m.numNF, m.idMovimentacao"),
                                UBlocoC_ValoresNVC(DataInicio, DataFim, QStringLiteral("E")));
    QString anterior;
    uBlocoC_300::TC300 *g = nullptr;
    while (q.next()) {
        const QString serie = TextoCampo(q, 1);
        const QDate dia = q.value(3).toDate();
        const qint64 numero = q.value(2).toLongLong();
        // The first character is the series and up to nine more are the subseries: "D1" gives "D"
        // and "1".
        const QString ser = serie.left(1);
        const QString sub = serie.mid(1, 9);
        // Series, subseries and day: a run of numbers with one key makes one group.
        const QString chave =
            ser + QLatin1Char('\x1f') + sub + QLatin1Char('\x1f') + dia.toString(QStringLiteral("dd/MM/yyyy"));
        // The null test opens the first group; from then on the key of the previous note decides.
        if (!g || chave != anterior) {
            g = new uBlocoC_300::TC300(fConector);
            g->Ser = ser;
            g->Sub = sub;
            g->NumDocIni = numero;
            g->DtDoc = dia;
            LstC300.Add(g);
            anterior = chave;
        }
        // Overwritten by each note of the group. As the walk goes up by number, the last value is
        // the highest.
        g->NumDocFin = numero;
        g->VlPis += DecimalCampo(q, 4);
        g->VlCofins += DecimalCampo(q, 5);
        // The current group is the last one added, so its index is Count() - 1. RegC320 uses that
        // index, so the list mustn't be reordered between the two.
        fGrupoNota.insert(q.value(0).toLongLong(), LstC300.Count() - 1);
    }
}

// Attaches the cancelled numbers of the period to the groups of RegC300, matched by day. If day 3
// has two cancelled notes and three groups, each of the three lists both numbers. A day without an
// emitted note has no group, so its cancelled numbers aren't listed.
void TBlocoC::RegC310()
{
    if (LstC300.Count() == 0) {
        return;
    }
    QHash<QDate, QList<qint64>> porDia;
    QSqlQuery q = AbrirConsulta(fConector,
                                QStringLiteral("SELECT m.dtMovimentacao, m.numNF FROM movimentacao m WHERE ") +
                                    UBlocoC_FiltroNVC + QStringLiteral(" ORDER BY m.numNF, m.idMovimentacao"),
                                UBlocoC_ValoresNVC(DataInicio, DataFim, QStringLiteral("C")));
    while (q.next()) {
        porDia[q.value(0).toDate()].append(q.value(1).toLongLong());
    }
    // Every group of a day lists all the day's cancelled numbers, whatever their series.
    for (uBlocoC_300::TC300 *g : LstC300) {
        for (const qint64 n : porDia.value(g->DtDoc)) {
            auto *c = new uBlocoC_310::TC310(fConector);
            c->NumDocCanc = n;
            g->LstC310.Add(c);
        }
    }
}

// Builds the summaries (C320) and their products (C321) in two steps: the rows of all notes are
// first added up per group, then the objects are created from the sums. Rows can't be turned into
// objects one by one, since several notes of a group share a summary and its products.
void TBlocoC::RegC320()
{
    if (LstC300.Count() == 0) {
        return;
    }
    // The valid items of every emitted note of the period at once, summed by note, summary and
    // product; the walk of RegC300 says which group each note belongs to.
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idMovimentacao, i.cstICMS, i.pICMS, i.codCfop, i.idProduto, MAX(p.un), "
                       "SUM(i.qtde), SUM(") +
            UBlocoC_ValorOperacao + QStringLiteral("), SUM(") + UBlocoC_Reducao + QStringLiteral("), SUM(") +
            UBlocoC_ValorItem +
            QStringLiteral("), SUM(i.valDesconto), SUM(i.bcICMS), SUM(i.vICMS), SUM(i.vPIS), SUM(i.vCOFINS) "
                           "FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "JOIN produtos p ON p.idProduto = i.idProduto WHERE ") +
            UBlocoC_FiltroNVC +
            QStringLiteral(
                " AND i.cancelado = ? GROUP BY i.idMovimentacao, i.cstICMS, i.pICMS, i.codCfop, i.idProduto"),
        UBlocoC_ValoresNVC(DataInicio, DataFim, QStringLiteral("E")) << QStringLiteral("N"));
    struct TSoma321
    {
        QString Unid;
        Currency Qtd, VlItem, VlDesc, VlBcIcms, VlIcms, VlPis, VlCofins;
    };
    struct TSoma320
    {
        Currency VlOpr, VlRedBc;
        // An ordered map, so the products of a summary come out in ascending id order.
        std::map<qint64, TSoma321> Itens;
    };
    using TChave = std::tuple<QString, qint64, QString>;
    // One map per group, at the same index as the group has in LstC300.
    std::vector<std::map<TChave, TSoma320>> grupos(size_t(LstC300.Count()));
    while (q.next()) {
        // A note that RegC300 didn't place in a group is passed over.
        const auto gi = fGrupoNota.constFind(q.value(0).toLongLong());
        if (gi == fGrupoNota.constEnd()) {
            continue;
        }
        // The rate enters the key as its raw integer, which compares exactly. The brackets create
        // a zeroed sum the first time a key is met, and the tuple sorts the summaries by CST, then
        // rate, then CFOP.
        TSoma320 &s = grupos[size_t(gi.value())][TChave(TextoCampo(q, 1), DecimalCampo(q, 2).raw(), TextoCampo(q, 3))];
        s.VlOpr += DecimalCampo(q, 7);
        s.VlRedBc += DecimalCampo(q, 8);
        TSoma321 &it = s.Itens[q.value(4).toLongLong()];
        // Taken from the product, so the repeated assignment gives the same unit each time.
        it.Unid = TextoCampo(q, 5);
        it.Qtd += DecimalCampo(q, 6);
        it.VlItem += DecimalCampo(q, 9);
        it.VlDesc += DecimalCampo(q, 10);
        it.VlBcIcms += DecimalCampo(q, 11);
        it.VlIcms += DecimalCampo(q, 12);
        it.VlPis += DecimalCampo(q, 13);
        it.VlCofins += DecimalCampo(q, 14);
    }
    for (qsizetype g = 0; g < LstC300.Count(); ++g) {
        for (const auto &[chave, s] : grupos[size_t(g)]) {
            auto *c = new uBlocoC_320::TC320(fConector);
            c->SetCstIcms(std::get<0>(chave));
            // Turns the raw integer of the key back into the rate it came from.
            c->AliqIcms = Currency::fromRaw(std::get<1>(chave));
            c->Cfop = std::get<2>(chave);
            c->VlOpr = s.VlOpr;
            c->VlRedBc = s.VlRedBc;
            for (const auto &[produto, i] : s.Itens) {
                auto *d = new uBlocoC_321::TC321(fConector);
                d->CodItem = QString::number(produto);
                d->Qtd = i.Qtd;
                d->Unid = i.Unid;
                d->VlItem = i.VlItem;
                d->VlDesc = i.VlDesc;
                d->VlBcIcms = i.VlBcIcms;
                d->VlIcms = i.VlIcms;
                d->VlPis = i.VlPis;
                d->VlCofins = i.VlCofins;
                c->LstC321.Add(d);
            }
            LstC300[g]->LstC320.Add(c);
        }
    }
}

// Writes each model-02 note on its own, with its items (C370) and summaries (C390). The header
// query leaves out cancelled items while the two child queries keep them. The loop follows the
// header rows, so a note whose items are all cancelled has no C350, and its stored children aren't
// written either.
void TBlocoC::RegC350()
{
    // Shared by the three queries. The header query appends the "N" of its extra condition to a
    // copy, so that the other two still bind exactly five values.
    const QVariantList valores = UBlocoC_ValoresNVC(DataInicio, DataFim, QStringLiteral("E"));
    const QString de = QStringLiteral(" FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao ");
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.idMovimentacao, MAX(m.serie), MAX(m.numNF), MAX(m.dtMovimentacao), MAX(m.cpfCnpj), "
                       "SUM(") +
            UBlocoC_Mercadoria + QStringLiteral("), SUM(") + UBlocoC_ValorItem +
            QStringLiteral("), SUM(i.valDesconto), SUM(i.vPIS), SUM(i.vCOFINS)") + de + QStringLiteral("WHERE ") +
            UBlocoC_FiltroNVC +
            QStringLiteral(" AND i.cancelado = ? GROUP BY m.idMovimentacao ORDER BY m.idMovimentacao"),
        QVariantList(valores) << QStringLiteral("N"));
    // With no header row there is nothing to attach, and the two child queries are spared.
    if (!q.next()) {
        return;
    }
    // The items and summaries of every note (cancelled items included), read once.
    QHash<qint64, QStringList> c370;
    QSqlQuery i = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idMovimentacao, i.idItem, MAX(i.idProduto), SUM(i.qtde), MAX(p.un), SUM(") +
            UBlocoC_ValorItem + QStringLiteral("), SUM(i.valDesconto)") + de +
            QStringLiteral("JOIN produtos p ON p.idProduto = i.idProduto WHERE ") + UBlocoC_FiltroNVC +
            QStringLiteral(" GROUP BY i.idMovimentacao, i.idItem ORDER BY i.idMovimentacao, i.idItem"),
        valores);
    while (i.next()) {
        // The lines are stored ready to write under their movement, in item order, so the final
        // loop does no more queries.
        c370[i.value(0).toLongLong()].append(QStringLiteral("|C370|") + GetStrEFD(TextoCampo(i, 1)) +
                                             GetStrEFD(TextoCampo(i, 2)) + GetStrEFD(DecimalCampo(i, 3), 3) +
                                             GetStrEFD(TextoCampo(i, 4)) + GetStrEFD(DecimalCampo(i, 5), 2) +
                                             GetStrEFD(DecimalCampo(i, 6), 2));
    }
    QHash<qint64, QStringList> c390;
    QSqlQuery r =
        AbrirConsulta(fConector,
                      QStringLiteral("SELECT i.idMovimentacao, i.cstICMS, i.codCfop, i.pICMS, SUM(") +
                          UBlocoC_ValorOperacao + QStringLiteral("), SUM(i.bcICMS), SUM(i.vICMS), SUM(") +
                          UBlocoC_Reducao + QStringLiteral(")") + de + QStringLiteral("WHERE ") + UBlocoC_FiltroNVC +
                          QStringLiteral(" GROUP BY i.idMovimentacao, i.cstICMS, i.pICMS, i.codCfop "
                                         "ORDER BY i.idMovimentacao, i.cstICMS, i.pICMS, i.codCfop"),
                      valores);
    while (r.next()) {
        // The columns are read as CST, CFOP and rate, the order of the fields in the line,
        // although the rows are sorted by rate before CFOP.
        c390[r.value(0).toLongLong()].append(
            QStringLiteral("|C390|") + GetStrEFD(TextoCampo(r, 1)) + GetStrEFD(TextoCampo(r, 2)) +
            GetStrEFD(DecimalCampo(r, 3), 2) + GetStrEFD(DecimalCampo(r, 4), 2) + GetStrEFD(DecimalCampo(r, 5), 2) +
            GetStrEFD(DecimalCampo(r, 6), 2) + GetStrEFD(DecimalCampo(r, 7), 2) + QStringLiteral("|"));
    }
    do {
        const qint64 id = q.value(0).toLongLong();
        const QString serie = TextoCampo(q, 1);
        Add(QStringLiteral("|C350|") + GetStrEFD(serie.left(1)) + GetStrEFD(serie.mid(1, 9)) +
            GetStrEFD(q.value(2).toLongLong()) + GetStrEFD(q.value(3).toDate(), UBlocoC_Data) +
            GetStrEFD(TextoCampo(q, 4)) + GetStrEFD(DecimalCampo(q, 5), 2) + GetStrEFD(DecimalCampo(q, 6), 2) +
            GetStrEFD(DecimalCampo(q, 7), 2) + GetStrEFD(DecimalCampo(q, 8), 2) + GetStrEFD(DecimalCampo(q, 9), 2) +
            QStringLiteral("|"));
        // All items of the note go before its summaries, as the layout orders C370 and C390.
        for (const QString &l : c370.value(id)) {
            Add(l);
        }
        for (const QString &l : c390.value(id)) {
            Add(l);
        }
    } while (q.next());
}

// Called by RegC400 after it has found a coupon in the period, so a company without fiscal
// printers doesn't need these tables.
void TBlocoC::ConferirTabelasECF()
{
    // The printer tables and the items' rate code come from outside the system.
    UBaseEFD::ExigirTabelas(fConector, {{QStringLiteral("ecf"), QString()},
                                        {QStringLiteral("reducoes"), QString()},
                                        {QStringLiteral("totalizadores"), QString()},
                                        {QStringLiteral("itens"), QStringLiteral("codAliquota")}});
}

// Writes the fiscal printers' registers. Everything is read up front into hashes, then the
// printers are walked: one C400 each, one C405 per daily reduction, and below it the totalizers
// and, by profile, the items or coupons. The hashes use the serial number and the day as keys, so
// the serial number has to be spelled alike in ecf, reducoes and movimentacao.
void TBlocoC::RegC400()
{
    {
        // A cheap probe for a single coupon. Without one, the method ends before it touches any
        // printer table.
        QSqlQuery q = AbrirConsulta(fConector,
                                    QStringLiteral("SELECT 1 FROM movimentacao WHERE tpNota = ? "
                                                   "AND dtMovimentacao BETWEEN ? AND ? LIMIT 1"),
                                    {QStringLiteral("CF"), DataInicio, DataFim});
        if (!q.next()) {
            return;
        }
    }
    ConferirTabelasECF();
    const bool perfilA = Perffil == QLatin1String("A");
    const bool perfilB = Perffil == QLatin1String("B");
    const QVariantList periodo{DataInicio, DataFim};
    using TDia = QPair<QString, QDate>;

    // Everything the printers need, read once for the period and walked per printer and day.
    struct TReducao
    {
        qint64 Id;
        QDate Dia;
        QString Cro, Crz, Coo;
        Currency Gt, GtInicial;
    };
    // Keyed by serial number; the query's order keeps each printer's reductions by date.
    QHash<QString, QList<TReducao>> reducoes;
    QSqlQuery r = AbrirConsulta(fConector,
                                QStringLiteral("SELECT idReducao, numFabricacao, DATE(dtMovimento), cro, crz, coo, gt, "
                                               "gtInicial FROM reducoes WHERE DATE(dtMovimento) BETWEEN ? AND ? "
                                               "ORDER BY numFabricacao, dtMovimento, idReducao"),
                                periodo);
    while (r.next()) {
        reducoes[TextoCampo(r, 1)].append(TReducao{r.value(0).toLongLong(), r.value(2).toDate(), TextoCampo(r, 3),
                                                   TextoCampo(r, 4), TextoCampo(r, 5), DecimalCampo(r, 6),
                                                   DecimalCampo(r, 7)});
    }
    // Keyed by the reduction, not by the printer, since the final loop asks for the totalizers of
    // one C405 at a time.
    QHash<qint64, QList<QPair<QString, Currency>>> totalizadores;
    QSqlQuery t = AbrirConsulta(fConector,
                                QStringLiteral("SELECT t.idReducao, t.codTotalizador, t.valor FROM totalizadores t "
                                               "JOIN reducoes r ON r.idReducao = t.idReducao "
                                               "WHERE DATE(r.dtMovimento) BETWEEN ? AND ? "
                                               "ORDER BY t.idReducao, t.codTotalizador"),
                                periodo);
    while (t.next()) {
        totalizadores[t.value(0).toLongLong()].append(qMakePair(TextoCampo(t, 1), DecimalCampo(t, 2)));
    }
    // C425: the day's valid items of every document by rate code and product.
    QHash<QPair<QDate, QString>, QStringList> c425;
    // Profile B details the totalizers by product (C425), profile A by coupon (C460 and C470), so
    // each profile runs the queries it needs.
    if (perfilB) {
        QSqlQuery q = AbrirConsulta(
            fConector,
            QStringLiteral("SELECT m.dtMovimentacao, i.codAliquota, i.idProduto, SUM(i.qtde), MAX(p.un), SUM(") +
                UBlocoC_Mercadoria +
                QStringLiteral(" + COALESCE(i.valAcrecimo, 0) - COALESCE(i.valDesconto, 0)), SUM(i.vPIS), "
                               "SUM(i.vCOFINS) FROM itens i JOIN produtos p ON p.idProduto = i.idProduto "
                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                               "WHERE i.cancelado = ? AND m.stMov = ? AND m.dtMovimentacao BETWEEN ? AND ? "
                               "GROUP BY m.dtMovimentacao, i.codAliquota, i.idProduto "
                               "ORDER BY m.dtMovimentacao, i.codAliquota, i.idProduto"),
            {QStringLiteral("N"), QStringLiteral("E"), DataInicio, DataFim});
        while (q.next()) {
            // Items of cancelled coupons are no sale of the totalizer (Guia Prático, C425).
            c425[qMakePair(q.value(0).toDate(), UBaseEFD::CodigoAliquotaECF(TextoCampo(q, 1)))].append(
                QStringLiteral("|C425|") + GetStrEFD(q.value(2).toLongLong()) + GetStrEFD(DecimalCampo(q, 3), 3) +
                GetStrEFD(TextoCampo(q, 4)) + GetStrEFD(DecimalCampo(q, 5), 2) + GetStrEFD(DecimalCampo(q, 6), 2) +
                GetStrEFD(DecimalCampo(q, 7), 2));
        }
    }
    // C460 and C470: the coupons of the period with their valid items.
    QHash<TDia, QStringList> c460;
    if (perfilA) {
        // Filled before the coupons are read, so that each C460 can be followed at once by its
        // items.
        QHash<qint64, QStringList> c470;
        QSqlQuery i = AbrirConsulta(
            fConector,
            QStringLiteral("SELECT i.idMovimentacao, i.idProduto, i.qtde, p.un, COALESCE(i.subTotal, 0) + "
                           "COALESCE(i.valAcrecimo, 0) - COALESCE(i.valDesconto, 0), ") +
                ColunaCst("cstICMS") +
                QStringLiteral(", i.codCfop, i.pICMS FROM itens i "
                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                               "LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                               "WHERE i.cancelado = ? AND m.tpNota = ? AND m.stMov = ? "
                               "AND m.dtMovimentacao BETWEEN ? AND ? ORDER BY i.idMovimentacao, i.idProduto"),
            {QStringLiteral("N"), QStringLiteral("CF"), QStringLiteral("E"), DataInicio, DataFim});
        const Currency zero;
        while (i.next()) {
            // The zero after the quantity is the cancelled quantity, as cancelled items are left
            // out by the query. The last two zeros are PIS and COFINS.
            c470[i.value(0).toLongLong()].append(
                QStringLiteral("|C470|") + GetStrEFD(TextoCampo(i, 1)) + GetStrEFD(DecimalCampo(i, 2), 3) +
                GetStrEFD(zero, 3) + GetStrEFD(TextoCampo(i, 3)) + GetStrEFD(DecimalCampo(i, 4), 2) +
                GetStrEFD(TextoCampo(i, 5)) + GetStrEFD(TextoCampo(i, 6)) + GetStrEFD(DecimalCampo(i, 7), 2) +
                GetStrEFD(zero, 2) + GetStrEFD(zero, 2));
        }
        // The LEFT JOIN keeps a coupon that has no items, with a null total. The values of the
        // inner SELECT are bound first, because its question marks come earlier in the text.
        QSqlQuery c = AbrirConsulta(
            fConector,
            QStringLiteral("SELECT m.idMovimentacao, m.numFabricacao, m.dtMovimentacao, m.stMov, m.numNF, m.cpfCnpj, "
                           "m.nomePessoa, s.total FROM movimentacao m "
                           "LEFT JOIN (SELECT i.idMovimentacao, SUM(COALESCE(i.subTotal, 0) + "
                           "  COALESCE(i.valAcrecimo, 0) - COALESCE(i.valDesconto, 0)) AS total FROM itens i "
                           "  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "  WHERE m.tpNota = ? AND m.dtMovimentacao BETWEEN ? AND ? "
                           "  GROUP BY i.idMovimentacao) s ON s.idMovimentacao = m.idMovimentacao "
                           "WHERE m.tpNota = ? AND m.stMov IN (?, ?, ?) AND m.dtMovimentacao BETWEEN ? AND ? "
                           "ORDER BY m.dtMovimentacao, m.idMovimentacao"),
            {QStringLiteral("CF"), DataInicio, DataFim, QStringLiteral("CF"), QStringLiteral("E"), QStringLiteral("R"),
             QStringLiteral("C"), DataInicio, DataFim});
        // C470 has ten fields after its name, so ten bars make a line with all of them empty.
        const QString vazia(10, QLatin1Char('|'));
        while (c.next()) {
            // Creates the day's list on first use. The reference stays valid through the pass,
            // since nothing else is inserted into c460 during it.
            QStringList &dia = c460[qMakePair(TextoCampo(c, 1), c.value(2).toDate())];
            // A cancelled coupon goes out with model, situation 02 and number. Of the seven bars,
            // one closes the number and six stand for the empty fields. It gets no C470.
            if (TextoCampo(c, 3) != QLatin1String("E")) {
                dia << QStringLiteral("|C460|2D|02|") + TextoCampo(c, 4) + QStringLiteral("|||||||");
                continue;
            }
            const QString doc = TextoCampo(c, 5);
            QString digitos;
            // The punctuation is dropped for the validation; what the line receives is the stored
            // text.
            for (const QChar ch : doc) {
                if (ch.isDigit()) {
                    digitos += ch;
                }
            }
            // A number made up of zeros satisfies the check-digit arithmetic, so it has to be
            // refused separately.
            const bool zeros = !digitos.isEmpty() && digitos.count(QLatin1Char('0')) == digitos.size();
            // Eleven digits are checked as a CPF and fourteen as a CNPJ; any other length is
            // withheld from the line without an error.
            const bool valido = !zeros && ((digitos.size() == 11 && IsValidCPF(digitos)) ||
                                           (digitos.size() == 14 && IsValidCNPJ(digitos)));
            dia << QStringLiteral("|C460|2D|00|") + GetStrEFD(TextoCampo(c, 4)) +
                       GetStrEFD(c.value(2).toDate(), UBlocoC_Data) + GetStrEFD(DecimalCampo(c, 7), 2) +
                       GetStrEFD(zero, 2) + GetStrEFD(zero, 2) + GetStrEFD(doc, valido) + GetStrEFD(TextoCampo(c, 6));
            const QStringList itens = c470.value(c.value(0).toLongLong());
            // An effective coupon without valid items still gets one C470, with its fields empty.
            if (itens.isEmpty()) {
                dia << QStringLiteral("|C470|") + vazia;
            } else {
                dia += itens;
            }
        }
    }
    // C490: the day's summary of the printer's valid items of emitted movements.
    QHash<TDia, QStringList> c490;
    {
        const QString cst = ColunaCst("cstICMS");
        QSqlQuery q = AbrirConsulta(
            fConector,
            QStringLiteral("SELECT m.numFabricacao, m.dtMovimentacao, ") + cst +
                QStringLiteral(", i.codCfop, i.pICMS, SUM(i.subTotal), SUM(i.bcICMS), SUM(i.vICMS) FROM itens i "
                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                               "JOIN produtos p ON p.idProduto = i.idProduto "
                               "WHERE i.cancelado = ? AND m.stMov = ? AND m.modoMov <> ? "
                               "AND m.dtMovimentacao BETWEEN ? AND ? "
                               "GROUP BY m.numFabricacao, m.dtMovimentacao, ") +
                cst + QStringLiteral(", i.codCfop, i.pICMS ORDER BY m.numFabricacao, m.dtMovimentacao, ") + cst +
                QStringLiteral(", i.codCfop, i.pICMS"),
            {QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("-"), DataInicio, DataFim});
        // The codes, of both the CST and the CSOSN tables, whose rate, base and tax are shown in
        // C490.
        const QSet<int> tributados{0, 10, 20, 51, 70, 90, 101, 102, 201, 202, 900};
        const Currency zero;
        while (q.next()) {
            const QString c = TextoCampo(q, 2);
            bool ok = false;
            const int n = c.trimmed().toInt(&ok);
            // Leading zeros don't matter: "020" is read as 20 and found in the set. "060" gives
            // 60, which isn't there, so rate, base and tax are written as zero while the operation
            // value stays. Text that isn't a number becomes -1 and is treated like 60.
            const bool tributado = tributados.contains(ok ? n : -1);
            c490[qMakePair(TextoCampo(q, 0), q.value(1).toDate())].append(
                QStringLiteral("|C490|") + GetStrEFD(c) + GetStrEFD(TextoCampo(q, 3)) +
                GetStrEFD(tributado ? DecimalCampo(q, 4) : zero, 2) + GetStrEFD(DecimalCampo(q, 5), 2) +
                GetStrEFD(tributado ? DecimalCampo(q, 6) : zero, 2) +
                GetStrEFD(tributado ? DecimalCampo(q, 7) : zero, 2) + QStringLiteral("|"));
        }
    }

    // Lists the printers that have at least one reduction in the period; a printer without any
    // gets no C400.
    QSqlQuery e = AbrirConsulta(fConector,
                                QStringLiteral("SELECT e.modelo, e.numFabricacao, e.numECF FROM ecf e WHERE EXISTS "
                                               "(SELECT 1 FROM reducoes r WHERE r.idEcf = e.idEcf "
                                               "AND DATE(r.dtMovimento) BETWEEN ? AND ?) ORDER BY e.numFabricacao"),
                                periodo);
    const Currency zero;
    while (e.next()) {
        const QString fab = TextoCampo(e, 1);
        Add(QStringLiteral("|C400|2D|") + GetStrEFD(TextoCampo(e, 0)) + GetStrEFD(fab) + GetStrEFD(TextoCampo(e, 2)));
        for (const TReducao &z : reducoes.value(fab)) {
            // The day's gross sales are the growth of the grand total: 15,000.00 at the close less
            // 14,200.00 at the start is 800.00. An initial total of zero gives zero sales instead
            // of the whole accumulated total.
            const Currency bruto = z.GtInicial.isZero() ? zero : z.Gt - z.GtInicial;
            Add(QStringLiteral("|C405|") + GetStrEFD(z.Dia, UBlocoC_Data) + GetStrEFD(z.Cro) + GetStrEFD(z.Crz) +
                GetStrEFD(z.Coo) + GetStrEFD(z.Gt, 2) + GetStrEFD(bruto, 2));
            // A day without sales keeps its C405 line and has no child registers.
            if (!(bruto > zero)) {
                continue;
            }
            Add(QStringLiteral("|C410|") + GetStrEFD(zero, 2) + GetStrEFD(zero, 2));
            for (const auto &[codigo, valor] : totalizadores.value(z.Id)) {
                // Totalizers that stand at zero are left out.
                if (valor.isZero()) {
                    continue;
                }
                bool ok = false;
                // The first two characters are the totalizer's number when they are digits:
                // "01T1800" gives 1. "F1" isn't a number, and its field stays empty.
                const int nr = codigo.left(2).toInt(&ok);
                Add(QStringLiteral("|C420|") + codigo + QLatin1Char('|') + GetStrEFD(valor, 2) +
                    (ok && nr >= 1 ? GetStrEFD(nr) : QStringLiteral("|")) + QStringLiteral("|"));
                // Codes with an S are kept out even if they also hold one of the other letters.
                // "01T1800" and "F1" may list items, "01S0500" may not. The letters are matched in
                // upper case.
                const bool comItens = !codigo.contains(QLatin1Char('S')) &&
                                      (codigo.contains(QLatin1Char('T')) || codigo.contains(QLatin1Char('F')) ||
                                       codigo.contains(QLatin1Char('I')) || codigo.contains(QLatin1Char('N')));
                if (perfilB && comItens) {
                    // The items' rate codes and the totalizer's, read in one form.
                    const QString aliquota = UBaseEFD::CodigoAliquotaECF(codigo);
                    // The lookup needs the day of the reduction and the normalised code, the same
                    // pair under which the C425 lines were stored.
                    for (const QString &l : c425.value(qMakePair(z.Dia, aliquota))) {
                        Add(l);
                    }
                }
            }
            // The coupons follow all totalizers of the day and the C490 summary closes it, which
            // is the order of the layout.
            if (perfilA) {
                for (const QString &l : c460.value(qMakePair(fab, z.Dia))) {
                    Add(l);
                }
            }
            for (const QString &l : c490.value(qMakePair(fab, z.Dia))) {
                Add(l);
            }
        }
    }
}

// Creates one object per CF-e of the period, cancelled ones included, in movement order. RegC850
// adds the summaries afterwards, and GetStrings writes the lines.
void TBlocoC::RegC800()
{
    LstC800.Clear();
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.idMovimentacao, m.stMov, m.numNF, m.dtMovimentacao, m.valPIS, m.valCOFINS, "
                       "m.cpfCnpj, m.numFabricacao, m.chaveNFe, m.valDesconto, m.totalBruto, m.valOutrasDespesas "
                       "FROM movimentacao m WHERE ") +
            UBlocoC_FiltroCFe + QStringLiteral(" ORDER BY m.idMovimentacao"),
        UBlocoC_ValoresCFe(DataInicio, DataFim));
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const QString fabricacao = TextoCampo(q, 7);
        qint64 nrSat = 0;
        // Unlike the notes of C100, a CF-e without a usable device number is reported and left out
        // of the file. RegC850 then finds no parent for its items and passes over them as well.
        if (fabricacao.trimmed().isEmpty()) {
            AddErro(QStringLiteral("C800"), QString::number(id), UBlocoC_SemFabricacao);
            continue;
        }
        if (!UBlocoC_NumeroSat(fabricacao, nrSat)) {
            AddErro(QStringLiteral("C800"), QString::number(id), UBlocoC_NaoNumerico(fabricacao));
            continue;
        }
        auto *c = new uBlocoC_800::TC800(fConector, id);
        // Every situation other than E is written as cancelled.
        c->CodSit = TextoCampo(q, 1) == QLatin1String("E") ? 0 : 2;
        c->NumCfe = q.value(2).toLongLong();
        c->DtDoc = q.value(3).toDate();
        c->VlPis = DecimalCampo(q, 4);
        c->VlCofins = DecimalCampo(q, 5);
        c->CnpjCpf = TextoCampo(q, 6);
        c->NrSat = nrSat;
        c->ChvCfe = TextoCampo(q, 8);
        c->VlDesc = DecimalCampo(q, 9);
        c->VlMerc = DecimalCampo(q, 10);
        c->VlOutDa = DecimalCampo(q, 11);
        LstC800.Add(c);
    }
}

// Attaches the summaries by CST, CFOP and rate to the documents of RegC800. One query covers the
// period, and a hash by movement id finds the parent of each row.
void TBlocoC::RegC850()
{
    if (LstC800.Count() == 0) {
        return;
    }
    QHash<qint64, uBlocoC_800::TC800 *> porId;
    for (uBlocoC_800::TC800 *c : LstC800) {
        porId.insert(c->IdMovimentacao(), c);
    }
    QSqlQuery q = AbrirConsulta(fConector,
                                QStringLiteral("SELECT i.idMovimentacao, ") + UBlocoC_ItensCFe + UBlocoC_FiltroCFe +
                                    QStringLiteral(" GROUP BY i.idMovimentacao, i.cstICMS, i.codCfop, i.pICMS "
                                                   "ORDER BY i.idMovimentacao, i.cstICMS, i.codCfop, i.pICMS"),
                                UBlocoC_ValoresCFe(DataInicio, DataFim));
    // The query is in document order and LstC800 too, so the errors follow the file's order.
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        uBlocoC_800::TC800 *c = porId.value(id);
        // The query also returns the items of documents that RegC800 refused; these have no parent
        // here.
        if (!c) {
            continue;
        }
        auto *s = new uBlocoC_850::TC850(fConector, id);
        s->SetCstIcms(TextoCampo(q, 1));
        s->SetCfop(TextoCampo(q, 2));
        s->SetAliqIcms(DecimalCampo(q, 3));
        s->VlOpr = DecimalCampo(q, 4);
        s->SetVlBcIcms(DecimalCampo(q, 5));
        s->SetVlIcms(DecimalCampo(q, 6));
        // Moves the errors the summary has gathered into this object's own list and empties the
        // summary's, so they are held in one place. It has to come after the setters.
        GetErros() += s->GetErros();
        s->LimparErros();
        c->LstC850.Add(s);
    }
}

// Groups the CF-e by device and day, with the lowest and highest number of each. If a device
// issued 10 to 14 on a day and 14 was cancelled, the range is still 10 to 14, because the filter
// takes every situation.
void TBlocoC::RegC860()
{
    LstC860.Clear();
    fChavesC860.clear();
    QSqlQuery q = AbrirConsulta(fConector,
                                QStringLiteral("SELECT m.numFabricacao, m.dtMovimentacao, MIN(m.numNF), MAX(m.numNF) "
                                               "FROM movimentacao m WHERE ") +
                                    UBlocoC_FiltroCFe +
                                    QStringLiteral(" GROUP BY m.numFabricacao, m.dtMovimentacao "
                                                   "ORDER BY m.numFabricacao, m.dtMovimentacao"),
                                UBlocoC_ValoresCFe(DataInicio, DataFim));
    while (q.next()) {
        const QString fabricacao = TextoCampo(q, 0);
        const QDate dia = q.value(1).toDate();
        // A device day has no single document: the day names it in the errors file.
        const QString idDia = dia.toString(QStringLiteral("dd/MM/yyyy"));
        qint64 nrSat = 0;
        if (fabricacao.trimmed().isEmpty()) {
            AddErro(QStringLiteral("C860"), idDia, UBlocoC_SemFabricacao);
            continue;
        }
        if (!UBlocoC_NumeroSat(fabricacao, nrSat)) {
            AddErro(QStringLiteral("C860"), idDia, UBlocoC_NaoNumerico(fabricacao));
            continue;
        }
        auto *c = new uBlocoC_860::TC860(fConector);
        c->NrSat = nrSat;
        c->DtDoc = dia;
        c->DocIni = q.value(2).toLongLong();
        c->DocFim = q.value(3).toLongLong();
        LstC860.Add(c);
        // Grows in step with LstC860: entry i here is the key of object i there, so both lines
        // must stay after the two skips. The stored text is kept because NrSat, being an integer,
        // has lost any leading zeros.
        fChavesC860.append(qMakePair(fabricacao, dia));
    }
}

// Adds the day's summaries to the device days of RegC860, found through the keys stored in
// fChavesC860. It returns at once when RegC860 accepted no device.
void TBlocoC::RegC890()
{
    if (LstC860.Count() == 0) {
        return;
    }
    QHash<QPair<QString, QDate>, uBlocoC_860::TC860 *> porDia;
    for (qsizetype i = 0; i < LstC860.Count(); ++i) {
        porDia.insert(fChavesC860.at(i), LstC860[i]);
    }
    QSqlQuery q = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.numFabricacao, m.dtMovimentacao, ") + UBlocoC_ItensCFe + UBlocoC_FiltroCFe +
            // The day's summary sums the sales made: cancelled CF-e are left out (their numbers
            // stay inside DOC_INI..DOC_FIM of C860); the items are read as C850 reads them.
            QStringLiteral(" AND m.stMov = ? "
                           "GROUP BY m.numFabricacao, m.dtMovimentacao, i.cstICMS, i.codCfop, i.pICMS "
                           "ORDER BY m.numFabricacao, m.dtMovimentacao, i.cstICMS, i.codCfop, i.pICMS"),
        UBlocoC_ValoresCFe(DataInicio, DataFim) << QStringLiteral("E"));
    while (q.next()) {
        // Looks up with the serial number exactly as the database gives it, as RegC860 stored it,
        // and not with its numeric form.
        uBlocoC_860::TC860 *c = porDia.value(qMakePair(TextoCampo(q, 0), q.value(1).toDate()));
        // Rows of a device that RegC860 refused have no parent and are dropped; the error was
        // recorded there.
        if (!c) {
            continue;
        }
        auto *s = new uBlocoC_890::TC890(fConector);
        s->SetCstIcms(TextoCampo(q, 2));
        s->Cfop = TextoCampo(q, 3);
        s->AliqIcms = DecimalCampo(q, 4);
        s->VlOpr = DecimalCampo(q, 5);
        s->VlBcIcms = DecimalCampo(q, 6);
        s->VlIcms = DecimalCampo(q, 7);
        c->LstC890.Add(s);
    }
}

} // namespace UBlocoC
