// The cancel dialog of a manifest: the reason typed, asked once more, then the emission engine's
// cancel; a refused event keeps the dialog open for another try.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TConexao;

class TfrmCancelaMDFe : public QDialog
{
    Q_OBJECT
public:
    TfrmCancelaMDFe(QWidget *parent, TConexao &conexao, qint64 idManifesto, const QString &chave);

    void btnGerarClick();

    QLineEdit *edtChave;
    QPlainTextEdit *edtMotivo;
    QPushButton *btnGerar;
    QPushButton *btnSair;

private:
    TConexao &m_conexao;
    qint64 m_id;
};
