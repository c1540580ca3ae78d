// The correction-letter dialog of an emitted NF-e: the text, starting from the last letter's,
// sent by the events engine with the next sequence; a refusal keeps the dialog open.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TConexao;

class TfrmCartaCorrecao : public QDialog
{
    Q_OBJECT
public:
    TfrmCartaCorrecao(QWidget *parent, TConexao &conexao, qint64 idMovimentacao);

    void FormShow();
    void btnGerarClick();

    QLineEdit *edtChave;
    QPlainTextEdit *mTexto;
    QPushButton *btnGerar;
    QPushButton *btnSair;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TConexao &m_conexao;
    qint64 m_id;
};
