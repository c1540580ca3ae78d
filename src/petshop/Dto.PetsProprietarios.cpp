/*
 * Names the link table pets_proprietarios and makes blank rows of it.
 */
#include "petshop/Dto.PetsProprietarios.h"

QString TPetsProprietariosDto::GetTableName() const
{
    return QStringLiteral("pets_proprietarios");
}

std::unique_ptr<TDto> TPetsProprietariosDto::Create() const
{
    return std::make_unique<TPetsProprietariosDto>();
}
