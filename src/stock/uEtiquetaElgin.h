// The fixed label layouts in PPLA (printer model "ELGIN").
#pragma once

#include "stock/uEtiquetaFixa.h"

class TEtiquetaElgin : public TEtiquetaFixa
{
public:
    TEtiquetaElgin();

protected:
    double PosicaoColuna(int colunas, int coluna) const override;
};
