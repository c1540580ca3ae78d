// Extras shared by table definitions: the check that reads one attribute of a column from the
// server's column catalogue, and the giving of a key column of its own to a detail table that
// was keyed by its master's key and an item number.
#pragma once

#include "database/UExtras.h"

#include <QString>
#include <QStringList>

// The lines of a query on information_schema.`COLUMNS` whose result column `atributo` holds
// that attribute of the column (no row when the table or the column does not exist).
QStringList ConsultaAtributoColuna(const QString &tabela, const QString &coluna, const QString &atributo);

// Phase oeAntesDasTabelas, run while `colunaMestre` is still part of the primary key: drops
// `chavesEstrangeiras`, then in one statement (an auto-increment column must be a key the
// moment it exists) applies `alteracoes`, adds `colunaNova` as the first column, drops the
// primary key and makes `colunaNova` the key. The migration then creates the foreign keys again.
TExtras ExtraChavePropria(const QString &tabela, const QString &colunaMestre, const QStringList &chavesEstrangeiras,
                          const QString &colunaNova,
                          const QString &tipoColunaNova = QStringLiteral("BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT"),
                          const QStringList &alteracoes = QStringList());
