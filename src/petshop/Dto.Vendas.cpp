/*
 * Turns sale kinds and statuses into their stored letters and gives the table name and blank rows
 * of vendas. A value past an array's end gives an empty text.
 */
#include "petshop/Dto.Vendas.h"

namespace DtoVendas {

QString SiglaTipo(TTipoVenda aTipo)
{
    const auto i = static_cast<std::size_t>(aTipo);
    return i < SiglaTipoVenda.size() ? QString::fromLatin1(SiglaTipoVenda[i]) : QString();
}

QString SiglaStatus(TStatusVenda aStatus)
{
    const auto i = static_cast<std::size_t>(aStatus);
    return i < SiglaStatusVenda.size() ? QString::fromLatin1(SiglaStatusVenda[i]) : QString();
}

QString TVendasDto::GetTableName() const
{
    return QStringLiteral("vendas");
}

std::unique_ptr<TDto> TVendasDto::Create() const
{
    return std::make_unique<TVendasDto>();
}

} // namespace DtoVendas
