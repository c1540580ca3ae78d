// Table access of the prescriptions: the select with the medicine's name and price and the
// prescriber's name, and the prescriptions of one consultation's or hospitalisation's item.
#pragma once

#include "clinic/Dto.ReceituarioPet.h"
#include "core/uBLO.h"

#include <QStringList>
#include <QtGlobal>

namespace BloReceituarioPet {

class TReceituarioPetBlo : public TBLO<DtoReceituarioPet::TReceituarioPetDto>
{
public:
    using TBLO<DtoReceituarioPet::TReceituarioPetDto>::TBLO;

    // Left joins of the product and the prescriber: a prescription without either is still read,
    // with an empty name and a price of 0.
    QStringList GetDefaultSelect() override;
    // The prescriptions of the sale item, in the server's order; none is an empty list.
    TReturnObjLst<DtoReceituarioPet::TReceituarioPetDto> SelectByIdVendaItem(qint64 aIdVendaItem);
};

} // namespace BloReceituarioPet
