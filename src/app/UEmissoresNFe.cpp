#include "app/UEmissoresNFe.h"

#include "fiscal/UEmissorACBrMonitor.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/uEmissorACBrMonitorMDFe.h"
#include "fiscal/uEmissorUniNFeMDFe.h"

void RegistrarEmissoresExternosNFe()
{
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe, &TEmissorUniNFe::GetInstance);
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Monitor, &TEmissorACBrMonitor::GetInstance);
    // The manifest follows the same stored choice.
    TEmissorMDFeFactory::RegistrarEmissor(1, &TEmissorUniNFeMDFe::GetInstance);
    TEmissorMDFeFactory::RegistrarEmissor(2, &TEmissorACBrMonitorMDFe::GetInstance);
}
