#include "taxfiles/uBlocoC_310.h"
