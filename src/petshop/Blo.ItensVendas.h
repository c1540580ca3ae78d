// Table access of the clinic's sale items (table itens_vendas): the select with the employee's
// name joined in, and the items of a sale, of a sale and number, or of a key. Every user works
// through the pet descendant (Blo.ItensVendas.Pet), whose select gives the other joined values.
// The sales engine has a table access of the same class name, so this unit's names live in its
// own namespace.
#pragma once

#include "core/uBLO.h"
#include "petshop/Dto.ItensVendas.h"

#include <QStringList>
#include <QtGlobal>

namespace BloItensVendas {

class TItensVendasBlo : public TBLO<DtoItensVendas::TItemVendaDto>
{
public:
    // Registro starts as a new item owned by this table access (SetDto replaces it).
    explicit TItensVendasBlo(TConector *conector);

    // "pv.razaoSocial AS vendedor" after SELECT, every mapped column, and the employee's join.
    QStringList GetDefaultSelect() override;
    // Item number idItem of sale idVenda: none gives HasError false and no value.
    TReturnCustom<DtoItensVendas::TItemVendaDto> SelectById(qint64 idVenda, qint32 idItem);
    // Every item of the sale, in the server's order.
    TReturnObjLst<DtoItensVendas::TItemVendaDto> SelectByIdVenda(qint64 idVenda);
    // The item of the key: none gives HasError false and no value.
    TReturnCustom<DtoItensVendas::TItemVendaDto> SelectByIdVendaItem(qint64 aIdVendaItem);
};

} // namespace BloItensVendas
