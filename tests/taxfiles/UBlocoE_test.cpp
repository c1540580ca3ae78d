// Block E on the test server: an empty month, a seeded month recomputed here from the rows by
// the CFOP rules (own ICMS, its balance and carry, ST per state with block C's totals), the
// due-date table and the obligation line.

#include "EFDTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "taxfiles/UBlocoE.h"

#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <random>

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
    const char *cfops[] = {"5102", "6102", "7102", "1605", "5605", "1102",
                           "2102", "3102", "1603", "2603", "5405", "9999"};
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
            TItemNF i{.idMov = id, .idProduto = 10, .codCfop = QLatin1String(cfops[n(0, 11)])};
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
    };
    QList<TLinha> rows;
    QSqlQuery q(conexao->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT m.modoMov, m.stMov, m.tpNota, m.uf, i.codCfop, i.cancelado, "
                                      "m.dtMovimentacao, i.vICMS, i.bcICMS, i.bcICMSST, i.vICMSST, m.valICMSST "
                                      "FROM movimentacao m LEFT JOIN itens i ON i.idMovimentacao = m.idMovimentacao")));
    while (q.next()) {
        TLinha r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                 q.value(4).toString(), q.value(5).toString(), q.value(6).toDate()};
        r.vIcms = UBaseEFD::DecimalCampo(q, 7);
        r.bcIcms = UBaseEFD::DecimalCampo(q, 8);
        r.bcSt = UBaseEFD::DecimalCampo(q, 9);
        r.vSt = UBaseEFD::DecimalCampo(q, 10);
        r.movSt = UBaseEFD::DecimalCampo(q, 11);
        rows << r;
    }
    const auto noMes = [](const TLinha &r) { return r.dt >= QDate(2024, 1, 1) && r.dt <= QDate(2024, 1, 31); };
    const auto debito = [](const QString &c) {
        return c.startsWith(QLatin1Char('5')) || c.startsWith(QLatin1Char('6')) || c.startsWith(QLatin1Char('7')) ||
               c == QLatin1String("1605");
    };
    const auto credito = [](const QString &c) {
        return (c != QLatin1String("1605") &&
                (c.startsWith(QLatin1Char('1')) || c.startsWith(QLatin1Char('2')) || c.startsWith(QLatin1Char('3')))) ||
               c == QLatin1String("5605");
    };
    Currency d, c;
    QDate primeira;
    QMap<QString, bool> estados;
    for (const TLinha &r : rows) {
        if (!noMes(r)) {
            continue;
        }
        if (r.movSt > Currency() && r.uf != QLatin1String("SP")) {
            estados[r.uf] = true;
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
        } else if (r.modo == QLatin1String("E") && credito(r.cfop)) {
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
    const QDate venc = primeira.day() >= 10 ? QDate(2024, 2, 10) : QDate(2024, 1, 10);
    esperado << QStringLiteral("|E116|000|") + F(s) + venc.toString(QStringLiteral("ddMMyyyy")) +
                    QStringLiteral("|1210|||||012024|");
    bool comSt = false;
    QStringList ordem{QStringLiteral("SP")};
    ordem += estados.keys();
    for (const QString &uf : ordem) {
        Currency r1, t;
        for (const TLinha &r : rows) {
            if (!noMes(r) || r.cfop.isEmpty() || r.uf != uf || r.tp != QLatin1String("NFe") ||
                r.st != QLatin1String("E")) {
                continue;
            }
            if (r.modo != QLatin1String("-") && r.bcSt > Currency() && r.vSt > Currency() &&
                (r.cfop == QLatin1String("1603") || r.cfop == QLatin1String("2603"))) {
                r1 += r.vSt;
            }
            if (r.modo == QLatin1String("S")) {
                t += r.vSt;
            }
        }
        Currency r2;
        for (const UBaseEFD::TC190 *e : lst) {
            if (e->Uf == uf) {
                r2 += e->ValIcmsSt;
            }
        }
        const Currency o = r1 + r2;
        const Currency bs = t - o;
        const Currency ss = bs > Currency() ? bs : Currency();
        const Currency ks = bs > Currency() ? Currency() : bs.abs();
        comSt = comSt || t > Currency() || r1 > Currency();
        esperado << QStringLiteral("|E200|%1|01012024|31012024|").arg(uf);
        esperado << QStringLiteral("|E210|") + (t > Currency() ? QStringLiteral("1|") : QStringLiteral("0|")) +
                        Zeros(3) + F(o) + QStringLiteral("0,00|") + F(t) + Zeros(2) + F(ss) + QStringLiteral("0,00|") +
                        F(ss) + F(ks) + QStringLiteral("0,00|");
    }
    esperado << QStringLiteral("|E990|%1|").arg(esperado.size() + 1);
    ASSERT_GE(ordem.size(), 3);
    ASSERT_TRUE(comSt);
    EXPECT_FALSE(ordem.contains(QStringLiteral("AM")));

    auto bloco = Novo(&lst);
    const QStringList linhas = bloco->GetStrings();
    EXPECT_EQ(linhas, esperado);
    // A second run gives the same lines; the list is only read.
    EXPECT_EQ(bloco->GetStrings(), esperado);
    EXPECT_EQ(lst.Count(), 4);
}

// 1605 on an exit is a debit, 5605 on an entry a credit, 1605 on an entry neither; credits above
// debits carry the excess and the obligation is still written, with zero.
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
    EXPECT_EQ(l.value(3), QStringLiteral("|E116|000|0,00|10012024|0462|||||012024|"));
}

TEST_F(BlocoE, Vencimento)
{
    struct Case
    {
        QDate venda;
        int dia;
        QDate esperado;
    };
    const Case cases[] = {
        {QDate(2024, 1, 3), 10, QDate(2024, 1, 10)},   {QDate(2024, 1, 10), 10, QDate(2024, 2, 10)},
        {QDate(2024, 1, 25), 10, QDate(2024, 2, 10)},  {QDate(2024, 4, 5), 31, QDate(2024, 4, 30)},
        {QDate(2024, 1, 31), 31, QDate(2024, 2, 29)},  {QDate(2023, 1, 31), 31, QDate(2023, 2, 28)},
        {QDate(2024, 12, 20), 10, QDate(2025, 1, 10)}, {QDate(2024, 12, 1), 31, QDate(2024, 12, 31)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UBlocoE::TBlocoE::Vencimento(c.venda, c.dia), c.esperado) << c.venda.toString().toStdString();
    }
    for (int dia : {0, -1}) {
        try {
            UBlocoE::TBlocoE::Vencimento(QDate(2024, 1, 3), dia);
            ADD_FAILURE() << "aceitou o dia " << dia;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("diaPagamentoICMS"))) << e.message().toStdString();
        }
    }
}

TEST_F(BlocoE, DiaDePagamentoAusenteParaComMensagem)
{
    Empresa.DiaPagamentoICMS = 0;
    Mov({.id = 1, .dt = QStringLiteral("2024-01-03")});
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "5102", .bcICMS = "10", .vICMS = "1.80"});
    auto b = Novo();
    EXPECT_THROW(b->GetStrings(), Exception);
    // Without a taxed sale the day is not needed.
    ExecBind(QStringLiteral("UPDATE itens SET vICMS = 0"), {});
    EXPECT_EQ(b->GetStrings().size(), 6);
}

} // namespace

} // namespace Teste_UBlocoE
