/*
 * Selects PPLA and steps the columns by the full Largura.
 */
#include "stock/uEtiquetaElgin.h"

TEtiquetaElgin::TEtiquetaElgin() : TEtiquetaFixa(lgPpla)
{
    fACBrETQ->SetModelo(etqPpla);
}

double TEtiquetaElgin::PosicaoColuna(int colunas, int coluna) const
{
    const int c = coluna - 1;
    switch (colunas) {
    case 2:
        return H() + fConfigEtq->Largura * c;
    case 3:
        // Largura 33, Intervalo 3, column 3: H() + 2 * 36.
        return H() + c * (fConfigEtq->Intervalo + fConfigEtq->Largura);
    default:
        return H();
    }
}
