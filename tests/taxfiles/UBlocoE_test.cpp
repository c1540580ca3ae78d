// Block E on the test server: an empty month, a seeded month recomputed here from the rows by
// the CFOP and CST rules (own ICMS credit only where the entry gives it, ST per state by its E210
// field), the due-date table and the obligation line.

#include "EFDTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "taxfiles/UBlocoE.h"

#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace Teste_UBlocoE {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TItemNF;
using EFDTeste::TMov;

QString F(Currency c)
{
    return c.toFixed(2, QLatin1Char(',')) + QLatin1Char('|');
}

QString Zeros(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QStringLiteral("0,00|");
    }
    return s;
}

class BlocoE : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Grupo(1, QStringLiteral("00"));
        Produto(10, QStringLiteral("Ração"), QStringLiteral("KG"), 1);
        Empresa.DiaPagamentoICMS = 10;
        Empresa.CodigoReceita.clear();
    }
    std::unique_ptr<UBlocoE::TBlocoE> Novo(TObjLst<UBaseEFD::TC190> *lst = nullptr)
    {
        auto b = std::make_unique<UBlocoE::TBlocoE>(conexao.get());
        b->DataInicio = QDate(2024, 1, 1);
        b->DataFim = QDate(2024, 1, 31);
        b->LstC190 = lst;
        return b;
    }
};

TEST_F(BlocoE, MesSemMovimento)
{
    auto b = Novo();
    EXPECT_EQ(b->GetStrings(), (QStringList{
                                   QStringLiteral("|E001|0|"),
                                   QStringLiteral("|E100|01012024|31012024|"),
                                   QStringLiteral("|E110|") + Zeros(14),
                                   QStringLiteral("|E200|SP|01012024|31012024|"),
                                   QStringLiteral("|E210|0|") + Zeros(13),
                                   QStringLiteral("|E990|6|"),
                               }));
    EXPECT_EQ(b->GetErros(), QStringList());
}

