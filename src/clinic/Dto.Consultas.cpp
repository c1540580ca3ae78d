/*
 * Stores a consultation as a sale item and supplies its status names by number.
 */
#include "clinic/Dto.Consultas.h"

namespace DtoConsultas {

const QStringList &TStatusNomes()
{
    static const QStringList nomes{QStringLiteral("Sem"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                                   QStringLiteral("Cancelada")};
    return nomes;
}

QString TConsultasDto::GetTableName() const
{
    // Applications and hospitalisations use this table too, so its name alone does not single out
    // consultations.
    return QStringLiteral("itens_vendas");
}

std::unique_ptr<TDto> TConsultasDto::Create() const
{
    return std::make_unique<TConsultasDto>();
}

} // namespace DtoConsultas
