// Table access of the customer credits and debits (table diferenca).
#pragma once

#include "core/Dto.Diferenca.h"
#include "core/uBLO.h"

class TDiferencaBlo : public TBLO<TDiferencaDto>
{
public:
    explicit TDiferencaBlo(TConector *aConector);
};
