/*
 * Answers the text colour of a cell from the `status` value of its row, so a whole row shares one
 * colour. Other roles, and rows without a colour of their own, go to the base model.
 */
#include "sales/ui/UModeloStatusVenda.h"

#include "core/UDataSet.h"
#include "sales/RegrasItemVenda.h"

#include <QColor>

QVariant TModeloStatusVenda::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && DataSet()) {
        // A query without a `status` column keeps the base model's colours.
        if (const TField *status = DataSet()->FindField(QStringLiteral("status"))) {
            switch (TRegrasItemVenda::CorDaLinha(DataSet()->RowValue(index.row(), status).toString())) {
            case TRegrasItemVenda::Azul:
                return QColor(Qt::blue);
            case TRegrasItemVenda::Vermelho:
                return QColor(Qt::red);
            case TRegrasItemVenda::Verde:
                return QColor(Qt::darkGreen);
            case TRegrasItemVenda::Normal:
                break;
            }
        }
    }
    return TDataSetModel::data(index, role);
}
