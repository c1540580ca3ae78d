// The journal triggers of synchronised mode: the extra that gives a table its after-insert,
// after-update and before-delete triggers, which write each change of a row as a JSON text
// into sql_sync and then run the table's own trigger lines (the stock logic of the movement
// tables); and the statements that suspend and restore the triggers around a data fix.
#pragma once

#include "database/UExtras.h"

#include <QString>
#include <QStringList>

struct TTabela;

// The generator that TDB::GeradorTriggers takes. `sqlAdicional` (may be null) holds, per event,
// lines that go into that trigger's body after the journal block, inside a BEGIN ... END block
// of their own (so they may open with DECLARE). Raises when the table has no columns.
TExtras CriarExtraTriggers(const TTabela &tabela, int ordemPrioridade, TSincronizacao sincronizar,
                           const TSQL *sqlAdicional);

// The SQL expression of the JSON text that the journal row of `evento` holds: NEW values for
// an insert, NEW values and the OLD key columns for an update, the OLD key columns for a delete.
QString SQLJsonJournal(const TTabela &tabela, TSincronizar evento);

// The check that answers "verificar_versao" 1 when the version recorded in configuracoes under
// group MYSQL and `chave` is missing or, compared as a number, differs from `versao`.
QStringList SQLVerificarVersao(const QString &chave, int versao);

// A data fix that rewrites rows runs between these two statements, so that the triggers stay
// silent for it and the connection gets back the state it had before, instead of NULL, which
// would switch the triggers on again for the rest of a migration. Neither is journalled.
QStringList SQLSuspenderTriggers();
QStringList SQLRestaurarTriggers();
