#include "core/Dto.Diferenca.h"

QString TDiferencaDto::GetTableName() const
{
    return QStringLiteral("diferenca");
}

std::unique_ptr<TDto> TDiferencaDto::Create() const
{
    return std::make_unique<TDiferencaDto>();
}
