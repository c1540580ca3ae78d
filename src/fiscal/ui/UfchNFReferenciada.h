// The referenced-document dialog of the note editor: one row of the shared reference query (a
// new one or one in edit) with its kind, the fields of that kind shown and, on Salvar, the
// columns of the other kinds cleared; saved and committed through the record-form base.
#pragma once

#include "shell/ui/UfchBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class TDBDateEditEx;

class TfchNFReferenciada : public TfchBase
{
    Q_OBJECT
public:
    TfchNFReferenciada();

    // The groups of the chosen kind shown, the others hidden.
    void cbTipoChange();
    // The code of "Tipo"; 0 when none.
    int Tipo() const;

    QComboBox *cbTipo;
    QComboBox *cbUF;
    QGroupBox *gbNFe, *gbNF, *gbCupom;
    QLabel *lblChave;
    TDBEditEx *edtChaveNFe, *edtCNPJ, *edtModelo, *edtSerie, *edtNumNF, *edtModeloCF, *edtNumECF, *edtCOO;
    TDBDateEditEx *dtEmissao;

protected:
    bool PostarJunto() override;
};
