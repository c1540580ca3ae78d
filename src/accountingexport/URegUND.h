// The units of measure's records "UND": every unit used by a product, named from the table of
// commercial units (empty for a unit outside it).
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>

class TConexao;

class TUND : public UBaseFortes::TEscritorFortes
{
public:
    explicit TUND(TConexao &conexao) : m_conexao(conexao) {}

    // Set by the callers; the units are those of all products, whatever the period.
    QDate DtFim;
    QDate DtInicio;

    void Gerar() override;

private:
    TConexao &m_conexao;
};
