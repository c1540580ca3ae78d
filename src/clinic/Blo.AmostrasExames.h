// Table access of the exams ordered on a sale: the select with the exam product's attributes and
// the names of the pet, the requester and the analyser, and the exams of a sample, of a sale, and
// one exam of one sample.
#pragma once

#include "clinic/Dto.AmostrasExames.h"
#include "core/uBLO.h"
#include "core/uReturnCustom.h"

#include <QStringList>
#include <QtGlobal>

namespace BloAmostrasExames {

class TAmostrasExamesBlo : public TBLO<DtoAmostrasExames::TAmostrasExamesDto>
{
public:
    using TBLO<DtoAmostrasExames::TAmostrasExamesDto>::TBLO;

    // The product's name comes first among the result's two "nome" columns, so that it is the one
    // read into Nome; the inner join on products of the kind Exame leaves every other item of the
    // sale out. Pet, requester and analyser are outer joins.
    QStringList GetDefaultSelect() override;
    // Keys are 64-bit and bound: a sale key beyond 32 bits must select that sale and no other.
    TReturnObjLst<DtoAmostrasExames::TAmostrasExamesDto> SelectByIdAmostra(qint64 aValue);
    TReturnObjLst<DtoAmostrasExames::TAmostrasExamesDto> SelectByIdVenda(qint64 aValue);
    // The first item of that exam on that sample; none is HasError with an empty message and no
    // object.
    TReturnCustom<DtoAmostrasExames::TAmostrasExamesDto> SelectByAmostraExame(qint64 aIdAmostra, qint64 aIdProduto);
};

} // namespace BloAmostrasExames
