// A state the manifest's route crosses: never the loading or unloading state, never twice, and
// numbered in the order of entry (a new row takes the program-wide ProximoItem).
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QComboBox;

class TfchPercuso : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchPercuso();

    QString UFIni, UFFim;
    QComboBox *cbEstado;

protected:
    void FormCreate() override;
    bool Validar() override;
    void Outro() override;
};
