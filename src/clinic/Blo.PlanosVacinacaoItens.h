// Table access of the vaccines of the plans: the generic one with the product's name joined in;
// a plan's vaccines come through SelectBy("idPlano", key), in the database's order.
#pragma once

#include "clinic/Dto.PlanosVacinacaoItens.h"
#include "core/uBLO.h"

#include <QStringList>

namespace BloPlanosVacinacaoItens {

class TPlanosVacinacaoItensBlo : public TBLO<DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto>
{
public:
    using TBLO<DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto>::TBLO;

    // "p.nome," after SELECT and the left join of the product: a vaccine whose product row is
    // missing is read with an empty name.
    QStringList GetDefaultSelect() override;
};

} // namespace BloPlanosVacinacaoItens
