// The dialog that sends one card payment to the fiscal payment validator, as the device code
// reaches it: the counter sale's screens own the dialog and the table of screens binds it here,
// so that the validator exchange needs nothing of the sales screens.
#pragma once

#include <functional>

class QWidget;
namespace uDtoFormaPgto {
class TFormaPgtoDto;
}

// How the payment was taken: on an integrated terminal, on a stand-alone one, or typed by hand
// in contingency.
enum TTipoEnvio : int { tePOSIntegrado, tePOSManual, teManualContigencia };

// Shows the dialog modally on the line (not owned): it lets the operator confirm or correct the
// card data and sends the payment. True when it closed with OK after a successful send, the
// validator's payment id then in the line's IdPagamento; false when cancelled (the id emptied).
using TEnviarPagamento = std::function<bool(QWidget *pai, uDtoFormaPgto::TFormaPgtoDto &linha, TTipoEnvio tipo)>;

// Set by the table of screens; empty while no dialog is bound.
inline TEnviarPagamento DialogoEnviarPagamento;
