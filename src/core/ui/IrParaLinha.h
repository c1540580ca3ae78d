// Puts a list on the row a search dialog found: the dataset's current record and the grid's
// current row both move to the first row whose field holds the value.
#pragma once

#include "core/UDataSet.h"

#include <QAbstractItemView>
#include <QString>

// False when no row holds `valor` (the list keeps its row).
inline bool IrParaLinha(TDataSet &q, const TField *campo, const QString &valor, QAbstractItemView *grade)
{
    if (!campo) {
        return false;
    }
    for (int i = 0; i < q.RecordCount(); ++i) {
        if (q.RowValue(i, campo).toString() == valor) {
            q.SetRecNo(i + 1);
            if (grade && grade->model()) {
                grade->setCurrentIndex(grade->model()->index(i, 0));
            }
            return true;
        }
    }
    return false;
}