// Rows of every direction, situation, kind, state and CFOP; the expected figures come from the
// rows themselves, read back and summed here by the rules of the assessment.
TEST_F(BlocoE, MesAleatorioIgualAoCalculoIndependente)
{
    std::mt19937 rnd(777);
    const auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    const auto valor = [&](int max) { return QString::number(n(0, max * 100) / 100.0, 'f', 2); };
    const char *modos[] = {"E", "S", "S", "-"};
    const char *sts[] = {"E", "E", "C", "M"};
    const char *tipos[] = {"NFe", "NFe", "NFCe", "CF"};
    const char *ufs[] = {"SP", "RJ", "MG", "BA"};
    const char *cfops[] = {"5102", "6102", "7102", "1605", "5605", "1102", "2102", "3102", "1603",
                           "2603", "5405", "9999", "1556", "2551", "1403", "1410", "2411", "6403"};
    const char *csts[] = {"000", "020", "010", "060", "090", "500"};
    for (int id = 1; id <= 120; ++id) {
        TMov m{.id = id,
               .tpNota = QLatin1String(tipos[n(0, 3)]),
               .modoMov = QLatin1String(modos[n(0, 3)]),
               .stMov = QLatin1String(sts[n(0, 3)])};
        m.dt = n(0, 9) ? QStringLiteral("2024-01-%1").arg(n(1, 31), 2, 10, QLatin1Char('0'))
                       : QStringLiteral("2023-12-31");
        m.uf = QLatin1String(ufs[n(0, 3)]);
        m.valICMSST = n(0, 3) == 0 ? valor(20) : QStringLiteral("0");
        Mov(m);
        for (int k = n(0, 4); k > 0; --k) {
            TItemNF i{.idMov = id, .idProduto = 10, .codCfop = QLatin1String(cfops[n(0, 17)])};
            i.cstICMS = QLatin1String(csts[n(0, 5)]);
            i.cancelado = n(0, 5) ? QStringLiteral("N") : QStringLiteral("S");
            if (n(0, 2)) {
                i.bcICMS = valor(300);
                i.vICMS = valor(40);
            }
            if (n(0, 2) == 0) {
                i.bcICMSST = n(0, 3) ? valor(100) : QStringLiteral("0");
                i.vICMSST = valor(12);
            }
            ItemNF(i);
        }
    }
    TObjLst<UBaseEFD::TC190> lst(true);
    for (const auto &[uf, st] : {std::pair{"RJ", "3.25"}, {"SP", "1.10"}, {"RJ", "0.40"}, {"AM", "9.99"}}) {
        auto *c = new UBaseEFD::TC190;
        c->Uf = QLatin1String(uf);
        c->ValIcmsSt = Currency::fromSql(QLatin1String(st));
        lst.Add(c);
    }

    // The rows, read plainly.
    struct TLinha
    {
        QString modo, st, tp, uf, cfop, canc;
        QDate dt;
        Currency vIcms, bcIcms, bcSt, vSt, movSt;
        QString cst;
    };
    QList<TLinha> rows;
    QSqlQuery q(conexao->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT m.modoMov, m.stMov, m.tpNota, m.uf, i.codCfop, i.cancelado, "
                              "m.dtMovimentacao, i.vICMS, i.bcICMS, i.bcICMSST, i.vICMSST, m.valICMSST, i.cstICMS "
                              "FROM movimentacao m LEFT JOIN itens i ON i.idMovimentacao = m.idMovimentacao")));
    while (q.next()) {
        TLinha r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                 q.value(4).toString(), q.value(5).toString(), q.value(6).toDate()};
        r.vIcms = UBaseEFD::DecimalCampo(q, 7);
        r.bcIcms = UBaseEFD::DecimalCampo(q, 8);
        r.bcSt = UBaseEFD::DecimalCampo(q, 9);
        r.vSt = UBaseEFD::DecimalCampo(q, 10);
        r.movSt = UBaseEFD::DecimalCampo(q, 11);
        r.cst = q.value(12).toString();
        rows << r;
    }
    const auto noMes = [](const TLinha &r) { return r.dt >= QDate(2024, 1, 1) && r.dt <= QDate(2024, 1, 31); };
    const auto debito = [](const QString &c) {
        return c.startsWith(QLatin1Char('5')) || c.startsWith(QLatin1Char('6')) || c.startsWith(QLatin1Char('7')) ||
               c == QLatin1String("1605");
    };
    // Guia Prático: no credit for use and consumption, fixed assets (CIAP) or goods bought under
    // ST (CFOP 1403/2403, CST 10 or 60, CSOSN 500).
    const QStringList semCredito{"1551", "2551", "3551", "1406", "2406", "1556",
                                 "2556", "3556", "1407", "2407", "1403", "2403"};
    const QStringList devolucoes{"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                 "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
    const auto temCredito = [&](const QString &c, const QString &cst) {
        const bool entrada =
            c.startsWith(QLatin1Char('1')) || c.startsWith(QLatin1Char('2')) || c.startsWith(QLatin1Char('3'));
        return entrada && !semCredito.contains(c) && cst.right(2) != QLatin1String("10") &&
               cst.right(2) != QLatin1String("60") && cst != QLatin1String("500");
    };
    // A return of a sale gives back the sale's own ICMS whatever its CST.
    const auto credito = [&](const QString &c, const QString &cst) {
        return (c != QLatin1String("1605") && (temCredito(c, cst) || devolucoes.contains(c))) ||
               c == QLatin1String("5605");
    };
    Currency d, c;
    QDate primeira;
    QMap<QString, bool> estados;
    for (const TLinha &r : rows) {
        if (!noMes(r)) {
            continue;
        }
        if (r.cfop.isEmpty() || r.canc != QLatin1String("N") || r.st != QLatin1String("E")) {
            continue;
        }
        if (r.modo == QLatin1String("S")) {
            if (debito(r.cfop)) {
                d += r.vIcms;
            }
            if (r.vIcms > Currency() && r.bcIcms > Currency() && (!primeira.isValid() || r.dt < primeira)) {
                primeira = r.dt;
            }
        } else if (r.modo == QLatin1String("E") && credito(r.cfop, r.cst)) {
            c += r.vIcms;
        }
    }
    ASSERT_TRUE(primeira.isValid());
    ASSERT_GT(d, Currency());
    ASSERT_GT(c, Currency());
    const Currency b = d - c;
    const Currency s = b > Currency() ? b : Currency();
    const Currency k = b > Currency() ? Currency() : b.abs();
    QStringList esperado{QStringLiteral("|E001|0|"), QStringLiteral("|E100|01012024|31012024|")};
    esperado << QStringLiteral("|E110|") + F(d) + Zeros(3) + F(c) + Zeros(4) + F(s) + QStringLiteral("0,00|") + F(s) +
                    F(k) + QStringLiteral("0,00|");
    const QDate venc(2024, 2, 10); // the 10th of the month after January
    // The obligation only for an amount to pay.
    if (s > Currency()) {
        esperado << QStringLiteral("|E116|000|") + F(s) + venc.toString(QStringLiteral("ddMMyyyy")) +
                        QStringLiteral("|1210|||||012024|");
    }
    // E210 by the Guia: ST retained on NF-e exits (5xxx, 6xxx) is due; of the entries, returns of
    // goods sold under ST (field 04), the refund 1603/2603 (05) and entries with the right to
    // credit (06) are credits; an entry whose ST the supplier retained is none.
    struct TSt
    {
        Currency t, dev, res, out;
        bool mov() const { return t > Currency() || dev > Currency() || res > Currency() || out > Currency(); }
    };
    QMap<QString, TSt> st;
    for (const TLinha &r : rows) {
        if (!noMes(r) || r.cfop.isEmpty() || r.tp != QLatin1String("NFe") || r.st != QLatin1String("E") ||
            !(r.bcSt > Currency() && r.vSt > Currency())) {
            continue;
        }
        if (r.modo == QLatin1String("S")) {
            if (r.cfop.startsWith(QLatin1Char('5')) || r.cfop.startsWith(QLatin1Char('6'))) {
                st[r.uf].t += r.vSt;
            }
        } else if (r.modo == QLatin1String("E")) {
            if (devolucoes.contains(r.cfop)) {
                st[r.uf].dev += r.vSt;
            } else if (r.cfop == QLatin1String("1603") || r.cfop == QLatin1String("2603")) {
                st[r.uf].res += r.vSt;
            } else if (temCredito(r.cfop, r.cst)) {
                st[r.uf].out += r.vSt;
            }
        }
    }
    for (auto it = st.cbegin(); it != st.cend(); ++it) {
        if (it.key() != QLatin1String("SP") && it.value().mov()) {
            estados[it.key()] = true;
        }
    }
    bool comSt = false;
    QStringList ordem{QStringLiteral("SP")};
    ordem += estados.keys();
    for (const QString &uf : ordem) {
        const TSt e = st.value(uf);
        const Currency bs = e.t - (e.dev + e.res + e.out);
        const Currency ss = bs > Currency() ? bs : Currency();
        const Currency ks = bs > Currency() ? Currency() : bs.abs();
        comSt = comSt || e.t > Currency();
        esperado << QStringLiteral("|E200|%1|01012024|31012024|").arg(uf);
        esperado << QStringLiteral("|E210|") + (e.mov() ? QStringLiteral("1|") : QStringLiteral("0|")) +
                        QStringLiteral("0,00|") + F(e.dev) + F(e.res) + F(e.out) + QStringLiteral("0,00|") + F(e.t) +
                        Zeros(2) + F(ss) + QStringLiteral("0,00|") + F(ss) + F(ks) + QStringLiteral("0,00|");
    }
    esperado << QStringLiteral("|E990|%1|").arg(esperado.size() + 1);
    ASSERT_GE(ordem.size(), 3);
    ASSERT_TRUE(comSt);
    EXPECT_FALSE(ordem.contains(QStringLiteral("AM")));

    auto bloco = Novo(&lst);
    bloco->OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
    const QStringList linhas = bloco->GetStrings();
    EXPECT_EQ(linhas, esperado);
    // A second run gives the same lines; the list is only read.
    EXPECT_EQ(bloco->GetStrings(), esperado);
    EXPECT_EQ(lst.Count(), 4);
}

