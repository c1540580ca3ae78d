// The stock engine of the database: the trigger lines that keep `produtos_estoque` right
// while movements are effective (status "E"), and the extras that create the tables' own
// triggers from the same lines when the database is not synchronised. In synchronised mode
// the lines go to the journal-trigger generator as each table's TSQL, so that both modes run
// the same logic.
#pragma once

#include "database/UExtras.h"

#include <QList>
#include <QString>
#include <QStringList>

// `produtos`: the new product's stock row (insert) and its suffixes in `produtos_sufixos` (insert,
// and update when a text they come from changed; they go with the product by its key).
TSQL SQLTriggersProdutos();
// The statement that writes into `destino` every suffix (3 characters or more, cut at 40) of
// each blank-separated token of the product texts of `linha` ("NEW" in a trigger, or the alias
// of the products table that `origem` names ahead of the tokens, "... p, ").
QStringList SQLSufixosProduto(const QString &linha, const QString &destino, const QString &origem = QString());
// `produtos_estoque`, synchronised mode only: every update journals the stock difference.
TSQL SQLTriggersProdutosEstoque();
// `movimentacao`: a whole movement becoming effective, stopping being effective, changing its
// direction while effective (update), or being deleted (delete), each a statement for all its
// products. Component rows take their keys from the key trigger of `itens_composicao`.
TSQL SQLTriggersMovimentacao();
// `itens`: one item inserted, changed or deleted; nothing while its movement is not in effect
// (being assembled) but one read of the movement's status.
TSQL SQLTriggersItens();
// `itens_composicao`: component rows consume stock, whatever the movement's direction.
TSQL SQLTriggersItensComposicao();

// The trigger of a table and event: `itens_after_insert_tr`, `itens_after_update_tr`,
// `itens_before_delete_tr`.
QString NomeTriggerEstoque(const QString &tabela, TSincronizar evento);

// One extra (phase oeDepoisDasFK) per event that has lines: creates the table's trigger with
// those lines when the trigger catalogue holds none of that name. `definer` writes the
// clause "CREATE DEFINER = CURRENT_USER".
QList<TExtras> ExtrasTriggersEstoque(const QString &tabela, const TSQL &sql, bool definer);
