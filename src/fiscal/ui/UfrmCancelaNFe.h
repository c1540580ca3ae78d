// The cancel dialog of an emitted NF-e or NFC-e: the reason typed, then the events engine's
// cancellation; a refused or unanswered event keeps the dialog open for another try.
#pragma once

#include "fiscal/ui/UfrmEventoNota.h"

class QLineEdit;

class TfrmCancelaNFe : public TfrmEventoNota
{
    Q_OBJECT
public:
    TfrmCancelaNFe(QWidget *parent, TConexao &conexao, qint64 idMovimentacao);

    void FormShow() override;
    void btnGerarClick() override;

    QLineEdit *edtMotivo;
};
