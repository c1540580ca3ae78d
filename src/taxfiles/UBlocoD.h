// Block D of the EFD file (transport and communication services): always written empty, its opening and closing lines
// alone.
#pragma once

#include "taxfiles/UBaseEFD.h"

namespace UBlocoD {

class TBlocoD : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoD(TConexao *conector) : TBaseEFD(conector) {}
    // "|D001|1|" and "|D990|2|".
    const QStringList &GetStrings() override;
};

} // namespace UBlocoD
