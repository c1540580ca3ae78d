/*
 * Extends the generic item select with product columns and runs it narrowed by movement, or by
 * movement and item number, handing errors back in the result object.
 */
#include "fiscal/Blo.Item.h"

TItensBlo::TItensBlo(TConector *conector) : TBLO<TItensDto>(conector)
{
    CreateRegistro();
}

QStringList TItensBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TItensDto>::GetDefaultSelect();
    // The fixed positions count on the base select having SELECT alone on its first line, and the
    // JOIN on its ending with the FROM clause.
    lines.insert(1, QStringLiteral("  p.nome,"));
    lines.insert(2, QStringLiteral("  p.un,"));
    lines << QStringLiteral("  JOIN produtos AS p ON (p.idProduto = itens.idProduto)");
    return lines;
}

TReturnObjLst<TItensDto> TItensBlo::SelectByMovimentacao(qint64 aIdMovimentacao)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  idMovimentacao = ") + QString::number(aIdMovimentacao);
    return GetList(sql);
}

TReturnCustom<TItensDto> TItensBlo::SelectByIdItem(qint64 idMovimentacao, qint32 idItem)
{
    TReturnCustom<TItensDto> result;
    result.Clear();
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  idMovimentacao = ") + QString::number(idMovimentacao)
        << QStringLiteral("  AND idItem = ") + QString::number(idItem);
    TReturnObjLst<TItensDto> lista = GetList(sql);
    if (lista.HasError) {
        result.Mensage = lista.Mensage;
        return result;
    }
    if (lista.Value->Count() != 1) {
        result.Mensage = QStringLiteral("A quantidade de registros de itens encontrada diverge de um.");
        return result;
    }
    // Extract takes the item out of the list, so the result owns it and it outlives the list.
    result.Value.reset(lista.Value->Extract(lista.Value->First()));
    result.HasError = false;
    return result;
}
