// Block H of the EFD file (the stock inventory at a date). The balance of every product is
// computed from the movements up to that date by the rule the stock triggers follow, in one
// grouped query; the stored balance is not read.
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

private:
    void RegH001();
    void RegH005();
    void RegH990();
};

} // namespace UBlocoH
