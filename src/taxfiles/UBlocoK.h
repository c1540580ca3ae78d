// Block K of the EFD file (production and stock control) over the items that block 0 declared:
// written when the database holds any production entry, with the stock at the end of the period
// and the period's production with the components it consumed.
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

private:
    void RegK100();
    // No K200 at all, and an error line, when block 0 declared no product.
    void RegK200();
    void RegK230();
};

} // namespace UBlocoK
