// The extra barcode screen: one row of the product's extra barcodes, on the row of the shared
// barcode query that the product screen appended or put into edit.
#pragma once

#include "registries/ui/UCatalogos.h"

class TDBEditEx;

class TfchCodigoBarras : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchCodigoBarras();

protected:
    bool Validar() override;

private:
    TDBEditEx *dbeCodBarras;
};
