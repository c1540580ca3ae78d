// Table access of the vaccination plans: the generic one, plans in the database's order.
#pragma once

#include "clinic/Dto.PlanosVacinacao.h"
#include "core/uBLO.h"

namespace BloPlanosVacinacao {

class TPlanosVacinacaoBlo : public TBLO<DtoPlanosVacinacao::TPlanosVacinacaoDto>
{
public:
    using TBLO<DtoPlanosVacinacao::TPlanosVacinacaoDto>::TBLO;
};

} // namespace BloPlanosVacinacao
