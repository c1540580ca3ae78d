#include "accountingexport/URegIIV.h"

void TIIV::Gerar()
{
    clear();
    if (!fLst) {
        return;
    }
    for (TIivDto *item : *fLst) {
        append(*item->GetRegistros());
    }
}
