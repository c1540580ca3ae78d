// The receipt-printer printouts of a sale: the non-fiscal receipt, the "VALE" vouchers of a
// pre-sale, the promissory note of the cash instalments and the card-payment receipts of the TEF
// client (print, reprint, cancel). No widgets: questions go through core's presenter, the retry
// question through a hook that the sales screens install, and the pause before the spooler
// question through a clock that tests replace.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class AMiniImpressora;
class ATEF;
class TVenda;

// The clock of the printouts: the moment printed on vouchers and the pause before the spooler
// question. Tests install one that neither waits nor moves.
struct TRelogioRecibos
{
    std::function<QDateTime()> Agora;
    std::function<void(int milissegundos)> Esperar;
};
// Installs a clock and returns the previous one; an empty member restores the real one.
TRelogioRecibos SetRelogioRecibos(TRelogioRecibos relogio);

// The question "try the card receipt again?": true for "Sim". `naoHabilitado` tells whether
// "Não" may be chosen. Without a hook the answer is "Não", so a printout never loops unasked.
using TPerguntaReimprimir = std::function<bool(const QString &mensagem, bool naoHabilitado)>;
TPerguntaReimprimir SetPerguntaReimprimir(TPerguntaReimprimir pergunta);

// Wrapped to `largura`: the first line the first `largura` characters, every further line
// `recuo` blanks and the next `largura - recuo` characters.
QStringList QuebrarRecibo(const QString &texto, int largura, int recuo);

class TRecibosVenda
{
public:
    // `venda` is the finalised sale (not owned); `tef` the running card-payment client, needed
    // only by the card receipts (not owned, may be null).
    explicit TRecibosVenda(TVenda &venda, ATEF *tef = nullptr);

    // Each prints nothing when the settings file names no receipt printer; a failure shows its
    // message ("Venda") and nothing leaves them.
    void Imprimir();
    void ImprimirPreVenda();
    // Shows the status window and leaves it open: the caller closes it.
    void ImprimirPromissoria();

    // The card receipt of `NumeroControle`: Value true once printed, or when the operator gives
    // up after a failure (HasError then stays true). The caller calls again while Value is false.
    TReturnBoolean ImprimirTEF(const QString &NumeroControle);
    void ReimprimirTEF();
    void CancelarTEF();

    // The receipt's lines into the printer's buffer (what Imprimir sends).
    void MontarRecibo(AMiniImpressora &impressora) const;
    // The note's amount and due date: the instalment lines paid in cash (code 1) or "others" (99).
    Currency ValorPromissoria(QDate *vencimento = nullptr) const;
    void MontarPromissoria(AMiniImpressora &impressora) const;

private:
    bool imprimirComprovante(const QString &NumeroControle);
    bool perguntarReimprimir(bool naoHabilitado) const;

    TVenda &fVenda;
    ATEF *fTef;
};
