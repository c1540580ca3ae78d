// The close dialog of a manifest: one of its unloading cities chosen, asked once more, then the
// emission engine's close; a refused event keeps the dialog open for another try.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TConexao;

class TfrmEncerraMDFe : public QDialog
{
    Q_OBJECT
public:
    TfrmEncerraMDFe(QWidget *parent, TConexao &conexao, qint64 idManifesto, const QString &chave);

    void btnCidadeClick();
    void btnGerarClick();

    QLineEdit *edtChave;
    QLineEdit *edtUF;
    QLineEdit *edtCidade;
    QPushButton *btnCidade;
    QPushButton *btnGerar;
    QPushButton *btnSair;
    QString codCidade;
    QString cUF;

    // How the city list runs: exec() unless a test answers it.
    static inline std::function<int(QDialog &)> ExecutarLista;

private:
    TConexao &m_conexao;
    qint64 m_id;
};
