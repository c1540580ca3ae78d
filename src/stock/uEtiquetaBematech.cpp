/*
 * Selects PPLB and works out where a column starts from fractions of Largura.
 */
#include "stock/uEtiquetaBematech.h"

#include <cmath>

TEtiquetaBematech::TEtiquetaBematech() : TEtiquetaFixa(lgPplb)
{
    fACBrETQ->SetModelo(etqPplb);
}

double TEtiquetaBematech::PosicaoColuna(int colunas, int coluna) const
{
    const int c = coluna - 1;
    switch (colunas) {
    case 2:
        return H() + std::trunc(fConfigEtq->Largura / 2.0) * c;
    case 3:
        // Largura 33, Intervalo 3, column 3: H() + 6 + 2 * 20.
        return H() + c * fConfigEtq->Intervalo + c * std::trunc(fConfigEtq->Largura / 1.6);
    default:
        return H();
    }
}
