// The participants' records "PAR": every person named by a movement, a transport document or a
// service document of the period, with address, phone and e-mail in the import layout.
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>

class TConexao;

class TPAR : public UBaseFortes::TEscritorFortes
{
public:
    explicit TPAR(TConexao &conexao) : m_conexao(conexao) {}

    QDate DtFim;
    QDate DtInicio;

    void Gerar() override;

private:
    TConexao &m_conexao;
};
