#include "core/Blo.Diferenca.h"

TDiferencaBlo::TDiferencaBlo(TConector *aConector) : TBLO<TDiferencaDto>(aConector)
{
    CreateRegistro();
}
