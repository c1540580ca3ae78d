// The keys of the database: a sequence per table that takes its keys from `getId` (every table
// with an auto-increment column but the journal), per table a key function over it and the
// trigger that gives a row inserted without a key the next key of the sequence, so that each table
// has one source of keys; and the key functions `getId`, `getIdBloco` and `getIdLote` with the
// table's name, which call the table's own (a statement that names them opens every table: the
// program calls each table's function itself). A sequence hands values
// without any lock held to the end of a transaction; the functions take from it only the values
// of this server's residue (the key minus this server's number is a multiple of the number of
// servers, both read at each call) and skip those a row already holds. The definition of
// `configuracoes` sets ExtrasChaves as the model's key generator.
#pragma once

#include "database/UExtras.h"
#include "database/UTabela.h"

#include <QList>
#include <QString>

// The table's key sequence: `vendas_seq` for `vendas`.
QString NomeSequenciaChave(const QString &tabela);
// The trigger that keys a row inserted without one: `vendas_before_insert_tr`.
QString NomeTriggerChave(const QString &tabela);
// The auto-increment column of a table that takes its keys from a sequence; empty for a table
// without one and for the journal (`sql_sync`), whose own auto-increment orders its rows.
QString ColunaChaveSequencia(const TTabela &tabela);

// The extras of the keys for the tables of the model, in two groups: the functions and the key
// triggers (made again when the list of tables or the version of the key functions differs from
// theirs); then the missing sequences (each started past the highest key in use and past what the
// former key table `chaves_geradas` handed out, by a procedure made for that run alone) and each
// missing trigger.
QList<QList<TExtras>> ExtrasChaves(const QList<TTabela> &tabelas);
