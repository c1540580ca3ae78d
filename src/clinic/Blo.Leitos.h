// Table access of the beds: the generic one, with nothing of its own.
#pragma once

#include "clinic/Dto.Leitos.h"
#include "core/uBLO.h"

class TLeitosBlo : public TBLO<TLeitosDto>
{
public:
    using TBLO<TLeitosDto>::TBLO;
};
