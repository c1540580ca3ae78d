// Table access of the vital-signs records: the generic one with a select of one record by its key.
#pragma once

#include "clinic/Dto.SinaisVitais.h"
#include "core/uBLO.h"

#include <QString>
#include <QtGlobal>

namespace BloSinaisVitais {

// Blood pressures as typed (one decimal; 0 is "not measured"): empty when both fit their columns,
// else the message that names the wrong one. A diastolic above the systolic is a typing slip.
QString ConferirPressoes(double aSistolica, double aDiastolica);

class TSinaisVitaisBlo : public TBLO<DtoSinaisVitais::TSinaisVitaisDto>
{
public:
    using TBLO<DtoSinaisVitais::TSinaisVitaisDto>::TBLO;

    // The record of the key, the caller's from then on. No row (the key 0 of a consultation
    // without return, say) is no failure: HasError false and no object; two or more rows are
    // refused with "A quantidade de registros de sinais_vitais encontrada diverge de um.".
    TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> SelectById(qint32 aId);
};

} // namespace BloSinaisVitais
