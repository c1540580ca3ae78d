// The transport documents received in the period as records "CTC", one per freight bill.
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>

class TConexao;

class TCTC : public UBaseFortes::TEscritorFortes
{
public:
    explicit TCTC(TConexao &conexao);

    QDate DtInicio;
    QDate DataFim;
    QString Estabelecimento;

    void Gerar() override;

private:
    TConexao &m_conexao;
};
