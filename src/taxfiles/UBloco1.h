// Block 1 of the EFD file (other information): the indicators of 1010 and, with the fuel book
// on, the daily fuel movement by fuel, tank and nozzle and the pumps with their seals and
// nozzles. Every fuel table is read once for the period and walked in memory.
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

private:
    void Reg1010();
    void Reg1300();
    void Reg1350();
};

} // namespace UBloco1
