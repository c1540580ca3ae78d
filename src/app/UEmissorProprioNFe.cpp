#include "app/UEmissorProprioNFe.h"

#include "fiscal/UEmissorACBrMDFe.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/UEmissorNFeFactory.h"

void RegistrarEmissorProprioNFe()
{
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
    TEmissorMDFeFactory::RegistrarEmissor(0, &TEmissorACBrMDFe::GetInstance);
}
