/*
 * Maps the codes to the text their columns hold and makes blank header rows.
 */
#include "fiscal/Dto.Movimentacao.h"

#include "core/UConstantes.h"

namespace DtoMovimentacao {

// The checked at() throws std::out_of_range for a value past the table.
QString ModoMovToStr(TModoMov aValue)
{
    return QString::fromLatin1(TModoMovStr.at(std::size_t(aValue)));
}

QString SituacaoMovToStr(TSituacaoMov aValue)
{
    return QString::fromLatin1(TSituacaoMovStr.at(std::size_t(aValue)));
}

// The leading :: matters: without it the call would find this function again.
QString TipoNotaToStr(TTipoNota aValue)
{
    // Member for member the movement codes of the hand-written record.
    return ::TipoNotaToStr(::TTipoNota(quint8(aValue)));
}

QString TMovimentacaoDto::GetTableName() const
{
    return QStringLiteral("movimentacao");
}

std::unique_ptr<TDto> TMovimentacaoDto::Create() const
{
    return std::make_unique<TMovimentacaoDto>();
}

} // namespace DtoMovimentacao
