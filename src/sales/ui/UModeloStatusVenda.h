// A grid model over a sales query whose rows take the colour of the sale's status: red when
// cancelled (C), green when finalised (F), blue when reserved (R), the grid's own otherwise.
#pragma once

#include "core/UDataSetModel.h"

class TModeloStatusVenda : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;
    QVariant data(const QModelIndex &index, int role) const override;
};
