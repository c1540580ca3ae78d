#include "clinic/Blo.PlanosVacinacao.h"
