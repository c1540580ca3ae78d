// The record screen of one cash-book entry typed or corrected by hand: its payment type,
// register and cash account chosen from coded lists, the kind reloading the accounts, the
// account's last meter reading, and the save checks in order with the question on a launch
// date that is not today.
#pragma once

#include "shell/ui/UfchBase.h"

class TComboBoxEx2;
class TDBDateEditEx;
class TDBEditEx;
class TDBRadioGroupEx;

class TfchLivroCaixa : public TfchBase
{
    Q_OBJECT
public:
    TfchLivroCaixa();

    void BtnOkClick();
    // The largest reading of the chosen account into an empty reading.
    void cbContaCaixaChange();
    // The accounts of the chosen kind only.
    void DBRadioGroup1Change();

    TDBEditEx *docGerador = nullptr;
    TDBEditEx *nomeCaixa = nullptr;
    TDBDateEditEx *dtLancamento = nullptr;
    TDBEditEx *valor = nullptr;
    TDBEditEx *historico = nullptr;
    TComboBoxEx2 *cbTipoPg = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TDBEditEx *dtCadastro = nullptr;
    TDBRadioGroupEx *DBRadioGroup1 = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    TDBEditEx *dbeLeitura = nullptr;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // The register checked again inside the save's unit, under its lock.
    bool PostarJunto() override;

private:
    bool editando() const;
    void datasSeNulas();

    // Why the save's own check refused the register; shown once the save is undone.
    QString m_recusaCaixa;
};
