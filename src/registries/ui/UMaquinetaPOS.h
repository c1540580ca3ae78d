// The shop's stand-alone card terminals: their list and record screen over the shared dataset.
#pragma once

#include "registries/ui/UCatalogos.h"

class TlstMaquinetaPOS : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstMaquinetaPOS();
};

class TfchMaquinetaPOS : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchMaquinetaPOS();

protected:
    bool Validar() override;
};
