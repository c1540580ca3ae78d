// "Ficha de Prospecção": one visit as it arrived, read-only, with its state and the sale that
// came out of it as the only things to set; a visit that asked for a quote is saved only with
// its sale. "Mapa" shows the visit's place.
#pragma once

#include "shell/ui/UfchBase.h"

#include <functional>

class QCheckBox;
class QComboBox;
class TlstAuxiliar;
class TRadioGroupEx;

class TfchProspeccao : public TfchBase
{
    Q_OBJECT
public:
    TfchProspeccao();

    // How the sale search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnVendaClick();
    void btnMapaClick();
    // The marker line of the record.
    QString Marcador() const;

    TDBEditEx *edtVendedor = nullptr;
    TDBEditEx *edtNome = nullptr;
    TDBEditEx *edtResponsavel = nullptr;
    TDBEditEx *edtTel = nullptr;
    TDBEditEx *edtCel = nullptr;
    TDBEditEx *edtObs = nullptr;
    TDBEditEx *edtDtProspeccao = nullptr;
    TDBEditEx *edtHrProspeccao = nullptr;
    TDBEditEx *edtIdVenda = nullptr;
    TRadioGroupEx *rgReacao = nullptr;
    QCheckBox *chkSolicitouOrcamento = nullptr;
    QComboBox *cbSituacao = nullptr;
    QPushButton *btnVenda = nullptr;
    QPushButton *btnMapa = nullptr;

protected:
    void FormShow() override;
    bool PostarJunto() override;
};
