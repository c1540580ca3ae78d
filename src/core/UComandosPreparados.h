// Statements kept prepared on a connection's session between runs, for the stores that run the
// same text for every sale or item (a server-side prepare costs a round trip of its own).
#pragma once

#include <QString>

class QSqlQuery;
class TConexao;

// The statement of `sql` on the session of `conexao`: the same query for the same text, prepared
// on its first use and again after a reconnect, with every value set back to NULL on each call
// (as a fresh one), forward only and decimals as their text. The reference holds until the next
// call for the connection: bind, run it and read its rows before asking for another. Raises
// Exception with the server's message when the server refuses to prepare it.
QSqlQuery &ComandoPreparado(TConexao &conexao, const QString &sql);
// Drops the statements of the connection's session: TConexao calls it when the session ends.
void EsquecerComandosPreparados(const TConexao &conexao);
