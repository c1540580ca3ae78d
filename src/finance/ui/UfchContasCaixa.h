// The record screen of an account of the cash chart: its code typed with digits and "." only,
// its description, and the five coded lists (kind, entry kind, DRG with its base, transfer),
// with the DRG rule and the save checks.
#pragma once

#include "shell/ui/UfchBase.h"

#include <QStringList>

class TComboBoxEx2;
class TDBEditEx;

class TfchContasCaixa : public TfchBase
{
    Q_OBJECT
public:
    TfchContasCaixa();

    // The captions of the chart dataset's fields.
    static void Rotular(TDataSet *query);

    void BtnOkClick();
    // The DRG rule, run when the DRG or the transfer list changes: DRG "N" fixes the base on
    // "[0] Sem base" and disables it; any other choice enables it.
    void cbDrgChange();

    TDBEditEx *descricao = nullptr;
    TComboBoxEx2 *cbTipo = nullptr;
    TComboBoxEx2 *cbTipoLancamento = nullptr;
    TComboBoxEx2 *cbDrg = nullptr;
    TComboBoxEx2 *cbDrgBase = nullptr;
    TComboBoxEx2 *cbTransferencia = nullptr;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
