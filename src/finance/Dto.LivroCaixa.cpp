/*
 * Gives the livro_caixa record its table name and a factory for blank instances.
 */
#include "finance/Dto.LivroCaixa.h"

QString TLivroCaixaDto::GetTableName() const
{
    return QStringLiteral("livro_caixa");
}

std::unique_ptr<TDto> TLivroCaixaDto::Create() const
{
    return std::make_unique<TLivroCaixaDto>();
}
