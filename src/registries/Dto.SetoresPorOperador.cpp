#include "registries/Dto.SetoresPorOperador.h"

QString TSetoresPorOperadorDto::GetTableName() const
{
    return QStringLiteral("setores_por_operador");
}

std::unique_ptr<TDto> TSetoresPorOperadorDto::Create() const
{
    return std::make_unique<TSetoresPorOperadorDto>();
}
