// Block H of the EFD file (the stock inventory at a date). For now it writes its opening and
// closing lines.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QDate>

namespace UBlocoH {

class TBlocoH : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoH(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    // The inventory date (set only when the inventory is asked for).
    QDate DataFim;
};

} // namespace UBlocoH
