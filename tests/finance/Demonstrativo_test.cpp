// The income statement against the test database: a small chart with each source, deductions,
// a leaf gathering its descendants, groups whose codes share leading digits, and the sales'
// costs; every figure worked out by hand. The line formats as a table.
#include "FinanceiroTeste.h"
#include "finance/Demonstrativo.h"
#include "ImpressaoQt.h"

namespace Teste_Demonstrativo {

using namespace FinanceiroTeste;

namespace {

const QDate Inicio(2026, 3, 1), Fim(2026, 3, 31);

class DemonstrativoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        for (const char *t : {"itens_vendas", "vendas"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM contas_caixa"));
        Exec(QStringLiteral(
            "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, drgBase, "
            "tpTransferencia) VALUES ('1', 'RECEITAS OPERACIONAIS', 'S', 'C', 'S', 0, 0), "
            "('1.01', 'RECEBIMENTOS', 'L', 'C', 'S', 1, 0), ('1.02', 'DEVOLUCOES', 'L', 'D', 'S', 2, 0), "
            "('1.03', 'SERVICOS', 'L', 'C', 'S', 1, 0), ('1.03.001', 'BANHO', 'L', 'C', 'N', 1, 0), "
            "('10', 'VENDAS', 'S', 'C', 'S', 0, 0), ('10.01', 'VENDAS BALCAO', 'L', 'C', 'S', 3, 0), "
            "('2', 'DESPESAS', 'S', 'D', 'S', 0, 0), ('2.01', 'FORNECEDORES', 'L', 'D', 'S', 1, 0), "
            "('2.02', 'ESTORNOS', 'L', 'C', 'S', 2, 0), ('3', 'FORA', 'S', 'C', 'N', 0, 0)"));
        // Accounts: paid in the period, cancelled, paid after it, an open one.
        Conta(1, "C", "P", "1.01", "100", QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        Conta(2, "C", "C", "1.01", "50", QDateTime(QDate(2026, 3, 11), QTime(12, 0)));
        Conta(3, "C", "P", "1.01", "30", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        Conta(4, "C", "A", "1.02", "7", QDateTime());
        Conta(5, "C", "P", "1.02", "3", QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        Conta(6, "C", "P", "1.03.001", "40", QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        Conta(7, "D", "P", "2.01", "60", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        Conta(8, "C", "C", "1.02", "9", QDateTime());
        // An open expense due in the period.
        Conta(9, "D", "A", "2.01", "15", QDateTime());
        // Cash book of 1.02: two manual entries (null and empty), one of the open account, one of
        // the paid one, one of the cancelled one.
        Livro("1.02", "10", QVariant());
        Livro("1.02", "5", QString());
        Livro("1.02", "7", QStringLiteral("4"));
        Livro("1.02", "3", QStringLiteral("5"));
        Livro("1.02", "9", QStringLiteral("8"));
        Livro("2.02", "8", QVariant());
        // Sales: one finished of 200, one finished of 0, one not finished.
        Exec(QStringLiteral("REPLACE INTO produtos (idProduto, descricao, pICMS, pPIS, pCOFINS, pIPI, pImpVenda) "
                            "VALUES (901, 'RACAO', 18, 1, 3, 0, 5)"));
        Venda(1, "F", "200", "10", QDate(2026, 3, 5), "2", "30", "200", "1.5");
        Venda(2, "F", "0", "0", QDate(2026, 3, 6), "1", "500", "0", "0");
        Venda(3, "A", "999", "50", QDate(2026, 3, 7), "1", "700", "999", "5");
        Con()->Commit();
    }
    static void Conta(qint64 id, const char *tipo, const char *status, const char *codigo, const char *valor,
                      const QDateTime &baixa)
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                                 "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, "
                                 "dtBaixa, valor, valBaixa, codTipoPg, idCaixa) VALUES (?, '-', 0, ?, ?, 20, 1, 1, "
                                 "'conta', ?, '2026-03-15 08:00:00', '2026-03-15', '2026-03-15', ?, ?, ?, '01', 1)"));
        for (const QVariant &v :
             {QVariant(id), QVariant(QString::fromLatin1(tipo)), QVariant(QString::fromLatin1(status)),
              QVariant(QString::fromLatin1(codigo)), baixa.isValid() ? QVariant(baixa) : QVariant(),
              QVariant(QString::fromLatin1(valor)), QVariant(QString::fromLatin1(valor))}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static void Livro(const char *conta, const char *valor, const QVariant &gerador)
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                                 "codContasCaixa, caixa, idCaixa, codTipoPg, leitura, docGerador) VALUES "
                                 "('2026-03-20 10:00:00', NOW(), (SELECT tipoLancamento FROM contas_caixa WHERE "
                                 "codContasCaixa = ?), ?, 'x', ?, 1, 1, '01', 0, ?)"));
        // Each entry of the kind of its account, as the cash book writes them.
        q.addBindValue(QString::fromLatin1(conta));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(QString::fromLatin1(conta));
        q.addBindValue(gerador);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static void Venda(int id, const char *status, const char *total, const char *comissao, const QDate &dia,
                      const char *qtde, const char *aquisicao, const char *totalItem, const char *comissao3)
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, vTotal, comissao) VALUES (?, ?, ?, "
                                 "?, ?)"));
        for (const QVariant &v : {QVariant(id), QVariant(QString::fromLatin1(status)), QVariant(dia),
                                  QVariant(QString::fromLatin1(total)), QVariant(QString::fromLatin1(comissao))}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        q.prepare(QStringLiteral("INSERT INTO itens_vendas (idItem, idVenda, idProduto, qtde, vAquisicao, vTotal, "
                                 "vComissao3) VALUES (?, ?, 901, ?, ?, ?, ?)"));
        for (const QVariant &v :
             {QVariant(id), QVariant(id), QVariant(QString::fromLatin1(qtde)), QVariant(QString::fromLatin1(aquisicao)),
              QVariant(QString::fromLatin1(totalItem)), QVariant(QString::fromLatin1(comissao3))}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static QStringList Textos(const TDemonstrativo &d)
    {
        QStringList l;
        for (const TLinhaDRE &x : d.Linhas) {
            l << x.Texto;
        }
        return l;
    }
};

TEST_F(DemonstrativoTest, TotalsOfEachAccount)
{
    struct Caso
    {
        const char *codigo;
        TSecaoDRE secao;
        int drgBase;
        const char *tipoLancamento;
        Currency esperado;
    } casos[] = {
        // Paid in the period only: the cancelled and the later one out.
        {"1.01", TSecaoDRE::Receita, 1, "C", Currency(100)},
        // Manual entries (null and empty) and the paid account's; the open and cancelled out; a
        // debit under revenue lowers it.
        {"1.02", TSecaoDRE::Receita, 2, "D", Currency(-18)},
        // Its only descendant is outside the statements: a leaf gathering its rows.
        {"1.03", TSecaoDRE::Receita, 1, "C", Currency(40)},
        // Group 1 leaves 10 and 10.01 alone.
        {"1", TSecaoDRE::Receita, 0, "C", Currency(122)},
        // Every finished sale, whatever its items.
        {"10", TSecaoDRE::Receita, 0, "C", Currency(200)},
        {"2", TSecaoDRE::Despesa, 0, "D", Currency(52)},
        {"2.02", TSecaoDRE::Despesa, 2, "C", Currency(-8)},
    };
    TDemonstrativo d(*Con());
    for (const Caso &c : casos) {
        EXPECT_EQ(d.TotalConta(QString::fromLatin1(c.codigo), c.secao, Inicio, Fim, c.drgBase,
                               QString::fromLatin1(c.tipoLancamento)),
                  c.esperado)
            << c.codigo;
    }
}

TEST_F(DemonstrativoTest, WholeStatement)
{
    TDemonstrativo d(*Con());
    ASSERT_TRUE(d.MontaDemonstrativo(Inicio, Fim));
    // 100 - 18 + 40 + 200; cmv 2 x 30; taxes 22 % of 200; commission 10 spread + 2 x 1,5.
    EXPECT_EQ(d.cReceita, Currency(322));
    EXPECT_EQ(d.Margem, Currency(322 - 60 - 44 - 13));
    EXPECT_EQ(d.cDO, Currency(52));
    EXPECT_EQ(d.Lucro, Currency(153));
    // 52 / (205 / 322) = 81,678...
    EXPECT_EQ(d.PontoEquilibrio, QStringLiteral("PE: 81,68$"));
    const QStringList l = Textos(d);
    const QStringList esperado = {
        QStringLiteral(" RECEITAS...........................................322,00$"),
        QStringLiteral("1            RECEITAS OPERACIONAIS                122,00"),
        QStringLiteral("1.01         RECEBIMENTOS                         100,00"),
        QStringLiteral("1.02         DEVOLUCOES                           (18,00)"),
        QStringLiteral("1.03         SERVICOS                              40,00"),
        QStringLiteral("10           VENDAS                               200,00"),
        QStringLiteral("10.01        VENDAS BALCAO                        200,00"),
        QStringLiteral("-CMV.................................................60,00$  18,63%"),
        QStringLiteral("-IMPOSTOS............................................44,00$  13,66%"),
        QStringLiteral("ICMS.................................................36,00$  11,18%"),
        QStringLiteral("PIS...................................................2,00$   0,62%"),
        QStringLiteral("COFINS................................................6,00$   1,86%"),
        QStringLiteral("IPI...................................................0,00$   0,00%"),
        QStringLiteral("-COMISSAO............................................13,00$   4,04%"),
        QStringLiteral("VENDEDORES...........................................10,00$   3,11%"),
        QStringLiteral("TERCEIROS.............................................3,00$   0,93%"),
        QStringLiteral("=MAR. CONTRIBUICÃO..................................205,00$  63,66%"),
        QStringLiteral("-DESP OPERACIONAIS...................................52,00$"),
        QStringLiteral("2            DESPESAS                              52,00"),
        QStringLiteral("2.01         FORNECEDORES                          60,00"),
        QStringLiteral("2.02         ESTORNOS                              (8,00)"),
        QStringLiteral("=LUCRO LIQUIDO......................................153,00$"),
    };
    EXPECT_EQ(l, esperado);
    // The tree: groups under their section line, accounts under their group, taxes under theirs.
    auto pai = [&](int i) { return d.Linhas.at(i).Pai < 0 ? QString() : l.at(d.Linhas.at(i).Pai); };
    EXPECT_EQ(pai(1), l.at(0));
    EXPECT_EQ(pai(2), l.at(1));
    EXPECT_EQ(pai(5), l.at(0));
    EXPECT_EQ(pai(6), l.at(5));
    EXPECT_EQ(pai(7), QString());
    EXPECT_EQ(pai(9), l.at(8));
    EXPECT_EQ(pai(18), l.at(17));
    EXPECT_EQ(pai(20), l.at(18));
}

TEST_F(DemonstrativoTest, TwoSalesAccountsCountTwiceWithAWarning)
{
    Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, drgBase, "
                        "tpTransferencia) VALUES ('10.02', 'VENDAS WEB', 'L', 'C', 'S', 3, 0)"));
    Con()->Commit();
    TDemonstrativo d(*Con());
    ASSERT_TRUE(d.MontaDemonstrativo(Inicio, Fim));
    EXPECT_EQ(d.cReceita, Currency(522));
    EXPECT_EQ(d.Linhas.last().Texto, TDemonstrativo::AvisoVendasRepetidas());
}

TEST_F(DemonstrativoTest, MonthTable)
{
    TDemonstrativo d(*Con());
    QDate de(2026, 2, 14), ate(2026, 4, 2);
    const QList<TMesDRE> m = d.MontaGrafico(de, ate);
    EXPECT_EQ(de, QDate(2026, 2, 1));
    EXPECT_EQ(ate, QDate(2026, 4, 30));
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m.at(0).Mes, QStringLiteral("02/2026"));
    EXPECT_EQ(m.at(1).Indice, 2);
    // March, by kind and not by group: revenue 100 + 40 + 200 and the credit 2.02's 8; expenses
    // 60 and the debit 1.02's 18 (a deduction on the statement), and the sales' 60 + 44 + 13.
    EXPECT_EQ(m.at(1).Receita, Currency(348));
    EXPECT_EQ(m.at(1).Despesas, Currency(78 + 117));
    EXPECT_EQ(m.at(1).Lucro, Currency(348 - 195));
    // April holds the account paid on its first day.
    EXPECT_EQ(m.at(2).Receita, Currency(30));
    // An end before the start: one month, the start's.
    QDate a(2026, 5, 20), b(2026, 1, 3);
    const QList<TMesDRE> um = d.MontaGrafico(a, b);
    ASSERT_EQ(um.size(), 1);
    EXPECT_EQ(um.at(0).Mes, QStringLiteral("05/2026"));
}

TEST_F(DemonstrativoTest, ManagementStatement)
{
    TDemonstrativoGerencial d(*Con());
    struct Caso
    {
        const char *codigo, *secao;
        int drgBase;
        Currency esperado;
    } casos[] = {
        // Launched in the period, paid or not; the cancelled one out.
        {"1.01", "C", 1, Currency(130)},
        // Every cash-book entry, whatever generated it; no sign.
        {"1.02", "C", 2, Currency(34)},
        // The debit 1.02 below the credit group counts in it.
        {"1", "C", 0, Currency(204)},
        // Due in the period, the open one included.
        {"2.01", "D", 1, Currency(75)},
        {"2", "D", 0, Currency(83)},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(
            d.TotalContaGerencial(QString::fromLatin1(c.codigo), QString::fromLatin1(c.secao), Inicio, Fim, c.drgBase),
            c.esperado)
            << c.codigo;
    }
    ASSERT_TRUE(d.MontaGerencial(Inicio, Fim));
    // Posting accounts only: 1.01, 1.03, 10.01 and the credit 2.02; the summaries not again.
    EXPECT_EQ(d.cReceita, Currency(130 + 40 + 200 + 8));
    // 378 - cmv 60 - tax 5 % of 200 - commissions 13.
    EXPECT_EQ(d.Margem, Currency(295));
    // 1.02 and 2.01.
    EXPECT_EQ(d.cDO, Currency(34 + 75));
    EXPECT_EQ(d.Lucro, Currency(186));
    EXPECT_EQ(d.Lucratividade, QStringLiteral("Lucratividade: 49,206 %"));
    EXPECT_EQ(d.PontoEquilibrio, QStringLiteral("PE: 139,67 $"));
    QStringList l;
    for (const TLinhaDRE &x : d.Linhas) {
        l << x.Texto;
    }
    EXPECT_EQ(l.mid(0, 7), (QStringList{QStringLiteral(" RECEITAS...........................................378,00$"),
                                        QStringLiteral("1            RECEITAS OPERACIONAIS                204,00"),
                                        QStringLiteral("1.01         RECEBIMENTOS                         130,00"),
                                        QStringLiteral("1.03         SERVICOS                              40,00"),
                                        QStringLiteral("10           VENDAS                               200,00"),
                                        QStringLiteral("10.01        VENDAS BALCAO                        200,00"),
                                        QStringLiteral("2.02         ESTORNOS                               8,00")}));
    EXPECT_EQ(l.at(7), QStringLiteral("-CMV.................................................60,00$  15,87%"));
    EXPECT_EQ(l.at(8), QStringLiteral("-IMPOSTOS............................................10,00$   2,65%"));
    EXPECT_EQ(l.at(13), QStringLiteral("-DESP OPERACIONAIS..................................109,00$"));
    EXPECT_EQ(l.mid(14), (QStringList{QStringLiteral("1.02         DEVOLUCOES                            34,00"),
                                      QStringLiteral("2            DESPESAS                              83,00"),
                                      QStringLiteral("2.01         FORNECEDORES                          75,00"),
                                      QStringLiteral("=LUCRO LIQUIDO......................................186,00$")}));
}

TEST(DemonstrativoFormatos, ManagementFormats)
{
    EXPECT_EQ(
        TDemonstrativoGerencial::LinhaContaGerencial(QStringLiteral("2"), QStringLiteral("X"), Currency(-1)).mid(43),
        QStringLiteral("        -----"));
    EXPECT_EQ(TDemonstrativoGerencial::LinhaContaGerencial(QStringLiteral("2"), QStringLiteral("X"),
                                                           Currency::fromSql(QStringLiteral("-0.5")))
                  .mid(43),
              QStringLiteral("        -0,50"));
    // A loss gives a negative profitability; no revenue, a dash.
    EXPECT_EQ(TDemonstrativoGerencial::TextoLucratividade(Currency(-50), Currency(200)),
              QStringLiteral("Lucratividade: -25,000 %"));
    EXPECT_EQ(TDemonstrativoGerencial::TextoLucratividade(Currency(-50), Currency()),
              QStringLiteral("Lucratividade: - %"));
}

TEST(DemonstrativoFormatos, MonthsBetween)
{
    EXPECT_EQ(TDemonstrativo::MonthsBetween(QDate(2026, 1, 1), QDate(2026, 12, 31)), 11);
    EXPECT_EQ(TDemonstrativo::MonthsBetween(QDate(2026, 1, 15), QDate(2026, 3, 15)), 1);
    EXPECT_EQ(TDemonstrativo::MonthsBetween(QDate(2026, 1, 15), QDate(2026, 3, 16)), 2);
    EXPECT_EQ(TDemonstrativo::MonthsBetween(QDate(2026, 3, 1), QDate(2026, 1, 1)), 0);
}

TEST_F(DemonstrativoTest, NoRevenueLeavesTheTreeEmpty)
{
    TDemonstrativo d(*Con());
    EXPECT_FALSE(d.MontaDemonstrativo(QDate(2025, 1, 1), QDate(2025, 1, 31)));
    EXPECT_TRUE(d.Linhas.isEmpty());
}

QString B(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString P(int n)
{
    return QString(n, QLatin1Char('.'));
}

TEST(DemonstrativoFormatos, Lines)
{
    struct Caso
    {
        QString obtido, esperado;
    } casos[] = {
        {TDemonstrativo::LinhaConta(QStringLiteral("1.01"), QStringLiteral("X"), Currency(1234), false),
         QStringLiteral("1.01") + B(9) + QStringLiteral("X") + B(29) + B(5) + QStringLiteral("1.234,00")},
        {TDemonstrativo::LinhaConta(QStringLiteral("1.01"), QStringLiteral("X"), Currency(-1234), true),
         QStringLiteral("1.01") + B(9) + QStringLiteral("X") + B(29) + B(4) + QStringLiteral("(1.234,00)")},
        // Cut to 30 characters.
        {TDemonstrativo::LinhaConta(QStringLiteral("2"), QString(35, QLatin1Char('A')), Currency(5), false),
         QStringLiteral("2            ") + QString(30, QLatin1Char('A')) + QStringLiteral("         5,00")},
        // Too long to pad stays whole.
        {TDemonstrativo::LinhaConta(QStringLiteral("1"), QString(), Currency(1234567890), false).mid(43),
         QStringLiteral("1.234.567.890,00")},
        {TDemonstrativo::LinhaResumo(QStringLiteral("=LUCRO LIQUIDO"), Currency(-50)),
         QStringLiteral("=LUCRO LIQUIDO") + P(31) + P(7) + QStringLiteral("-50,00$")},
        {TDemonstrativo::LinhaResumo(QStringLiteral("-CMV"), Currency(25), true, Currency(200)).mid(45),
         QStringLiteral("........25,00$  12,50%")},
        // No revenue: no share.
        {TDemonstrativo::LinhaResumo(QStringLiteral("-CMV"), Currency(25), true, Currency()).mid(58),
         QStringLiteral("$      -%")},
        {TDemonstrativo::LinhaResumoParenteses(QStringLiteral(" RECEITAS"), Currency(-7)).mid(45),
         P(7) + QStringLiteral("(7,00)$")},
        {TDemonstrativo::TextoPontoEquilibrio(Currency(10), Currency(), Currency(100)), QStringLiteral("PE: -")},
        {TDemonstrativo::TextoPontoEquilibrio(Currency(10), Currency(5), Currency()), QStringLiteral("PE: -")},
        {TDemonstrativo::TextoPontoEquilibrio(Currency(1000), Currency(50), Currency(100)),
         QStringLiteral("PE: 2.000,00$")},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(c.obtido, c.esperado);
    }
}

TEST(DemonstrativoFormatos, LineLevels)
{
    EXPECT_EQ(TDemonstrativo::NivelLinha(QStringLiteral("1            X")), 0);
    EXPECT_EQ(TDemonstrativo::NivelLinha(QStringLiteral("1.01         X")), 1);
    EXPECT_EQ(TDemonstrativo::NivelLinha(QStringLiteral("1.01.001     X")), 2);
    EXPECT_EQ(TDemonstrativo::NivelLinha(QStringLiteral(" RECEITAS.....")), 0);
    EXPECT_EQ(TDemonstrativo::NivelLinha(QStringLiteral("VALOR.DESPESAS")), 0);
}

} // namespace

} // namespace Teste_Demonstrativo
