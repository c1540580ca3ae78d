// The promissory note dialog: the caller fills the note, the debtor and the creditor, then shows
// it; the printer kind (A4 or A5 page, continuous matrix paper, the matrix roll or the receipt
// printer) and the port are shared with the account receipt in the company settings file.
#pragma once

#include "finance/UNotaPromissoria.h"
#include "finance/ui/UDialogoImpressaoMatricial.h"

class TReport;

class TrptNotaPromissoria : public TDialogoImpressaoMatricial
{
    Q_OBJECT
public:
    explicit TrptNotaPromissoria(QWidget *parent = nullptr);

    TNota Nota;
    TPessoaNota Emitente;
    TPessoaNota Credor;

    // Prints the note in the chosen kind; false when nothing was printed. A remembered kind
    // outside the note's list counts as A4.
    bool Imprimir() override;

    // The page note (A4 portrait or A5 landscape) for the report layer.
    static void MontarPagina(TReport &r, const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor,
                             bool a5);

protected:
    int TipoValido(int tipo) const override;

private:
    bool imprimirMiniImpressora();
};
