#include "clinic/Dto.AmostrasExames.h"

namespace DtoAmostrasExames {

const QStringList &TStatusNomes()
{
    static const QStringList nomes{QStringLiteral("Sem"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                                   QStringLiteral("Cancelada")};
    return nomes;
}

QString TAmostrasExamesDto::GetTableName() const
{
    return QStringLiteral("itens_vendas");
}

std::unique_ptr<TDto> TAmostrasExamesDto::Create() const
{
    return std::make_unique<TAmostrasExamesDto>();
}

} // namespace DtoAmostrasExames
