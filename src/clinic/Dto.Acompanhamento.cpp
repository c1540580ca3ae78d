#include "clinic/Dto.Acompanhamento.h"

namespace DtoAcompanhamento {

const QStringList &TNivelDorNomes()
{
    static const QStringList nomes{QStringLiteral("Não_informado"), QStringLiteral("Sem_Dor"), QStringLiteral("Leve"),
                                   QStringLiteral("Moderada"), QStringLiteral("Intensa")};
    return nomes;
}

QString TAcompanhamentoDto::GetTableName() const
{
    return QStringLiteral("acompanhamento");
}

std::unique_ptr<TDto> TAcompanhamentoDto::Create() const
{
    return std::make_unique<TAcompanhamentoDto>();
}

} // namespace DtoAcompanhamento
