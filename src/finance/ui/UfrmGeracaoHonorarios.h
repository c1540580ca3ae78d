// The contract-fee window: for a competence month, one receivable per contract customer made of
// its itemised lines (the fee, the additional, the pending accounts folded in), in one
// transaction on the shared connection.
#pragma once

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TComboBoxEx2;

class TfrmGeracaoContasContrato : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGeracaoContasContrato(QWidget *parent = nullptr);

    // "Gerar": the fee run; the text of line 000 typed here is kept in its setting with the run.
    void btnGerarClick();

    QCalendarWidget *mcVencimento;
    TComboBoxEx2 *cbCompetencia;
    TComboBoxEx2 *cbPlanoContas;
    TComboBoxEx2 *cbTipoPG;
    QLineEdit *edtAdicional;
    QLineEdit *edtDescAdicional;
    QLineEdit *edtLinha000;
    QCheckBox *cbAnexarContas;
    QProgressBar *ProgressBar;
    QPushButton *btnGerar;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
