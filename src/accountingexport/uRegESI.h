// The service documents of the period: those taken (entries) as records "ESI", each followed by
// its items "IES".
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class TConexao;
class TConsultaPreparada;

// The service documents of one mode ("E" taken, "S" rendered) issued in the period, both days
// included, in issue-date and key order; shared by the writers of both modes.
QList<UBaseFortes::TLinhaFortes> ConsultarServicosFortes(TConexao &conexao, const QString &modoServ, QDate inicio,
                                                         QDate fim);

class TESI : public UBaseFortes::TEscritorFortes
{
public:
    explicit TESI(TConexao &conexao);
    ~TESI() override;

    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;

    void Gerar() override;

private:
    void GerarIES(const QString &idServico);

    TConexao &m_conexao;
    std::unique_ptr<TConsultaPreparada> m_itens;
};
