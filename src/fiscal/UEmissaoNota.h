// What "Gerar NFe" of the note list does with a stored movement, without a screen: the checks of
// the note and its dates, the number drawn under the numbering's lock, the build, the key, the
// rule check, the transmission through the emitter the settings choose, the recovery of a note
// the authority already holds, the archive, the emitted mark and the mail. Number and key are
// committed before the note leaves; a send left without an answer is asked for by its key before
// anything leaves again. The questions and messages go through core's message box.
#pragma once

#include "core/uReturnCustom.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class TConexao;
class TEmissorNFe;

namespace EmissaoNota {

// The seams of an emission.
struct TAmbiente
{
    // The caption of every message box.
    QString Titulo;
    // "Today" and "now"; empty: the workstation's clock.
    std::function<QDateTime()> Agora;
    // Mails the loaded note to the address; empty: the emitter's own mail.
    std::function<TReturnBoolean(TEmissorNFe &emissor, const QString &email)> EnviarEmail;
};

enum class TFim {
    Ignorada,  // not a note that is emitted (type), or gone
    Parada,    // a check, a question or a failure stopped it; its message was shown
    Autorizada // authorised (or found authorised) and marked emitted
};

struct TResultado
{
    TFim Fim = TFim::Ignorada;
    QString Mensagem; // the last message shown, empty when none
    int Numero = 0;   // the note's number after the emission
    QString Chave;    // the note's key after the emission
};

// Steps 5 to 12 on their own: the emission and movement dates against `agora`, by date, with
// the two questions for old dates. True when the emission may go on; a refusal or a No has
// been shown (its text in `mensagem`).
bool ChecarDatas(const QString &modoMov, const QDate &dtEmissao, const QDate &dtMovimentacao, const QDateTime &agora,
                 const QString &titulo, QString *mensagem = nullptr);

// The first day that the dates may have: the 1st of January of the year of twelve months ago.
QDate PrimeiroDiaPermitido(const QDate &hoje);

TResultado Emitir(TConexao &conexao, qint64 idMovimentacao, const TAmbiente &ambiente);

} // namespace EmissaoNota
