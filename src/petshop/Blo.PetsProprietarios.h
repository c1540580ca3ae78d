// Table access of the owner links (table pets_proprietarios): reads each link with the
// owner's name and contacts from the person's row; writes only the two key columns.
#pragma once

#include "core/uBLO.h"
#include "petshop/Dto.PetsProprietarios.h"

class TPetsProprietariosBlo : public TBLO<TPetsProprietariosDto>
{
public:
    explicit TPetsProprietariosBlo(TConector *aConector);

    // The generic select of the two keys with the person's razaoSocial and contacts ("tel / cel",
    // NULL when either is NULL) in front, joined to pessoas.
    QStringList GetDefaultSelect() override;
};
