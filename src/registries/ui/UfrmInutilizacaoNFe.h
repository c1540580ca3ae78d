// The voiding of a range of NF-e or NFC-e numbers of one series at the tax authority, through
// the emitter the settings choose; the series' last number follows a range voided past it.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TEditNumericEx;

class TfrmInutilizacaoNFe : public QDialog
{
    Q_OBJECT
public:
    // Works on the current row of `aidfs` (the list's dataset over table aidfs).
    explicit TfrmInutilizacaoNFe(TDataSet *aidfs, QWidget *parent = nullptr);

    // "Inutilizar": the checks in order, the question, the emitter's voiding and its outcome.
    void BtnInutilizarClick();

    // The company's CNPJ as the authority takes it: without punctuation, an alphanumeric one
    // keeps its letters in upper case.
    static QString CNPJSemPontuacao(const QString &cnpj);
    // The company's own documents of the series already issued (in any state but "M", being
    // assembled) whose number lies in the range, ascending.
    QStringList NotasEmitidas(qint64 idAidf, qint64 inicio, qint64 fim) const;

    QLineEdit *edtEspecie = nullptr;
    QLineEdit *edtSerie = nullptr;
    QLineEdit *edtAidf = nullptr;
    QLineEdit *edtUltimoNumero = nullptr;
    TEditNumericEx *edtNumInicial = nullptr;
    TEditNumericEx *edtNumFinal = nullptr;
    QLineEdit *edtJustificativa = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *BtnInutilizar = nullptr;
    QPushButton *BtnSair = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mostrarLinha();
    // Raises the row's last number to `numero` and commits; the reason when it could not.
    QString gravarUltimoNumero(qint64 numero);

    TDataSet *m_aidfs;
};
