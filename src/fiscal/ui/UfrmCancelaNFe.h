// The cancel dialog of an emitted NF-e or NFC-e: the reason typed, then the events engine's
// cancellation; a refused or unanswered event keeps the dialog open for another try.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TConexao;

class TfrmCancelaNFe : public QDialog
{
    Q_OBJECT
public:
    TfrmCancelaNFe(QWidget *parent, TConexao &conexao, qint64 idMovimentacao);

    void FormShow();
    void btnGerarClick();

    QLineEdit *edtChave;
    QLineEdit *edtMotivo;
    QPushButton *btnGerar;
    QPushButton *btnSair;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TConexao &m_conexao;
    qint64 m_id;
};
