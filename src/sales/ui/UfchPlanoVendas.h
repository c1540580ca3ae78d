// The sale-plan record screen over the shared plan query: the name, the coded choices, the
// percentages, the instalment count with its interval text, the down-payment option that a plan
// without a minimum down payment cannot take, and the checks of "Salvar".
#pragma once

#include "shell/ui/UfchBase.h"

class QSpinBox;
class TComboBoxEx2;
class TDBEditEx;
class TDBRadioGroupEx;

class TfchPlanoVendas : public TfchBase
{
    Q_OBJECT
public:
    TfchPlanoVendas();

    // Salvar: the three checks, the combos' keys into the row, then the base's save.
    void Salvar();
    // A plan without a minimum down payment does not collect it: "N", and the option locked.
    void BloquearBaixaEntrada();

    TDBEditEx *edtNome;
    TComboBoxEx2 *cbAtivo;
    TDBEditEx *edtEntradaMin;
    TDBRadioGroupEx *rgBaixarEntrada;
    TDBEditEx *edtDescontoMax;
    TDBEditEx *edtAcrescimoMax;
    TDBEditEx *edtJuros;
    TDBEditEx *edtComissao;
    TComboBoxEx2 *cbTipoPgEnt;
    TComboBoxEx2 *cbTipoPgPar;
    QSpinBox *edtQtdeParcelas;
    TDBEditEx *edtIntervalo;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    // A new row's zero percentages; what opening a row shows (also for a row appended after a save).
    void iniciarNovo();
    void abrirRegistro();
    void carregarCombos();
    void edtEntradaMinExit();
    void edtIntervaloExit();
    void edtQtdeParcelasChange(int n);
    // The count shown without touching the interval text.
    void mostrarParcelas(int n);
    bool editando() const;

    bool m_mostrando = false;
    bool m_mostrado = false;
    TDataSetState m_estado = TDataSetState::dsInactive;
};
