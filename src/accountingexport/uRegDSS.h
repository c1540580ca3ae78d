// The services rendered in the period as records "DSS", each followed by its items "ITS".
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>
#include <memory>

class TConexao;
class TConsultaPreparada;

class TDSS : public UBaseFortes::TEscritorFortes
{
public:
    explicit TDSS(TConexao &conexao);
    ~TDSS() override;

    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;
    QString ModoMovimentacao; // kept for the driver; the exit mode is fixed

    void Gerar() override;

private:
    void GerarITS(const QString &idServico);

    TConexao &m_conexao;
    std::unique_ptr<TConsultaPreparada> m_itens;
};
