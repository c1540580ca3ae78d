/*
 * Computes monthly totals by running a few prepared sums once per month and combining their
 * results. Meses first widens the range and yields one entry per month; the two comparisons then
 * bind each entry's limits and fill in its amounts. Settled accounts come from contas and manual
 * entries from livro_caixa, with filters that keep the two sources from counting the same money
 * twice.
 */
#include "finance/ComparativoContas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/Blo.LivroCaixa.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

// A prepared sum run again for each month.
class ComparativoContas_Soma
{
public:
    ComparativoContas_Soma(TConexao &conexao, const QString &sql) : m_q(conexao.Db())
    {
        // High precision makes the driver deliver decimals as text, so the sum reaches
        // Currency::fromSql without passing through a double. It has to be set before the
        // statement runs.
        m_q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!m_q.prepare(sql)) {
            throw Exception(m_q.lastError().text());
        }
    }
    Currency Valor(const QVariantList &valores)
    {
        // Values are bound by position, so the list must follow the order of the question marks in
        // the statement.
        for (int i = 0; i < valores.size(); ++i) {
            m_q.bindValue(i, valores[i]);
        }
        if (!m_q.exec()) {
            throw Exception(m_q.lastError().text());
        }
        // SUM over no rows still returns one row, holding null; that month counts as zero.
        const Currency v =
            m_q.next() && !m_q.value(0).isNull() ? Currency::fromSql(m_q.value(0).toString()) : Currency();
        // Releases the result so that the same prepared statement can run for the next month.
        m_q.finish();
        return v;
    }

private:
    QSqlQuery m_q;
};

QDateTime ComparativoContas_Inicio(const QDate &d)
{
    return QDateTime(d, QTime(0, 0, 0));
}

QDateTime ComparativoContas_Fim(const QDate &d)
{
    // BETWEEN includes its upper limit, so the last second of the day keeps payments made during
    // the month's last day.
    return QDateTime(d, QTime(23, 59, 59));
}

// Not paid from customer credit (a null history counts as empty).
const QString ComparativoContas_SemCredito = QStringLiteral("LOCATE('[PgCred]', COALESCE(c.historico, '')) = 0");

QString ComparativoContas_Pagas(const char *tipo)
{
    // The kind is written into the text and must be a fixed literal; only the two dates are bound.
    // The text ends in a complete condition, so a caller can append a further AND.
    return QStringLiteral("SELECT SUM(c.valBaixa) FROM contas AS c WHERE c.tipo = '%1' AND c.`status` = 'P' AND "
                          "c.dtBaixa BETWEEN ? AND ? AND ")
               .arg(QLatin1String(tipo)) +
           ComparativoContas_SemCredito;
}

QString ComparativoContas_Livro(const char *tipo)
{
    // Leaves out transfers between cash accounts and entries generated by an account, since the
    // settled account itself is already summed from contas.
    return QStringLiteral("SELECT SUM(l.valor) FROM livro_caixa l JOIN contas_caixa c ON (c.codContasCaixa = "
                          "l.codContasCaixa) WHERE l.dtLancamento BETWEEN ? AND ? AND l.tipo = '%1' AND "
                          "c.tpTransferencia = 0 AND ")
               .arg(QLatin1String(tipo)) +
           SQLLancamentoManual(QStringLiteral("l.docGerador"));
}

} // namespace

QList<TMesComparativo> TComparativoContas::Meses(QDate &inicio, QDate &fim)
{
    // The caller's own dates are changed: 15/01/2026 to 10/03/2026 becomes 01/01/2026 to
    // 31/03/2026, which gives n = 2 and three months.
    inicio = QDate(inicio.year(), inicio.month(), 1);
    fim = QDate(fim.year(), fim.month(), fim.daysInMonth());
    int n = 12 * (fim.year() - inicio.year()) + (fim.month() - inicio.month());
    if (n < 0) {
        n = 0;
    }
    QList<TMesComparativo> meses;
    for (int k = 0; k <= n; ++k) {
        TMesComparativo m;
        m.Indice = k + 1;
        m.Inicio = inicio.addMonths(k);
        m.Fim = QDate(m.Inicio.year(), m.Inicio.month(), m.Inicio.daysInMonth());
        m.Mes = m.Inicio.toString(QStringLiteral("MM/yyyy"));
        meses << m;
    }
    return meses;
}

