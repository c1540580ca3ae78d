// The fixed label layouts in PPLB (printer model "BEMATECH").
#pragma once

#include "stock/uEtiquetaFixa.h"

class TEtiquetaBematech : public TEtiquetaFixa
{
public:
    TEtiquetaBematech();

protected:
    double PosicaoColuna(int colunas, int coluna) const override;
};
