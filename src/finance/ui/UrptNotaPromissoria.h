// The promissory note dialog: the caller fills the note, the debtor and the creditor, then shows
// it; the printer kind (A4 or A5 page, continuous matrix paper, the matrix roll or the receipt
// printer) and the port are shared with the account receipt in the company settings file.
#pragma once

#include "finance/UNotaPromissoria.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TEditEx;
class TReport;

class TrptNotaPromissoria : public QDialog
{
    Q_OBJECT
public:
    explicit TrptNotaPromissoria(QWidget *parent = nullptr);

    TNota Nota;
    TPessoaNota Emitente;
    TPessoaNota Credor;

    TComboBoxEx2 *cbTipoImpressora = nullptr;
    QLabel *lblPorta = nullptr;
    TEditEx *edtPorta = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *btnCancelar = nullptr;

    // Chooses the remembered kind (one outside the list counts as A4) and port; showing calls it.
    void Execute();
    // Prints the note in the chosen kind; false when nothing was printed.
    bool Imprimir();

    // The page note (A4 portrait or A5 landscape) for the report layer.
    static void MontarPagina(TReport &r, const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor,
                             bool a5);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void atualizarPorta();
    bool imprimirMiniImpressora();
    bool m_executado = false;
};
