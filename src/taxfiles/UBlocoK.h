// Block K of the EFD file (production and stock control) over the items that block 0 declared.
// For now it writes its opening and closing lines.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QList>

namespace UBlocoK {

class TBlocoK : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoK(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    QDate DataInicio;
    QDate DataFim;
    // The keys of the products declared in 0200, in that order. Kept as integers so that a
    // query over them binds numbers (or builds its IN list from numbers only), never text.
    QList<qint64> IDs;
};

} // namespace UBlocoK
