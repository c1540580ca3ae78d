// Registers the system's own NF-e transmitter with the emitter factory (setting NFe/EmissorNFe 0);
// kept apart from the program's start, whose other headers use a name the emitter's also uses.
#pragma once

void RegistrarEmissorProprioNFe();
