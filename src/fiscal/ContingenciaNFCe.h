// The NFC-e issued in the off-line contingency (tpEmis 9) with the system's own emitter: the
// note of a stored movement built again in contingency, signed with its off-line QR code and its
// exact bytes kept as its send's mark before anything else; and, once the authority answers
// again, the transmission of the contingency notes still pending through the send flow (asked by
// key before any send, authorised only with the protocol of that very key), within the legal
// period.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TConexao;
class TEmissorNFe;

namespace ContingenciaNFCe {

// The reason written in xJust when the operator gives none: the authority out of reach.
QString MotivoPadrao();
// Whether a reason fits xJust (15 to 256 characters once trimmed).
bool MotivoValido(const QString &motivo);

// The end of the period to transmit a note issued in contingency at `emissao`: the end of the
// first working day after its emission (Ajuste SINIEF 19/16; Saturdays and Sundays are not
// working days, holidays are not known here).
QDateTime Prazo(const QDateTime &emissao);
// The warning of a note whose period ends within the day or has ended; empty otherwise.
QString AvisoPrazo(const QString &chave, const QDateTime &emissao, const QDateTime &agora);

struct TEmitida
{
    bool Ok = false;
    QString Chave;
    QString Mensagem;
};
// Builds the movement's note again with tpEmis 9 (the same number: only for a note whose normal
// send never left), dhCont and xJust, checks it and signs it with its QR code; the emission type,
// the new key and the signed bytes as the send's mark are written in one unit that `commit`
// commits, so a failure on the way leaves the movement as it was and nothing half-marked. Nothing
// is sent; the caller puts the movement in effect. The loaded note stays in the emitter for the
// print.
TEmitida Emitir(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao, const QDateTime &dhCont,
                const QString &motivo, const std::function<void()> &commit);

// A movement whose NFC-e, issued in contingency, still waits for its authorisation: in effect,
// or not yet when its stock write failed after the note was issued (put in effect once authorised).
struct TPendente
{
    qint64 IdMovimentacao = 0;
    QString Chave;
    QDateTime Emissao;
};
QList<TPendente> Pendentes(TConexao &conexao);
// Whether the movement is one of them.
bool Pendente(TConexao &conexao, qint64 idMovimentacao);

struct TTransmissao
{
    int Autorizadas = 0;
    int Pendentes = 0; // still waiting (not answered, refused or taken by another workstation)
    QStringList Mensagens;
    QStringList Avisos; // the period's warnings of the notes still waiting
};
// Sends the pending contingency notes (all, or the one of `idMovimentacao` when not 0) with the
// bytes kept: an authorised one has its mark ended in a unit of work committed by `commit`. A
// note another workstation is sending now is left to it. Never shows anything.
TTransmissao Transmitir(TEmissorNFe &emissor, TConexao &conexao, const std::function<void()> &commit,
                        qint64 idMovimentacao = 0, const QDateTime &agora = QDateTime());

} // namespace ContingenciaNFCe
