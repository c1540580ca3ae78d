// Table access of the operators' links to sectors: the generic access, whose selects also
// read the linked person's name and list the links in key order (operator, then sector), so
// that an operator's first link is always the same one.
#pragma once

#include "core/uBLO.h"
#include "registries/Dto.SetoresPorOperador.h"

class TSetoresPorOperadorBlo : public TBLO<TSetoresPorOperadorDto>
{
public:
    explicit TSetoresPorOperadorBlo(TConector *aConector);

    QStringList GetDefaultSelect() override;
    TReturnObjLst<TSetoresPorOperadorDto> GetList(const QStringList &SQL) override;
    // A column named without its table is this table's (the joined person has an idPessoa too).
    using TBLO<TSetoresPorOperadorDto>::SelectBy;
    TReturnObjLst<TSetoresPorOperadorDto> SelectBy(const QString &aFieldName, const QVariant &aFieldValue) override;
    TReturnObjLst<TSetoresPorOperadorDto> SelectBy(const QList<TFilterPair> &aFilters) override;
};
