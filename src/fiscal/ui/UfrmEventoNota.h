// The frame the note-event dialogs share: the note's key (read only), the event's text under its
// caption, the send and leave buttons; the note is read again each time the dialog is shown and
// the event runs under the wait cursor.
#pragma once

#include "fiscal/UEventosNota.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TConexao;

class TfrmEventoNota : public QDialog
{
public:
    virtual void FormShow() = 0;
    virtual void btnGerarClick() = 0;

    QLineEdit *edtChave;
    QPushButton *btnGerar;
    QPushButton *btnSair;

protected:
    TfrmEventoNota(QWidget *parent, TConexao &conexao, qint64 idMovimentacao, const QString &nome,
                   const QString &titulo, const QString &botao);
    // Puts the event's text under its caption, between the key and the buttons.
    void Montar(const QString &rotulo, QWidget *texto, int altura);
    void showEvent(QShowEvent *event) override;
    // The event, told the dialog's title for its messages.
    EventosNota::TResultado
    Enviar(const std::function<EventosNota::TResultado(const EventosNota::TAmbiente &)> &evento);

    TConexao &m_conexao;
    qint64 m_id;
};
