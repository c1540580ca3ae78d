/*
 * Binds a dose application to its sale-item table and supplies the status names that its enum
 * field shows.
 */
#include "clinic/Dto.Aplicacoes.h"

namespace DtoAplicacoes {

const QStringList &TStatusNomes()
{
    // Order follows TStatus: Concluida is 2, so its name sits at index 2.
    static const QStringList nomes{QStringLiteral("Sem"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                                   QStringLiteral("Cancelada")};
    return nomes;
}

QString TAplicacoesDto::GetTableName() const
{
    return QStringLiteral("itens_vendas");
}

std::unique_ptr<TDto> TAplicacoesDto::Create() const
{
    return std::make_unique<TAplicacoesDto>();
}

} // namespace DtoAplicacoes
