// The price-table chooser of a stock lookup: "Padrão" (the product's own price) and the active
// price tables, searched by key or description as the user types in the list.
#pragma once

#include "stock/ui/UfrmEscolhaTabela.h"

class TfrmTabelaPreco : public TfrmEscolhaTabela
{
    Q_OBJECT
public:
    TfrmTabelaPreco(QWidget *owner, TConexao &conexao);
};
