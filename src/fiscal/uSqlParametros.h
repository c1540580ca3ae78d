// What the older stores of sales, movements and services share to run their own parameterised
// statements on the shared connection: a failure raised as EDatabaseError with the server's
// message, amounts and dates bound in the forms the columns take and read back, and the class
// name of a caught error for the messages that begin with it.
#pragma once

#include "core/Currency.h"
#include "core/Exception.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <exception>

class TConexao;

// A statement the server refused.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

namespace uSqlParametros {

// A query on the connection's database.
QSqlQuery NovaConsulta(TConexao &conexao);
// Prepares `sql`; raises EDatabaseError when the server refuses it.
void Preparar(QSqlQuery &q, const QString &sql);
// Runs the prepared statement; raises EDatabaseError with the server's message.
void Executar(QSqlQuery &q);
// Prepares and runs a statement without parameters.
void Executar(QSqlQuery &q, const QString &sql);
// Runs `sql`, a statement with its values written in (LiteralSql), as one plain query on the
// connection: no prepare; raises EDatabaseError with the server's message.
void ExecutarTexto(TConexao &conexao, const QString &sql);
// The next key of `tabela` from the database function getId; EDatabaseError when it gives none.
qint64 NovoId(TConexao &conexao, const QString &tabela);

// An amount as its exact decimal text.
QVariant Moeda(Currency valor);
// A date never set goes as the zero date.
QVariant Data(const QDate &valor);
QVariant Hora(const QTime &valor);
QVariant Texto(const QString &valor); // never NULL
QVariant Inteiro(qint64 valor);
// The key when above 0, NULL otherwise.
QVariant ChaveOuNulo(qint64 valor);
// NULL of an integer column.
QVariant NuloInteiro();

// Reading back: NULL gives 0, empty text or the zero date.
Currency LerMoeda(const QVariant &v);
qint64 LerInteiro(const QVariant &v);
QString LerTexto(const QVariant &v);
QDate LerData(const QVariant &v);
QTime LerHora(const QVariant &v);

// The class of a caught error as the system names it in messages.
QString NomeClasse(const std::exception &e);
// Its message: ours as written, others as their what().
QString Mensagem(const std::exception &e);

} // namespace uSqlParametros
