// The record screen of a cost centre: its description, typed in upper case, required.
#pragma once

#include "shell/ui/UfchBase.h"

class TDBEditEx;

class TfchCentroCusto : public TfchBase
{
    Q_OBJECT
public:
    TfchCentroCusto();

    static void Rotular(TDataSet *query);
    // Salvar: an empty description is refused with "Digite a Descrição do Centro de Custo.".
    void BtnOkClick();

    TDBEditEx *descricao = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
