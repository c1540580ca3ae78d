// The cancellation and the correction letter of an emitted NF-e or NFC-e, without a screen: the
// checks of the reason or text, the emitter chosen by the key's model, the archived note loaded,
// the event sent, and only an answer of the authority for that very key archived and marked on
// the movement. A cancelled note is committed "C" at once, in a unit of work of its own; its
// accounts are cancelled in a second one, which may fail and be run again from the list. The
// note's row stays locked from the read of its state and letter number to the commit, so two
// workstations never send an event of one note at once nor give two letters one number; an
// answer lost on the way is found by the emitter on the retry, which then sends nothing again.
#pragma once

#include <QString>
#include <functional>

class TConexao;

namespace EventosNota {

// What the column of the cancellation's reason keeps; the event carries the whole reason.
inline constexpr int TamanhoMotivoGravado = 50;
// The authority numbers a note's correction letters from 1 to 20.
inline constexpr int MaximoCCe = 20;

// At least 15 characters.
bool MotivoValido(const QString &motivo);
// From 15 to 1000 characters, line breaks counted.
bool TextoCCeValido(const QString &texto);

struct TAmbiente
{
    // The caption of every message box.
    QString Titulo;
    // Cancels the accounts of the movement (open ones cancelled, paid ones listed); empty: the
    // accounts' own rule on the data module's connection. Raises on failure.
    std::function<void(qint64 idMovimentacao)> CancelarContas;
};

enum class TFim {
    Parada,         // a check, a question or a failure stopped it; nothing was changed
    Feita,          // the event was accepted, archived and the movement marked and committed
    ContasPendentes // cancelled and committed "C", but the accounts step failed (retry it)
};

struct TResultado
{
    TFim Fim = TFim::Parada;
    QString Mensagem;  // the last message shown, empty when none
    int Sequencia = 0; // the correction letter's sequence
};

// What the dialogs show of the movement: its key and its last correction letter.
struct TDadosNota
{
    QString Chave, TextoCCe, StMov;
    int NumCCe = 0;
};
TDadosNota Ler(TConexao &conexao, qint64 idMovimentacao);

// The cancel dialog's "Cancelar" on the movement: checks, question, event, mark, accounts.
TResultado Cancelar(TConexao &conexao, qint64 idMovimentacao, const QString &motivo, const TAmbiente &ambiente);
// The accounts step alone, for a note already cancelled: Feita or ContasPendentes.
TResultado CancelarContas(TConexao &conexao, qint64 idMovimentacao, const TAmbiente &ambiente);
// Whether a cancelled movement still has accounts that are neither cancelled nor paid.
bool TemContasAbertas(TConexao &conexao, qint64 idMovimentacao);

// The correction-letter dialog's "Gerar CCe": the next sequence after numCCe with the text.
TResultado CartaCorrecao(TConexao &conexao, qint64 idMovimentacao, const QString &texto, const TAmbiente &ambiente);

} // namespace EventosNota
