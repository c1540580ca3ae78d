// Block B of the EFD file (the ISS of the Federal District): always written empty, its opening and closing lines alone.
#pragma once

#include "taxfiles/UBaseEFD.h"

namespace UBlocoB {

class TBlocoB : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoB(TConexao *conector) : TBaseEFD(conector) {}
    // "|B001|1|" and "|B990|2|".
    const QStringList &GetStrings() override;
};

} // namespace UBlocoB
