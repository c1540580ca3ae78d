// The vital signs of one pet over a period of days, as the consultations recorded them in
// table sinais_vitais: one reading per row, in the order they were taken.
#pragma once

#include "core/Currency.h"
#include "core/uBLO.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QList>

struct TSinalVitalLeitura
{
    QDate Data; // the day of the reading
    Currency Peso;
    Currency Temp;
    Currency PressaoSis; // one decimal, as stored
    Currency PressaoDia;
    qint32 FC = 0;
};

class TSinaisVitaisPet
{
public:
    // The readings of the pet taken on any day from aInicio to aFim, both included, ordered by
    // their time; a value the reading lacks reads as 0. The pet and the days reach the server
    // as parameters.
    static TReturnList<TSinalVitalLeitura> Selecionar(TConector *aConector, qint32 aIdPet, const QDate &aInicio,
                                                      const QDate &aFim);
};
