// A toll voucher of the manifest: the supplier's CNPJ, the purchase number and the value are required.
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
    TDBEditEx *vValePed;

protected:
    bool Validar() override;
};
