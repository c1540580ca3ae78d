#include "clinic/Dto.SinaisVitais.h"

namespace DtoSinaisVitais {

QString TSinaisVitaisDto::GetTableName() const
{
    return QStringLiteral("sinais_vitais");
}

std::unique_ptr<TDto> TSinaisVitaisDto::Create() const
{
    return std::make_unique<TSinaisVitaisDto>();
}

} // namespace DtoSinaisVitais
