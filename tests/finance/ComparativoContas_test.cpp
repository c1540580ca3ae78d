// The monthly comparatives against the test database: where a receivable falls by its due and
// payment dates, payments from credit and cash-book entries of accounts left out, the months.
#include "FinanceiroTeste.h"
#include "finance/ComparativoContas.h"
#include "ImpressaoQt.h"

namespace Teste_ComparativoContas {

using namespace FinanceiroTeste;

namespace {

class ComparativoContasTest : public Fixture
{
protected:
    static void Paga(const char *tipo, const char *valor, const QDate &vencimento, const QDateTime &baixa,
                     const char *historico = "conta", const char *conta = "1.01")
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                                 "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, "
                                 "dtBaixa, valor, valBaixa, valDesconto, valMulta, valJuros, codTipoPg, idCaixa) "
                                 "VALUES ('-', 0, ?, ?, 20, 1, 1, ?, ?, NOW(), ?, ?, ?, ?, ?, 0, 0, 0, '01', 1)"));
        q.addBindValue(QString::fromLatin1(tipo));
        q.addBindValue(baixa.isValid() ? QStringLiteral("P") : QStringLiteral("A"));
        q.addBindValue(QString::fromUtf8(historico));
        q.addBindValue(QString::fromLatin1(conta));
        q.addBindValue(vencimento);
        q.addBindValue(vencimento);
        q.addBindValue(baixa.isValid() ? QVariant(baixa) : QVariant());
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(baixa.isValid() ? QString::fromLatin1(valor) : QStringLiteral("0"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static void Livro(const QDateTime &quando, const char *tipo, const char *valor, const QVariant &docGerador,
                      const char *conta = "1.01")
    {
        QSqlQuery q(Con()->Db());
        q.prepare(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                                 "codContasCaixa, caixa, idCaixa, codTipoPg, leitura, docGerador) VALUES (?, ?, ?, ?, "
                                 "'x', ?, 1, 1, '01', 0, ?)"));
        q.addBindValue(quando);
        q.addBindValue(quando);
        q.addBindValue(QString::fromLatin1(tipo));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(QString::fromLatin1(conta));
        q.addBindValue(docGerador);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static QDateTime Em(int mes, int dia, int hora = 10) { return QDateTime(QDate(2025, mes, dia), QTime(hora, 0)); }
};

TEST_F(ComparativoContasTest, ReceivedBesideToReceive)
{
    Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) "
                        "VALUES ('1.02', 'SERVICOS', 'L', 'C', 0)"));
    Paga("C", "100.00", QDate(2025, 3, 15), Em(4, 2)); // due in March, paid in April
    Paga("C", "40.00", QDate(2025, 3, 31), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))); // last day
    Paga("C", "25.00", QDate(2025, 4, 10), Em(4, 10), "[PgCred] da conta");                   // from credit
    Paga("C", "7.00", QDate(2025, 4, 20), QDateTime());                                       // still open
    Paga("C", "500.00", QDate(2025, 4, 5), Em(4, 6), "conta", "1.02");                        // another cash account
    Con()->Commit();

    QDate i(2025, 3, 9), f(2025, 4, 2);
    const QList<TMesComparativo> todos = TComparativoContas::CompararContas(*Con(), i, f, QString());
    EXPECT_EQ(i, QDate(2025, 3, 1));
    EXPECT_EQ(f, QDate(2025, 4, 30));
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[0].Mes, QStringLiteral("03/2025"));
    EXPECT_EQ(todos[0].Recebido, Currency(40));
    EXPECT_EQ(todos[0].Receber, Currency(140));
    EXPECT_EQ(todos[1].Recebido, Currency(600));
    // The credit payment is received within its month, so only the open one and the received.
    EXPECT_EQ(todos[1].Receber, Currency(607));

    const QList<TMesComparativo> uma =
        TComparativoContas::CompararContas(*Con(), i, f, TComparativoContas::CodigoConta(QStringLiteral("[1.01] X")));
    EXPECT_EQ(uma[1].Recebido, Currency(100));
    EXPECT_EQ(uma[1].Receber, Currency(107));
    EXPECT_EQ(TComparativoContas::CodigoConta(QStringLiteral("[0] Todos")), QString());
}

TEST_F(ComparativoContasTest, ReceivedBesidePaidWithHandEntries)
{
    Paga("C", "100.00", QDate(2025, 5, 1), Em(5, 3));
    Paga("C", "30.00", QDate(2025, 5, 1), Em(5, 3), "[PgCred] x");
    Paga("D", "60.00", QDate(2025, 5, 1), Em(5, 4), "conta", "2.02");
    Livro(Em(5, 3), "C", "100.00", QStringLiteral("1")); // the account's own entry
    Livro(Em(5, 5), "C", "12.00", QVariant());           // by hand
    Livro(Em(5, 6), "C", "8.00", QString());             // leftover credit of a settlement
    Livro(Em(5, 6), "D", "5.00", QVariant(), "2.01");    // expense by hand
    Livro(Em(5, 7), "D", "50.00", QString(), "2.09");    // transfer
    Con()->Commit();
    QDate i(2025, 5, 20), f(2025, 4, 1);
    const QList<TMesComparativo> m = TComparativoContas::CompararRecebidoPago(*Con(), i, f);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].Mes, QStringLiteral("05/2025"));
    EXPECT_EQ(m[0].Recebido, Currency(120));
    EXPECT_EQ(m[0].Pago, Currency(65));
    EXPECT_EQ(m[0].Saldo, Currency(55));
}

TEST_F(ComparativoContasTest, MonthsAcrossYears)
{
    QDate i(2024, 11, 30), f(2025, 2, 1);
    QStringList meses;
    for (const TMesComparativo &m : TComparativoContas::Meses(i, f)) {
        meses << QStringLiteral("%1:%2").arg(m.Indice).arg(m.Mes);
    }
    EXPECT_EQ(meses, (QStringList{QStringLiteral("1:11/2024"), QStringLiteral("2:12/2024"), QStringLiteral("3:01/2025"),
                                  QStringLiteral("4:02/2025")}));
}

} // namespace

} // namespace Teste_ComparativoContas
