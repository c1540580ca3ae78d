// The cash-chart accounts as coded items for the combos of the settings, account and cash
// screens; widget-free, so that the engines and the settings tabs share one list.
#pragma once

#include <QString>
#include <QStringList>

class TConexao;

// The leaf accounts ("L") of the cash chart, "[codContasCaixa]  descricao", ordered by code:
// entry type "C" or "D" (empty for both; any other text is refused with an error); kind 1 only
// transfer accounts, 2 only the others (an account without the flag is no transfer account),
// 0 both. On the data module's shared connection, or on the one given. Raises the database error.
QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista);
QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista, TConexao &conexao);
