/*
 * Names the table pets and makes blank rows of it.
 */
#include "petshop/Dto.Pets.h"

QString TPetsDto::GetTableName() const
{
    return QStringLiteral("pets");
}

std::unique_ptr<TDto> TPetsDto::Create() const
{
    return std::make_unique<TPetsDto>();
}
