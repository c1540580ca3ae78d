// The data module's seams wired as the program runs them: the schema definition driver and the
// update lock of the update engine. The program and the tests that start like it share this.
#pragma once

class TDM1;

void LigarDefinicaoEAtualizador(TDM1 &dm);
