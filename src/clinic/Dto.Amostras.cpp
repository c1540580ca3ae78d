#include "clinic/Dto.Amostras.h"

namespace DtoAmostras {

QString TAmostrasDto::GetTableName() const
{
    return QStringLiteral("amostras");
}

std::unique_ptr<TDto> TAmostrasDto::Create() const
{
    return std::make_unique<TAmostrasDto>();
}

} // namespace DtoAmostras
