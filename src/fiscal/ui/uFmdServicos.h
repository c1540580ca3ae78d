// A service document with its items, over the shared service queries: the taker (customers for
// exits, suppliers for entries), the city that decides the species offered, the yes/no flags;
// an item with an RPS number (or any item of a document already sent or received) is cancelled
// with its reason, never deleted; saving numbers the items after the document is posted and
// commits once; printing prints the RPS of the item under the cursor.
#pragma once

#include "shell/ui/UfchMestreDetalhe.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TfmdServicos : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdServicos();

    void btnClienteClick();
    void btnCidadeClick();
    void BtnAddServicoClick();
    void BtnDeleteServicoClick();
    void BtnOkServicoClick();
    void BtnPrintServicoClick();
    // The number the next new item takes: the last item's plus one, 1 for none.
    int ObterProximoItem() const;
    // The checks before an item is added and before saving; false after the message.
    bool Validar();

    QPushButton *btnCliente;
    QPushButton *btnCidade;
    QComboBox *cbEspecie;
    QComboBox *cbFContinuo;
    QComboBox *cbIssRetido;
    QComboBox *cbCancelado;
    QPlainTextEdit *mmObs;

protected:
    void FormCreate() override;

private:
    void CarregarEspecies();
};
