// A transport unit of the NF-e chosen in the editor: road traction (1) or road trailer (2).
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QComboBox;
class TDBEditEx;

class TfchUnidTransp : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchUnidTransp();
    QComboBox *cbTipoUnidade;
    TDBEditEx *identiUnidTransp;

protected:
    void FormCreate() override;
    bool Validar() override;
};
