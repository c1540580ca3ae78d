// The move of chosen products to another group, and the search pattern of the screens that
// find products by what is typed: words in the given order, anything between and around.
#pragma once

#include <QList>
#include <QString>

class TConexao;

// One update per product, in order, each with its values bound; nothing is committed. Raises
// core's Exception at the first failure: the caller rolls the whole transfer back.
void TransferirProdutosGrupo(TConexao &conexao, const QList<qint64> &produtos, int idGrupoDestino);

// The trimmed text with every blank replaced by "%" and "%" at both ends; "%" and "_" typed
// keep their LIKE meaning (the pattern is always bound, never pasted into a statement).
QString PadraoPalavras(const QString &texto);
