// The coupon to cancel: the NFC-e of the last 24 hours or the CF-e of the last 30 minutes that
// the counter sale issued, both ends of the window on the server's clock.
#pragma once

#include "sales/ui/UfrmCuponsEmitidos.h"

class TfrmCancelamentoCFe : public TfrmCuponsEmitidos
{
    Q_OBJECT
public:
    explicit TfrmCancelamentoCFe(QWidget *parent = nullptr);

protected:
    void Consultar() override;
};
