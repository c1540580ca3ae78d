#include "finance/Dto.Conta.h"

QString TContaDto::GetTableName() const
{
    return QStringLiteral("contas");
}

std::unique_ptr<TDto> TContaDto::Create() const
{
    return std::make_unique<TContaDto>();
}
