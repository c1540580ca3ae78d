// The product categories that product groups belong to: their list and record screen over the shared categories
// dataset.
#pragma once

#include "registries/ui/UCatalogos.h"

class TlstCategorias : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstCategorias();
};

class TfchCategorias : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchCategorias();

protected:
    bool Validar() override;
};
