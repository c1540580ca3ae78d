// Block G of the EFD file (the CIAP credit of fixed assets): always written empty, its opening and closing lines alone.
#pragma once

#include "taxfiles/UBaseEFD.h"

namespace UBlocoG {

class TBlocoG : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoG(TConexao *conector) : TBaseEFD(conector) {}
    // "|G001|1|" and "|G990|2|".
    const QStringList &GetStrings() override;
};

} // namespace UBlocoG
