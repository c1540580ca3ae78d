#include "petshop/Blo.ItensVendas.h"

namespace BloItensVendas {

using DtoItensVendas::TItemVendaDto;

TItensVendasBlo::TItensVendasBlo(TConector *conector) : TBLO<TItemVendaDto>(conector)
{
    CreateRegistro();
}

QStringList TItensVendasBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TItemVendaDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  pv.razaoSocial AS vendedor,"));
    lines << QStringLiteral("  LEFT JOIN pessoas AS pv ON (pv.idPessoa = itens_vendas.idVendedor)");
    return lines;
}

TReturnCustom<TItemVendaDto> TItensVendasBlo::SelectById(qint64 idVenda, qint32 idItem)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVenda = :idVenda")
        << QStringLiteral("  AND itens_vendas.idItem = :idItem");
    return GetOneParams(
        sql, {TFilterPair(QStringLiteral(":idVenda"), idVenda), TFilterPair(QStringLiteral(":idItem"), idItem)});
}

TReturnObjLst<TItemVendaDto> TItensVendasBlo::SelectByIdVenda(qint64 idVenda)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVenda = :idVenda");
    return GetListParams(sql, {TFilterPair(QStringLiteral(":idVenda"), idVenda)});
}

TReturnCustom<TItemVendaDto> TItensVendasBlo::SelectByIdVendaItem(qint64 aIdVendaItem)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVendaItem = :idVendaItem");
    return GetOneParams(sql, {TFilterPair(QStringLiteral(":idVendaItem"), aIdVendaItem)});
}

} // namespace BloItensVendas