QString TComparativoContas::CodigoConta(const QString &texto)
{
    const QString t = texto.trimmed();
    const qsizetype fecha = t.indexOf(QLatin1Char(']'));
    if (!t.startsWith(QLatin1Char('[')) || fecha < 0) {
        return QString();
    }
    // In "[1.01] RECEBIMENTOS" the bracket closes at index 5, so four characters are taken from
    // index 1, "1.01".
    const QString codigo = t.mid(1, fecha - 1).trimmed();
    return codigo == QLatin1String("0") ? QString() : codigo;
}

QList<TMesComparativo> TComparativoContas::CompararContas(TConexao &conexao, QDate &inicio, QDate &fim,
                                                          const QString &codContasCaixa)
{
    const QString daConta = codContasCaixa.isEmpty() ? QString() : QStringLiteral(" AND c.codContasCaixa = ?");
    ComparativoContas_Soma recebido(conexao, ComparativoContas_Pagas("C") + daConta);
    // Sums what was due in the month and still unpaid at its end. An account paid in a later month
    // therefore still counts here, while a cancelled one does not.
    ComparativoContas_Soma receber(
        conexao, QStringLiteral("SELECT SUM(c.valor - c.valDesconto + c.valMulta + c.valJuros) FROM contas AS c "
                                "WHERE c.tipo = 'C' AND c.`status` <> 'C' AND c.dtVencimento BETWEEN ? AND ? AND "
                                "(c.dtBaixa IS NULL OR c.dtBaixa > ?)") +
                     daConta);
    QList<TMesComparativo> meses = Meses(inicio, fim);
    for (TMesComparativo &m : meses) {
        QVariantList pagas{ComparativoContas_Inicio(m.Inicio), ComparativoContas_Fim(m.Fim)};
        // The due date is compared with plain dates, the payment date with the end of the last
        // day. The optional account code comes last, because its condition is appended at the end.
        QVariantList devidas{m.Inicio, m.Fim, ComparativoContas_Fim(m.Fim)};
        if (!codContasCaixa.isEmpty()) {
            pagas << codContasCaixa;
            devidas << codContasCaixa;
        }
        m.Recebido = recebido.Valor(pagas);
        // What was received is added to what stayed open: 300 unpaid and 700 received give 1000 to
        // receive.
        m.Receber = receber.Valor(devidas) + m.Recebido;
    }
    return meses;
}

QList<TMesComparativo> TComparativoContas::CompararRecebidoPago(TConexao &conexao, QDate &inicio, QDate &fim)
{
    ComparativoContas_Soma recebido(conexao, ComparativoContas_Pagas("C"));
    ComparativoContas_Soma pago(conexao, ComparativoContas_Pagas("D"));
    ComparativoContas_Soma receita(conexao, ComparativoContas_Livro("C"));
    ComparativoContas_Soma despesa(conexao, ComparativoContas_Livro("D"));
    QList<TMesComparativo> meses = Meses(inicio, fim);
    for (TMesComparativo &m : meses) {
        // One list serves all four sums, because each has just the two date placeholders.
        const QVariantList mes{ComparativoContas_Inicio(m.Inicio), ComparativoContas_Fim(m.Fim)};
        m.Recebido = recebido.Valor(mes) + receita.Valor(mes);
        m.Pago = pago.Valor(mes) + despesa.Valor(mes);
        m.Saldo = m.Recebido - m.Pago;
    }
    return meses;
}
