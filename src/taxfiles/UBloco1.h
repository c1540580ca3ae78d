// Block 1 of the EFD file (other information: the fuel control). For now it writes its opening
// and closing lines.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QDate>

namespace UBloco1 {

class TBloco1 : public UBaseEFD::TBaseEFD
{
public:
    explicit TBloco1(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    bool GravarDadosLMC = true;
    QDate DataInicio;
    QDate DataFim;
};

} // namespace UBloco1
