// Small statement helpers of the accounts jobs (renegotiation, contract fees, monthly charges,
// commission closing): bound statements on the shared connection, money read exactly, and the
// id lists they build.
#pragma once

#include "core/Currency.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TConexao;
class TDM1;

namespace SQLFinanceiro {

// The data module a job works on: its own, or the program's; raises when there is none.
TDM1 &Modulo(TDM1 *aDM);

// A statement with its values bound in order ("?" placeholders); DECIMAL columns are read as
// their exact text. Raises core's Exception with the server's message.
QSqlQuery Executar(TConexao &conexao, const QString &sql, const QVariantList &valores = {});
// An amount as the server gives it, at four decimals; NULL (a sum over no rows) is 0.
Currency Dinheiro(const QVariant &valor);
// "?, ?, ?" for n values.
QString Marcadores(qsizetype n);
// The ids as bound values.
QVariantList Valores(const QList<qint64> &ids);
// The ids joined by ", ".
QString Juntar(const QList<qint64> &ids);
// The account's status read again and locked until the caller's transaction ends, so that a
// second workstation settling or reversing it waits and then sees the outcome. A null text when
// the account does not exist.
QString StatusTravado(TConexao &conexao, qint64 idConta);
// A line break inside the jobs' messages: the step's message, then the cause.
inline QString QuebraLinha()
{
    return QStringLiteral("\r\n");
}

} // namespace SQLFinanceiro
