// Pieces that the table definitions share: the catalogue checks of their extras and the
// statements that re-key an older table. Names and values are fixed text of the definitions.
#pragma once

#include <QString>
#include <QStringList>

struct TExtras;
struct TTabela;

// Reads `atributo` (CHARACTER_MAXIMUM_LENGTH, COLUMN_KEY, EXTRA, ...) of one column from the
// server's column catalogue; no row when the table or the column is missing.
QStringList DefConsultaColuna(const QString &tabela, const QString &coluna, const QString &atributo);
// The number of triggers of that name in the database, read as `qtde`. With the trigger's
// table the server reads that table's triggers only, instead of every table's.
QStringList DefConsultaQtdeTrigger(const QString &trigger, const QString &tabela = QString());
// The number of rows of a table, read as `qtde`.
QStringList DefConsultaQtdeRegistros(const QString &tabela);

QStringList DefSqlDropFK(const QString &tabela, const QString &chave);
// Adds `coluna` as the table's first column (BIGINT UNSIGNED AUTO_INCREMENT), numbering the
// rows, and makes it the primary key in place of the old one, in one statement (an
// auto-increment column must be a key the moment it exists).
QStringList DefSqlNovaChave(const QString &tabela, const QString &coluna);

// Widens a text column that an older program made `antes` characters wide to the width the
// model now gives it, with the model's null rule and default; the stored texts stay as they are
// (a VARCHAR only grows). Runs while the database's column is still that wide.
TExtras DefAlargarTexto(const TTabela &tabela, const QString &coluna, int antes);
