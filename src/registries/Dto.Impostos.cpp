#include "registries/Dto.Impostos.h"

QString TImpostosDto::GetTableName() const
{
    return QStringLiteral("impostos");
}

std::unique_ptr<TDto> TImpostosDto::Create() const
{
    return std::make_unique<TImpostosDto>();
}
