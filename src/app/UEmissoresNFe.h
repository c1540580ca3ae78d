// The NF-e emitter kinds that the factory hands out for the setting "NFe" / "EmissorNFe": bound
// here, at the program's start, because the factory knows no kind by itself.
#pragma once

// UniNFe (1) through its folders and the monitor program (2) through command files, for the
// NF-e and the MDF-e factories.
void RegistrarEmissoresExternosNFe();
