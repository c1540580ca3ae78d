// Small operations on the shared connection and its datasets that screens and the start-up
// use: running a statement, checking and posting a row, confirming a delete, explaining
// database errors, new keys, coded lists, the audit session variables and version checks.
#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <memory>

class TConexao;
class TDataSet;

// Connects for the statement when the connection is closed (and disconnects again). With
// `params`, every ":name" of the text is bound from them. Raises the failure unchanged.
bool ExecuteSQL(TConexao &conexao, const QString &sql, bool commit, const QVariantMap &params = {});
// Runs `sql` on the connection with the named values bound (":name"), raising the server's
// message on a failure; `altaPrecisao` reads decimals exactly (as text).
QSqlQuery ExecBoundQuery(TConexao &conexao, const QString &sql, const QVariantMap &parametros = {},
                         bool altaPrecisao = false);
std::unique_ptr<TDataSet> CreateQuery(TConexao &conexao, const QString &sql, bool open);

// True when the row was posted or nothing was being edited; false after a message.
bool ValidateAndPost(TDataSet &query);
// Explains duplicate keys and invalid dates in a message box; raises "Erro em sttSalvar.\r..." otherwise.
void ShowDatabaseError(const QString &message);
// False when the query is empty or the delete failed (the failure is shown).
bool ConfirmDelete(TDataSet &query);

void AssignNewId(TDataSet &dataSet);
QString GetAutoIncField(const TDataSet &dataSet);
qint64 GetNextId(TDataSet &dataSet);
QString GetTableFromSQL(const TDataSet &dataSet);
QString GetUUID(TConexao &conexao);
QStringList CodeListFromQuery(TConexao &conexao, const QString &sql, const QString &textField,
                              const QString &firstItem = QString(), const QString &codeField = QString());

void SetAuditUser(TConexao &conexao, const QString &idOperador, const QString &nomeOperador);
void ClearAuditUser(TConexao &conexao);

// 0 same version; 1 the schema must be updated; 2 the program is older (after a warning);
// 3 a secondary server whose schema has not yet reached the program's. Raises when the
// server settings (group MYSQL) exist but cannot be read: without them a secondary server
// cannot be told from the main one, and it must not migrate.
int CheckSystemVersion(const QString &productCode, TConexao &conexao, int versaoBDPrograma);
// The one rule for the name of a company database, for every place that puts one into SQL or
// hands it to the command-line tools: 1 to 64 letters, digits, "_", "$" or "-", not beginning
// with "-" (which the tools would read as an option). Such a name needs no escaping inside
// backquotes or single quotes.
bool NomeBancoValido(const QString &nome);
// Reads the server's version on a short connection of its own; raises when it cannot connect.
bool CheckMySQLVersion(TConexao &conexao);
// True for a server version text ("5.7.33-log", "10.11.6-MariaDB-0+deb12u1") of 5.5 or later.
bool MySQLVersionSupported(const QString &versionText);

// 'yyyy-MM-dd', or 'yyyy-MM-dd hh:mm:ss' when a time other than midnight is given.
QString DateToSQLText(const QDate &date, const QTime &time = QTime());
