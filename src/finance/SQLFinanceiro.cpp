/*
 * Runs bound statements for the accounts jobs and converts the values and id lists they use.
 * Marcadores and Valores work as a pair: built from the same list, they give as many placeholders
 * as values, in the order in which Executar binds them.
 */
#include "finance/SQLFinanceiro.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"

#include <QSqlError>
#include <QStringList>

namespace SQLFinanceiro {

TDM1 &Modulo(TDM1 *aDM)
{
    TDM1 *dm = aDM ? aDM : DM1;
    if (!dm || !dm->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *dm;
}

QSqlQuery Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    // The caller can read the rows only once and in order. High precision keeps decimals out of
    // floating point until Dinheiro parses their text.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    return q;
}

Currency Dinheiro(const QVariant &valor)
{
    if (valor.isNull()) {
        return Currency();
    }
    bool ok = false;
    const Currency c = Currency::fromSql(valor.toString(), &ok);
    if (!ok) {
        throw Exception(QStringLiteral("Valor inválido: %1").arg(valor.toString()));
    }
    return c;
}

QString StatusTravado(TConexao &conexao, qint64 idConta)
{
    QSqlQuery q = Executar(conexao, QStringLiteral("SELECT status FROM contas WHERE idConta = ? FOR UPDATE"), {idConta});
    if (!q.next()) {
        return QString();
    }
    const QString status = q.value(0).toString();
    // Null is reserved for a missing account, so a NULL status in an existing row becomes an
    // empty, non-null text.
    return status.isNull() ? QStringLiteral("") : status;
}

QString Marcadores(qsizetype n)
{
    // For 0 the text is empty, so callers must rule out an empty list before placing it inside IN
    // (...).
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) {
        m << QStringLiteral("?");
    }
    return m.join(QStringLiteral(", "));
}

QVariantList Valores(const QList<qint64> &ids)
{
    QVariantList v;
    for (qint64 id : ids) {
        v << id;
    }
    return v;
}

QString Juntar(const QList<qint64> &ids)
{
    QStringList l;
    for (qint64 id : ids) {
        l << QString::number(id);
    }
    return l.join(QStringLiteral(", "));
}

} // namespace SQLFinanceiro
