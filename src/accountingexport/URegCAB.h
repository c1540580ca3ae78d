// The header record "CAB" that opens every export file: layout version, source system, the
// day of the export, the company's code and the period.
#pragma once

#include "accountingexport/UBaseFortes.h"

#include <QDate>
#include <QString>
#include <functional>

class TCAB : public UBaseFortes::TEscritorFortes
{
public:
    QString NomeSistemaOrigem;
    QString Comentario;
    QDate DataFim;
    QDate DataInicio;
    QString CodigoFortes;
    // The day the export runs; today when unset.
    std::function<QDate()> Hoje;

    void Gerar() override;
};