// 1605 on an exit is a debit, 5605 on an entry a credit, 1605 on an entry neither; credits above
// debits carry the excess and no obligation of 0,00 is written.
TEST_F(BlocoE, CfopsDeEstornoECreditoATransportar)
{
    Empresa.CodigoReceita = QStringLiteral("0462");
    Mov({.id = 1, .dt = QStringLiteral("2024-01-03")});
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "1605", .bcICMS = "10", .vICMS = "1.80"});
    Mov({.id = 2, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-05")});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "5605", .bcICMS = "20", .vICMS = "3.00"});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "1605", .bcICMS = "20", .vICMS = "50"});
    auto b = Novo();
    const QStringList l = b->GetStrings();
    EXPECT_EQ(l.value(2), QStringLiteral("|E110|1,80|") + Zeros(3) + QStringLiteral("3,00|") + Zeros(4) +
                              QStringLiteral("0,00|0,00|0,00|1,20|0,00|"));
    // Nothing to pay: no obligation line.
    EXPECT_EQ(l.value(3), QStringLiteral("|E200|SP|01012024|31012024|"));
}

// The shop's own sale as ST substitute (5403) retains ST that is due in E210, and no credit
// cancels it; a purchase for resale credits its ICMS, one for use and consumption, one of
// fixed assets and one of goods under ST already retained credit nothing (Guia Prático, E110
// field 06 and E210 fields 04 to 08).
TEST_F(BlocoE, StRetidoNaSaidaEDevidoECreditosSoComDireito)
{
    Mov({.id = 1, .dt = QStringLiteral("2024-01-05")});
    ItemNF({.idMov = 1,
            .idProduto = 10,
            .codCfop = "5403",
            .cstICMS = "010",
            .bcICMS = "500",
            .vICMS = "90",
            .bcICMSST = "600",
            .vICMSST = "55.66"});
    Mov({.id = 2, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-06")});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "1102", .cstICMS = "000", .bcICMS = "100", .vICMS = "18"});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "1556", .cstICMS = "000", .bcICMS = "100", .vICMS = "18"});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "1551", .cstICMS = "000", .bcICMS = "100", .vICMS = "18"});
    ItemNF({.idMov = 2,
            .idProduto = 10,
            .codCfop = "1403",
            .cstICMS = "010",
            .bcICMS = "100",
            .vICMS = "18",
            .bcICMSST = "120",
            .vICMSST = "7.20"});
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "1102", .cstICMS = "060", .bcICMSST = "50", .vICMSST = "3"});
    // A return of an own sale under ST: its ST is the seller's credit again.
    Mov({.id = 3, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-07")});
    ItemNF({.idMov = 3, .idProduto = 10, .codCfop = "1411", .cstICMS = "010", .bcICMSST = "60", .vICMSST = "5.56"});
    auto b = Novo();
    b->OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
    const QStringList l = b->GetStrings();
    EXPECT_EQ(l.value(2), QStringLiteral("|E110|90,00|") + Zeros(3) + QStringLiteral("18,00|") + Zeros(4) +
                              QStringLiteral("72,00|0,00|72,00|0,00|0,00|"));
    EXPECT_EQ(l.value(4), QStringLiteral("|E200|SP|01012024|31012024|"));
    EXPECT_EQ(l.value(5), QStringLiteral("|E210|1|0,00|5,56|0,00|0,00|0,00|55,66|0,00|0,00|50,10|0,00|50,10|0,00|"
                                         "0,00|"));
    EXPECT_EQ(l.size(), 7);
}

// The EC 87/15 values of block C's C101 lines are assessed per destination state in E300/E310
// (debits, balance and amount to pay of the difference and of the FCP) with their E316
// obligations (Guia Prático, E300 to E316).
TEST_F(BlocoE, Ec87ApuradoEmE300PorEstado)
{
    TObjLst<UBaseEFD::TC190> lst(true);
    for (const auto &[uf, fcp, difal] :
         {std::tuple{"MG", "2.75", "9"}, {"SP", "0", "0"}, {"BA", "1", "3.50"}, {"MG", "0.25", "1"}}) {
        auto *c = new UBaseEFD::TC190;
        c->Uf = QLatin1String(uf);
        c->FcpUfDest = Currency::fromSql(QLatin1String(fcp));
        c->IcmsUfDest = Currency::fromSql(QLatin1String(difal));
        lst.Add(c);
    }
    auto b = Novo(&lst);
    const QStringList l = b->GetStrings();
    const auto e310 = [](const char *difal, const char *fcp) {
        const QString d = QLatin1String(difal) + QLatin1Char('|');
        const QString f = QLatin1String(fcp) + QLatin1Char('|');
        return QStringLiteral("|E310|1|0,00|") + d + Zeros(3) + d + QStringLiteral("0,00|") + d + Zeros(3) + f +
               Zeros(3) + f + QStringLiteral("0,00|") + f + Zeros(2);
    };
    const QStringList esperado{
        QStringLiteral("|E300|BA|01012024|31012024|"),
        e310("3,50", "1,00"),
        QStringLiteral("|E316|000|3,50|31012024|100102|||||012024|"),
        QStringLiteral("|E316|006|1,00|31012024|100129|||||012024|"),
        QStringLiteral("|E300|MG|01012024|31012024|"),
        e310("10,00", "3,00"),
        QStringLiteral("|E316|000|10,00|31012024|100102|||||012024|"),
        QStringLiteral("|E316|006|3,00|31012024|100129|||||012024|"),
        QStringLiteral("|E990|14|"),
    };
    EXPECT_EQ(l.mid(5), esperado);
}

TEST_F(BlocoE, Vencimento)
{
    struct Case
    {
        QDate venda;
        int dia;
        QDate esperado;
    };
    // The period's end; the tax of a month is always due in the next one, never inside the
    // month assessed.
    const Case cases[] = {
        {QDate(2024, 1, 31), 10, QDate(2024, 2, 10)},  {QDate(2024, 2, 29), 20, QDate(2024, 3, 20)},
        {QDate(2024, 3, 31), 31, QDate(2024, 4, 30)},  {QDate(2024, 1, 31), 31, QDate(2024, 2, 29)},
        {QDate(2023, 1, 31), 31, QDate(2023, 2, 28)},  {QDate(2024, 12, 31), 10, QDate(2025, 1, 10)},
        {QDate(2024, 11, 30), 31, QDate(2024, 12, 31)}, {QDate(2024, 2, 29), 0, QDate(2024, 3, 20)},
        {QDate(2024, 2, 29), -1, QDate(2024, 3, 20)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UBlocoE::TBlocoE::Vencimento(c.venda, c.dia), c.esperado) << c.venda.toString().toStdString();
    }
    try {
        UBlocoE::TBlocoE::Vencimento(QDate(2024, 1, 31), 32);
        ADD_FAILURE() << "aceitou o dia 32";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("diaPagamentoICMS"))) << e.message().toStdString();
    }
}

TEST_F(BlocoE, SemDiaDePagamentoVenceNoDia20DoMesSeguinte)
{
    Empresa.DiaPagamentoICMS = 0;
    Mov({.id = 1, .dt = QStringLiteral("2024-01-03")});
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "5102", .bcICMS = "10", .vICMS = "1.80"});
    auto b = Novo();
    bool achou = false;
    for (const QString &l : b->GetStrings()) {
        if (l.startsWith(QStringLiteral("|E116|"))) {
            EXPECT_EQ(l.section(QLatin1Char('|'), 4, 4), QStringLiteral("20022024")) << l.toStdString();
            achou = true;
        }
    }
    EXPECT_TRUE(achou);
    Empresa.DiaPagamentoICMS = 40;
    EXPECT_THROW(b->GetStrings(), Exception);
}

} // namespace

} // namespace Teste_UBlocoE
