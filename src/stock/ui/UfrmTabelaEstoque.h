// The stock-location chooser of a stock lookup: the active locations, picked with the list's
// own keys.
#pragma once

#include "stock/ui/UfrmEscolhaTabela.h"

class TfrmTabelaEstoque : public TfrmEscolhaTabela
{
    Q_OBJECT
public:
    TfrmTabelaEstoque(QWidget *owner, TConexao &conexao);
};
