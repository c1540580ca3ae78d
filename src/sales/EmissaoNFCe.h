// The counter sale's steps on the NF-e emitter for its NFC-e: the emitter of the factory, the
// sending of a stored movement's note (built, committed with its number and key, loaded, checked
// and sent; a send without a definite answer asked by key at once), the archive, mail and print
// after authorisation, and the cancellation by key.
#pragma once

#include "core/uReturnCustom.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

class TConexao;
class TEmissorNFe;

namespace EmissaoNFCe {

// The emitter of NFC-e emission; raises with the factory's message when it cannot be made.
TEmissorNFe *Obter(TConexao &conexao);

enum class TEnvio {
    Autorizada, // authorised (by the send or by the query that followed it)
    NaoGerada,  // the builder wrote no note
    Rejeitada,  // refused for good, or not loaded or not valid: nothing left the shop as sent
    Pendente,   // not known to be refused: the note stays pending and is never offered for cancelling
    Denegada,   // the authority denied its use: the number is spent, the note is kept as denied
    NaoEnviada  // the authority could not be reached and nothing left: the note may go again without a query
};
struct TResultado
{
    TEnvio Envio = TEnvio::Pendente;
    QString Mensagem;
    // Whether the note was sent (or may have reached the authority): its number is then never
    // given back.
    bool Enviada = false;
    // The key of the note built (stored in the movement before it left); empty when none.
    QString Chave;
};
// Whether the authority's status code of a note is a denial of use: 110, 205, 301, 302, 303
// and 307, the denial codes of the NF-e manual.
bool Denegacao(const QString &cStat);
// Keeps a denied note's movement as denied: cancelled with its number, key and kind, the
// reason saying so; the caller commits. A later cancellation of the sale leaves it as it is.
void GravarDenegada(TConexao &conexao, qint64 idMovimentacao, const QString &mensagem);
// `commit` commits the shared connection; it runs once the note is built and before it leaves.
TResultado Enviar(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao, const std::function<void()> &commit);
// Puts the authorised note's movement in effect: `efetivar` (the movement writer's Finalizar)
// and the end of the send's mark in one unit of work, then `commit`; the pending file goes only
// once that is done. A workstation that dies before the commit leaves the mark, so the next
// attempt asks the authority by key before anything leaves. Raises what `efetivar` raises.
void Efetivar(TEmissorNFe &emissor, TConexao &conexao, const QString &chave, const std::function<void()> &efetivar,
              const std::function<void()> &commit);
// Whether the emitter of the settings is the system's own, the one that issues the NFC-e in the
// off-line contingency itself; false when the setting cannot be read.
bool ContingenciaPropria(TConexao &conexao);
// Whether the settings put the NFC-e in the off-line contingency (emission type 9).
bool EmContingencia(TConexao &conexao);
struct TContingencia
{
    bool Ok = false;
    QString Chave;
    QString Mensagem;
};
// The movement's note issued in the off-line contingency (its normal send never left, so the
// number stays): built again with tpEmis 9, its new key committed, signed with the off-line QR
// code and its bytes kept before the movement is put in effect by `efetivar` in a unit of work
// committed by `commit`; the send's mark stays until the later transmission's authorisation.
// Raises what `efetivar` raises.
TContingencia EmitirContingencia(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao,
                                 const std::function<void()> &efetivar, const std::function<void()> &commit,
                                 const QDateTime &agora = QDateTime());
// After authorisation: the authorised XML archived (default place) and the note mailed to a
// non-empty address (its result ignored).
void Arquivar(TEmissorNFe &emissor, const QString &email);
void Imprimir(TEmissorNFe &emissor);
// The cancellation of the note of `chave`: HasError with the authority's code in Value and its
// reason. A cancellation already archived for the key (accepted before, its database steps not
// completed) is not sent again.
TReturnInteger Cancelar(TEmissorNFe &emissor, const QString &chave, const QString &motivo);
void ImprimirCancelado(TEmissorNFe &emissor);

} // namespace EmissaoNFCe
