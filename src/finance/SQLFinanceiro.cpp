#include "finance/SQLFinanceiro.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"

#include <QSqlError>
#include <QStringList>

namespace SQLFinanceiro {

QSqlQuery Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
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

QString Marcadores(qsizetype n)
{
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
