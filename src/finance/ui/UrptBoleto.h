// The boleto dialogs: the bank-account choice, the remittance box and folder, and the issue
// (core of both the single-boleto dialog and the sale booklet), printing through the boleto's
// printed form.
#pragma once

#include "finance/UEmissaoBoleto.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;
class TConexao;

class TrptBoleto : public QDialog
{
    Q_OBJECT
public:
    TComboBoxEx2 *cbBanco = nullptr;
    QCheckBox *cbGerarRemessa = nullptr;
    QLineEdit *edtCaminhoBanco = nullptr;
    QPushButton *btnCaminhoBanco = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnCancel = nullptr;

    // After an issue with remittance: the name of the file written.
    QString ArqRemessa;

    // "Imprimir": the issue; "...": the folder choice.
    void BtnPrintClick();
    void btnCaminhoBancoClick();

    // The folder dialog (tests answer it): the chosen folder, empty when cancelled.
    static inline std::function<QString(QWidget *parent, const QString &title)> EscolherPasta;
    // Prints the titles of an issue in place of the printed form's preview; none: the preview
    // of the printed form, which prints on the printer chosen there.
    static inline std::function<void(const TEmissaoBoleto &)> ImprimirBoletos;

protected:
    TrptBoleto(TConexao &conexao, const QString &caption, QWidget *parent);
    // The selection and the printed layout of this dialog.
    virtual void Configurar(TEmissaoBoleto &emissao) = 0;
    void showEvent(QShowEvent *event) override;
    QWidget *m_extra = nullptr; // the dialog's own controls go here

private:
    void Carregar();
    TConexao &m_conexao;
    bool m_carregado = false;
};
