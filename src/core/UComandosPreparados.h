// Statements kept on a connection between runs, for the stores that run the same text for every
// sale or item: one exchange with the server per run (a statement prepared on the server through
// the driver needs a reset before each run, a second exchange). One that writes runs on a
// statement of the server made once; one that returns rows sends its text with its values
// written in.
#pragma once

#include <QString>

#include <memory>

class QSqlDatabase;
class QSqlQuery;
class QVariant;
class TConexao;

// A query on `db` whose prepare is made in the program, as the statements below: bound values go
// into the text of each run (a binary value past 256 KB goes as itself, on a statement prepared on
// the server for that run).
std::shared_ptr<QSqlQuery> NovaConsultaNoPrograma(const QSqlDatabase &db);

// The statement of `sql` on the session of `conexao`: the same query for the same text, made on
// its first use and again after a reconnect, with every value set back to NULL on each call
// (as a fresh one), forward only and decimals as their text. Values are bound as on any query
// ("?" or ":name" markers; never inside quotes or comments). A statement that returns rows has
// them written into its text as literals of their type (text quoted and escaped, NULL for a null
// value); one that writes is prepared once on the server and sends them as parameters of the same
// kinds (the server reads both alike). The reference holds until the
// next call for the connection: bind, run it and read its rows before asking for another. A text
// the server refuses fails its run, with the server's message. Raises Exception when the
// connection is not open.
QSqlQuery &ComandoPreparado(TConexao &conexao, const QString &sql);
// The same statement, for a holder that keeps it between its runs (a dataset's posting
// statements): it stays usable after the connection drops it (a reconnect, past the number kept),
// preparing itself again on the session it next runs on. Bind every value before each run.
std::shared_ptr<QSqlQuery> ComandoPreparadoPartilhado(TConexao &conexao, const QString &sql);
// A value as the server reads it in a statement's text, as the statements above write their
// values in: NULL where the driver would send NULL, numbers as numbers, the rest quoted and
// escaped (the session never runs with NO_BACKSLASH_ESCAPES).
QString LiteralSql(const QVariant &valor);
// Drops the statements of the connection's session: TConexao calls it when the session ends.
void EsquecerComandosPreparados(const TConexao &conexao);
