/*
 * Maps a vaccination plan's own row; Create returns a blank plan, without any vaccines.
 */
#include "clinic/Dto.PlanosVacinacao.h"

namespace DtoPlanosVacinacao {

QString TPlanosVacinacaoDto::GetTableName() const
{
    return QStringLiteral("planos_vacinacao");
}

std::unique_ptr<TDto> TPlanosVacinacaoDto::Create() const
{
    return std::make_unique<TPlanosVacinacaoDto>();
}

} // namespace DtoPlanosVacinacao
