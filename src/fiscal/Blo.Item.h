// Table access of the movement items over their data object: the select with the product's
// name and unit joined in, the items of a movement and one item by its number.
#pragma once

#include "core/uBLO.h"
#include "fiscal/Dto.Item.h"

#include <QStringList>
#include <QtGlobal>

class TItensBlo : public TBLO<TItensDto>
{
public:
    // Registro starts as a new empty item owned by this table access.
    explicit TItensBlo(TConector *conector);

    // Every mapped column with p.nome and p.un, from itens JOIN produtos (the items' foreign
    // key keeps every product present).
    QStringList GetDefaultSelect() override;
    // The items of a movement; an empty list when it has none.
    TReturnObjLst<TItensDto> SelectByMovimentacao(qint64 aIdMovimentacao);
    // The item of that number of the movement; any other count fails with
    // "A quantidade de registros de itens encontrada diverge de um.".
    TReturnCustom<TItensDto> SelectByIdItem(qint64 idMovimentacao, qint32 idItem);
};
