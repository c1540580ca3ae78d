// Block E of the EFD file (the ICMS and ICMS-ST assessment of the period), computed from the
// document totals that block C collected. For now it writes its opening and closing lines.
#pragma once

#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"

#include <QDate>

namespace UBlocoE {

class TBlocoE : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoE(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    QDate DataInicio;
    QDate DataFim;
    // Block C's list, borrowed for the run (not owned).
    TObjLst<UBaseEFD::TC190> *LstC190 = nullptr;
};

} // namespace UBlocoE
