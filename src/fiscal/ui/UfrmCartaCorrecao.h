// The correction-letter dialog of an emitted NF-e: the text, starting from the last letter's,
// sent by the events engine with the next sequence; a refusal keeps the dialog open.
#pragma once

#include "fiscal/ui/UfrmEventoNota.h"

class QPlainTextEdit;

class TfrmCartaCorrecao : public TfrmEventoNota
{
    Q_OBJECT
public:
    TfrmCartaCorrecao(QWidget *parent, TConexao &conexao, qint64 idMovimentacao);

    void FormShow() override;
    void btnGerarClick() override;

    QPlainTextEdit *mTexto;
};
