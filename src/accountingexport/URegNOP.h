// The natures of operation's records "NOP".
#pragma once

#include "accountingexport/UBaseFortes.h"

class TConexao;

class TNOP : public UBaseFortes::TEscritorFortes
{
public:
    explicit TNOP(TConexao &conexao) : m_conexao(conexao) {}
    void Gerar() override;

private:
    TConexao &m_conexao;
};
