// Table access of the samples: every read carries the sample's value, summed by the server from
// its exam items, and a consultation's or hospitalisation's item finds its one sample.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "core/uBLO.h"
#include "core/uReturnCustom.h"

#include <QStringList>
#include <QtGlobal>

namespace BloAmostras {

class TAmostrasBlo : public TBLO<DtoAmostras::TAmostrasDto>
{
public:
    using TBLO<DtoAmostras::TAmostrasDto>::TBLO;

    // The value as the sum of vTotal over the items of exam products that carry the sample's key,
    // whatever their status or cancellation mark; null (an empty Valor) when it has none.
    QStringList GetDefaultSelect() override;
    // The item's one sample, or no object; two or more are an error.
    TReturnCustom<DtoAmostras::TAmostrasDto> SelectByIdVendaItem(qint64 aIdVendaItem);
};

} // namespace BloAmostras
