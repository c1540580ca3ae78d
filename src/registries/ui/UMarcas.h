// The brands products belong to: their list and record screen over the shared brands dataset.
#pragma once

#include "registries/ui/UCatalogos.h"

class TlstMarcas : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstMarcas();
};

class TfchMarcas : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchMarcas();

protected:
    bool Validar() override;
};
