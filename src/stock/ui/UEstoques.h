// The stock locations: their list over the data module's shared location query, with the button
// that opens a transfer from the chosen location, and their record screen.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

class QPushButton;
class TDBRadioGroupEx;

class TlstEstoques : public TlstBase
{
    Q_OBJECT
public:
    TlstEstoques();
    // Opens the transfer window from the current location.
    void BtnTransferenciaClick();

    QPushButton *BtnTransferencia;

protected:
    void FormShow() override;
};

class TfchEstoque : public TfchBase
{
    Q_OBJECT
public:
    TfchEstoque();
    // Salvar: the description is required, then the record screen's save.
    void Salvar();

    TDBRadioGroupEx *rgStatus;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
