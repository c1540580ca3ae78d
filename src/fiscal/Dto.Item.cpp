/*
 * Names the table of the movement items and makes blank ones.
 */
#include "fiscal/Dto.Item.h"

QString TItensDto::GetTableName() const
{
    return QStringLiteral("itens");
}

std::unique_ptr<TDto> TItensDto::Create() const
{
    return std::make_unique<TItensDto>();
}
