// A toll voucher of the manifest: the supplier's CNPJ and the purchase number are required.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class TDBEditEx;

class TfchValePedagio : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchValePedagio();
    TDBEditEx *CNPJForn;
    TDBEditEx *CNPJPg;
    TDBEditEx *nCompra;

protected:
    bool Validar() override;
};
