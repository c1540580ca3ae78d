// Table access of the follow-ups: the select with the responsible's name and the follow-ups of
// one hospitalisation.
#pragma once

#include "clinic/Dto.Acompanhamento.h"
#include "core/uBLO.h"

#include <QStringList>
#include <QtGlobal>

namespace BloAcompanhamento {

class TAcompanhamentoBlo : public TBLO<DtoAcompanhamento::TAcompanhamentoDto>
{
public:
    using TBLO<DtoAcompanhamento::TAcompanhamentoDto>::TBLO;

    // The generic select with the responsible's name first and the left join of persons: a
    // follow-up without a responsible is read with an empty name.
    QStringList GetDefaultSelect() override;
    // The follow-ups of the stay's item, in the server's order; a failure is HasError with the
    // message, never raised.
    TReturnObjLst<DtoAcompanhamento::TAcompanhamentoDto> SelectByInternacao(qint64 aIdVendaItem);
};

} // namespace BloAcompanhamento
