/*
 * Maps one vaccine of a plan to its own table and creates blank ones behind the base type.
 */
#include "clinic/Dto.PlanosVacinacaoItens.h"

namespace DtoPlanosVacinacaoItens {

QString TPlanosVacinacaoItensDto::GetTableName() const
{
    return QStringLiteral("planos_vacinacao_itens");
}

std::unique_ptr<TDto> TPlanosVacinacaoItensDto::Create() const
{
    return std::make_unique<TPlanosVacinacaoItensDto>();
}

} // namespace DtoPlanosVacinacaoItens
