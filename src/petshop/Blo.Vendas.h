// Table access of the clinic's sale master (table vendas): the select with the seller's name
// joined in, the sales of one kind in a period, one sale by its key, and the highest item number
// of a sale, read under a lock of the sale's row. Other table-access units have a filter record of
// the same name, so this unit's names live in its own namespace.
#pragma once

#include "core/uBLO.h"
#include "petshop/Dto.Vendas.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace BloVendas {

struct TFiltros
{
    QDate DtInicio;
    QDate DtFim;
    DtoVendas::TTipoVenda Tipo = DtoVendas::TTipoVenda::Normal;
    // A status letter, or empty for every status.
    QString Status;
    void Clear();
};

class TVendasBlo : public TBLO<DtoVendas::TVendasDto>
{
public:
    using TBLO<DtoVendas::TVendasDto>::TBLO;

    // "pv.razaoSocial AS vendedor" after SELECT, every mapped column, and the seller's join.
    QStringList GetDefaultSelect() override;
    // The sales of the filter's kind dated within its period (both ends included), of its status
    // when it names one; the dates, kind and status are bound values.
    TReturnObjLst<DtoVendas::TVendasDto> Select(const TFiltros &aFiltros);
    // The sale of the key: no row gives HasError false and no value; two or more an error.
    TReturnCustom<DtoVendas::TVendasDto> SelectById(qint64 idVenda);
    // The highest item number of the sale (0 without items). The sale's row is locked (FOR
    // UPDATE) in the caller's transaction first, so two workstations numbering items of the same
    // sale take turns until the first commits or rolls back.
    TReturnInteger GetMaxIdItem(qint64 aIdVenda);
};

} // namespace BloVendas
