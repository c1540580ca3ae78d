#include "core/Blo.Diferenca.h"

#include "core/Exception.h"
#include "core/UDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

TDiferencaBlo::TDiferencaBlo(TConector *aConector) : TBLO<TDiferencaDto>(aConector)
{
    CreateRegistro();
}

Currency TDiferencaBlo::GetSaldo(qint32 idPessoa)
{
    QSqlQuery q(Conector()->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(IF(tipo = 'C', vValor, -vValor)), 0) AS saldo FROM diferenca "
                             "WHERE idPessoa = ?"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next()) {
        Exception::raiseWithPrefix(QStringLiteral("TDiferencaBlo.GetSaldo: "), SQLErrorText(q.lastError()));
    }
    bool ok = false;
    const Currency saldo = Currency::fromSql(q.value(0).toString(), &ok);
    if (!ok) {
        Exception::raiseWithPrefix(QStringLiteral("TDiferencaBlo.GetSaldo: "),
                                   QStringLiteral("Saldo inválido: %1").arg(q.value(0).toString()));
    }
    return saldo;
}

TReturnBoolean TDiferencaBlo::DeleteByHistorico(const QString &aValue)
{
    TReturnBoolean result;
    result.Clear();
    // The history as the ledger stores it, compared byte for byte.
    TDiferencaDto cut;
    cut.Historico.SetValue(aValue);
    QSqlQuery q(Conector()->Db());
    q.prepare(QStringLiteral("DELETE FROM diferenca WHERE BINARY historico = ?"));
    q.addBindValue(cut.Historico.Value());
    if (!q.exec()) {
        result.Mensage = SQLErrorText(q.lastError());
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}
