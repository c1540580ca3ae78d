// Table access of the pets (table pets): the generic reads and writes, and the species and
// breeds already recorded, for the choices of the screens.
#pragma once

#include "core/uBLO.h"
#include "petshop/Dto.Pets.h"

#include <QString>
#include <QStringList>

class TPetsBlo : public TBLO<TPetsDto>
{
public:
    explicit TPetsBlo(TConector *aConector);

    // One entry per distinct species recorded, in upper case, in the order the server groups
    // them (pets without a species give one empty entry). Raises on a database error.
    QStringList GetEspecies();
    // The same for the breeds recorded for one species.
    QStringList GetRacas(const QString &aEspecie);
};
