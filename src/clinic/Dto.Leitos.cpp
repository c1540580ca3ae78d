/*
 * Maps a bed to its table and creates blank beds as TDto.
 */
#include "clinic/Dto.Leitos.h"

QString TLeitosDto::GetTableName() const
{
    return QStringLiteral("leitos");
}

std::unique_ptr<TDto> TLeitosDto::Create() const
{
    return std::make_unique<TLeitosDto>();
}
