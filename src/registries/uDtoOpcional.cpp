#include "registries/uDtoOpcional.h"

std::unique_ptr<TOpcionalDto> TOpcionalDto::Clone() const
{
    return std::make_unique<TOpcionalDto>(*this);
}
