// The table access of the clinic's sale items that every screen uses: the base's select widened
// by the item's first and last schedule times, the product's type, the pet, the deposit account
// and the analyst, and the items of a sale but those of some product types. It carries the base's
// class name in a namespace of its own, so that both can live in one program.
#pragma once

#include "petshop/Blo.ItensVendas.h"
#include "registries/Dto.Produtos.h"

#include <QStringList>
#include <QtGlobal>

namespace BloItensVendasPet {

class TItensVendasBlo : public BloItensVendas::TItensVendasBlo
{
public:
    using BloItensVendas::TItensVendasBlo::TItensVendasBlo;

    // Every select of the base runs on this one.
    QStringList GetDefaultSelect() override;
    // The sale's items whose product is of none of the types exam, dose application and aValue
    // (an item whose product has no type is left out too), in the server's order.
    TReturnObjLst<DtoItensVendas::TItemVendaDto> SelectAllExcept(qint64 aIdVenda, TTipoProd aValue);
};

} // namespace BloItensVendasPet
