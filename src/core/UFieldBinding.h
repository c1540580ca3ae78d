// Binds the data-aware edit controls to a field of a dataset: the field is found by name at
// each use, so the binding survives the dataset being closed and opened again.
#pragma once

#include "core/IFieldBinding.h"

class TDataSet;

std::shared_ptr<IFieldBinding> DataSetFieldBinding(TDataSet *dataSet, const QString &fieldName);
