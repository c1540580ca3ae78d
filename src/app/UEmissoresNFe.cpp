#include "app/UEmissoresNFe.h"

#include "fiscal/UEmissorACBrMonitor.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"

void RegistrarEmissoresExternosNFe()
{
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe, &TEmissorUniNFe::GetInstance);
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Monitor, &TEmissorACBrMonitor::GetInstance);
}
