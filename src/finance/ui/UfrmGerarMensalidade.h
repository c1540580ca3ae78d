// The monthly charge window: for a competence month, one receivable of the contract value per
// person with a contract and a due day, in one transaction on the shared connection.
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;
class TComboBoxEx2;

class TfrmGeracaoMensalidade : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGeracaoMensalidade(QWidget *parent = nullptr);

    // "Gerar": the run; "Mensalidades geradas com Sucesso." once committed.
    void btnGerarClick();
    void FormShow();

    TComboBoxEx2 *cbCompetencia;
    TComboBoxEx2 *cbPlanoContas;
    TComboBoxEx2 *cbTipoPG;
    QProgressBar *ProgressBar;
    QPushButton *btnGerar;
    QPushButton *btnSair;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
