// The coupon to print again: the NFC-e or CF-e issued in a period the operator chooses, the
// current month up to the end of today at first; moving a picker queries again at once.
#pragma once

#include "sales/ui/UfrmCuponsEmitidos.h"

class QDateEdit;
class QTimeEdit;

class TfrmReimprimirCFe : public TfrmCuponsEmitidos
{
    Q_OBJECT
public:
    explicit TfrmReimprimirCFe(QWidget *parent = nullptr);

    QDateEdit *dpInicio = nullptr;
    QTimeEdit *tpInicio = nullptr;
    QDateEdit *dpFim = nullptr;
    QTimeEdit *tpFim = nullptr;

protected:
    void Consultar() override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
