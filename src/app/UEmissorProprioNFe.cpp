#include "app/UEmissorProprioNFe.h"

#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UEmissorNFeFactory.h"

void RegistrarEmissorProprioNFe()
{
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
}
