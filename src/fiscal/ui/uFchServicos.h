// One item of a service document: the service chosen among the active products of service
// groups, its figures computed in four-decimal fixed point as each edit is left, the CSTs of the
// document's direction; saving a new item offers the next one with the service search again.
#pragma once

#include "shell/ui/UfchBase.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TDBEditEx;

class TfchServicos : public TfchBase
{
    Q_OBJECT
public:
    TfchServicos();

    void btnServicoClick();
    void BtnOkServicoClick();
    void CalcularSubTotal();
    void CalcularISS();
    void CalcularPIS();
    void CalcularCOFINS();
    bool Validar();

    QPushButton *btnServico;
    QComboBox *cbCST_PIS;
    QComboBox *cbCST_COFINS;
    QComboBox *cbCancelado;
    QPlainTextEdit *mmObs;
    TDBEditEx *dbeQuantidade;
    TDBEditEx *dbeValUn;
    TDBEditEx *dbeAliquotaISS;
    TDBEditEx *dbeAliquotaPIS;
    TDBEditEx *dbeAliquotaCOFINS;

protected:
    void FormCreate() override;
};
