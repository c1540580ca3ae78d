/*
 * Ties an exam's item to its table and creates blank items behind the base type.
 */
#include "clinic/Dto.ExamesItens.h"

namespace DtoExamesItens {

QString TExamesItensDto::GetTableName() const
{
    return QStringLiteral("exames_itens");
}

std::unique_ptr<TDto> TExamesItensDto::Create() const
{
    return std::make_unique<TExamesItensDto>();
}

} // namespace DtoExamesItens
