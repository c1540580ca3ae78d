// Table access of the items of the catalogue exams: the generic one; an exam's items come through
// SelectBy("idProduto", key), in the database's order.
#pragma once

#include "clinic/Dto.ExamesItens.h"
#include "core/uBLO.h"

namespace BloExamesItens {

class TExamesItensBlo : public TBLO<DtoExamesItens::TExamesItensDto>
{
public:
    using TBLO<DtoExamesItens::TExamesItensDto>::TBLO;
};

} // namespace BloExamesItens
