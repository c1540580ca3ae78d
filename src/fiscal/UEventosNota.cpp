/*
 * Sends the cancellation or the correction letter of a stored note and records it in the database
 * only after the authority's acceptance is found for that key. Both operations check the text,
 * refuse to run inside another open unit, lock the note's row, load the archived note into an
 * emitter, send, look for the accepted event, archive it, update the row and commit. The order
 * matters because a sent event cannot be rolled back with the database. Cancelling the note's
 * accounts follows in a unit of its own, so its failure leaves the note marked as cancelled and
 * can be retried alone.
 */
#include "fiscal/UEventosNota.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "finance/UFinanceiro.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uValidarChave.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantMap>

namespace EventosNota {

namespace {

// What the locking read found. Test Ocupada first, then Existe: the other fields are filled only
// when the row was read, and a busy row leaves Existe false as well.
struct UEventosNota_Linha
{
    bool Existe = false;
    bool Ocupada = false; // another workstation held the row longer than the server waits
    QString Chave, StMov;
    int NumCCe = 0;
};

// Locked until the unit ends: two workstations never send an event of one note at once.
UEventosNota_Linha UEventosNota_Travar(TConexao &conexao, qint64 id)
{
    UEventosNota_Linha l;
    QSqlQuery q(conexao.Db());
    // FOR UPDATE holds the row only while a transaction is open, so the caller creates its
    // TUnidadeTrabalho before calling. A null numCCe reads as 0, which makes the first letter
    // number 1.
    if (!q.prepare(QStringLiteral("SELECT chaveNFe, stMov, COALESCE(numCCe, 0) FROM movimentacao "
                                  "WHERE idMovimentacao = :id FOR UPDATE"))) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec()) {
        // 1205: the row stayed locked by another workstation's event for the whole wait.
        if (q.lastError().nativeErrorCode() == QLatin1String("1205")) {
            l.Ocupada = true;
            return l;
        }
        // Any other database error is thrown; Cancelar and CartaCorrecao do not catch it, so it
        // reaches their caller before anything was sent.
        throw Exception(SQLErrorText(q.lastError()));
    }
    if (q.next()) {
        l.Existe = true;
        l.Chave = q.value(0).toString().trimmed();
        l.StMov = q.value(1).toString();
        l.NumCCe = q.value(2).toInt();
    }
    return l;
}

// Shows the message and returns it in an otherwise default result. A caller that wants another
// outcome must set Fim afterwards, because the result made here replaces the one it held.
TResultado UEventosNota_Parar(const QString &mensagem, const QString &titulo, int flags)
{
    TResultado r;
    if (!mensagem.isEmpty()) {
        ShowMessageBox(mensagem, titulo, flags);
        r.Mensagem = mensagem;
    }
    return r;
}

// The event reaches the server only when its mark can be committed at once: with another
// screen's work open, the mark would wait for that screen and could be undone with it.
const QString UEventosNota_EmOutraEstacao =
    QStringLiteral("Outra estação está enviando um evento desta NFe/NFCe. Aguarde a conclusão e tente novamente.");

const QString UEventosNota_GravacaoAberta =
    QStringLiteral("O evento não foi enviado: há uma gravação em aberto em outra tela. Conclua-a e tente novamente.");

// The emitter of the key's model with the archived note of the key loaded; null when a failure
// (shown) stopped it.
TEmissorNFe *UEventosNota_Emissor(TConexao &conexao, const QString &chave, const QString &modelo, const QString &titulo,
                                  TResultado &falha)
{
    TEmissorNFe *e = nullptr;
    try {
        // Model "65" asks for the NFC-e emitter; any other model goes to the NF-e one.
        e = TEmissorNFeFactory::GetEmissorNFe(modelo == QLatin1String("65") ? toNFCe : toNFe, conexao, toEmissao);
    } catch (const Exception &ex) {
        falha = UEventosNota_Parar(ex.message(), titulo, MsgFlags::Error);
        return nullptr;
    }
    // No emitter and no exception: `falha` keeps its default, so the callers end without a message
    // from here.
    if (!e) {
        return nullptr;
    }
    const TReturnBoolean c = e->CarregarPelaChave(txNFe, chave, QString());
    if (c.HasError) {
        falha = UEventosNota_Parar(c.Mensage, titulo, MsgFlags::Error);
        return nullptr;
    }
    // Only the answer to this send may be taken for the event of this key.
    e->GetACBrNFe()->Eventos.clear();
    return e;
}

// Whether the emitter holds the authority's accepted event of that type and sequence for that
// very key (135 registered, 136 registered without a link, 155 cancelled late).
bool UEventosNota_AceitoParaChave(TEmissorNFe &e, const QString &chave, TTipoEventoNFe tipo, int sequencia)
{
    for (const TEventoNFe &ev : e.GetACBrNFe()->Eventos) {
        if (ev.chNFe.trimmed() != chave || ev.tpEvento != tipo || ev.nSeqEvento != sequencia) {
            continue;
        }
        // An event that carries no answer proves nothing about acceptance, so the search goes on.
        if (!ev.Retorno) {
            continue;
        }
        const QString cStat = ev.Retorno->cStat.trimmed();
        const QString chNFe = ev.Retorno->chNFe.trimmed();
        // The answer may leave its key empty, as the event itself was already matched by key; a
        // key that is present has to be the same one.
        if ((chNFe.isEmpty() || chNFe == chave) &&
            (cStat == QLatin1String("135") || cStat == QLatin1String("136") || cStat == QLatin1String("155"))) {
            return true;
        }
    }
    return false;
}

// The text the authority holds for the accepted event when it is not the one typed: a retry after
// a lost answer takes the event registered by the first attempt, with that attempt's text.
QString UEventosNota_TextoRegistrado(TEmissorNFe &e, const QString &chave, TTipoEventoNFe tipo, int sequencia,
                                     const QString &digitado)
{
    // Without an event left from an earlier send, the registered text is the one just typed, and
    // an empty string says so.
    if (!e.EventoDeEnvioAnterior()) {
        return {};
    }
    for (const TEventoNFe &ev : e.GetACBrNFe()->Eventos) {
        if (ev.chNFe.trimmed() != chave || ev.tpEvento != tipo || ev.nSeqEvento != sequencia || !ev.Retorno) {
            continue;
        }
        const QString registrado = tipo == TTipoEventoNFe::CCe ? ev.xCorrecao : ev.xJust;
        // Both sides go through the same TextoGravadoXML conversion, so a difference that exists
        // only before the text is written to XML does not count as another text.
        if (!registrado.isEmpty() && TextoGravadoXML(registrado, true) != TextoGravadoXML(digitado, true)) {
            return registrado;
        }
    }
    return {};
}

// For a send that reported no error but left no accepted event for the key. The outcome is
// unknown, hence the advice to consult the note first; the row is not marked.
QString UEventosNota_SemResposta(const QString &chave)
{
    return QStringLiteral("O retorno do evento não corresponde à NF-e ") + chave +
           QStringLiteral(". Consulte a situação da nota antes de tentar novamente.");
}

} // namespace

// Reads without a lock, so the values may be old by the time an event is sent; the event functions
// read the row again under the lock. An unknown id gives a default TDadosNota.
TDadosNota Ler(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = ExecBoundQuery(conexao,
                                 QStringLiteral("SELECT chaveNFe, textoCCe, stMov, COALESCE(numCCe, 0) FROM "
                                                "movimentacao WHERE idMovimentacao = :id"),
                                 {{QStringLiteral("id"), idMovimentacao}});
    TDadosNota d;
    if (q.next()) {
        d.Chave = q.value(0).toString().trimmed();
        d.TextoCCe = q.value(1).toString();
        d.StMov = q.value(2).toString();
        d.NumCCe = q.value(3).toInt();
    }
    return d;
}

// Counts the characters as given, blanks included: 14 are refused, 15 pass.
bool MotivoValido(const QString &motivo)
{
    return motivo.size() >= 15;
}

// Both limits are included: 15 and 1000 characters pass, 1001 do not.
bool TextoCCeValido(const QString &texto)
{
    return texto.size() >= 15 && texto.size() <= 1000;
}

// Also serves as the retry after a ContasPendentes result, since it neither sends anything nor
// touches the note's row.
TResultado CancelarContas(TConexao &conexao, qint64 idMovimentacao, const TAmbiente &ambiente)
{
    TResultado r;
    TUnidadeTrabalho u(conexao);
    try {
        // A function supplied in `ambiente` takes the place of the default cancellation by origin;
        // either way it runs inside this unit and reports failure by throwing Exception.
        if (ambiente.CancelarContas) {
            ambiente.CancelarContas(idMovimentacao);
        } else {
            CancelarContasPorOrigem(toMovimentacao, true, idMovimentacao);
        }
        u.Confirmar();
    } catch (const Exception &e) {
        // Undone before the message box opens, so the transaction does not stay open while the
        // user reads.
        u.Desfazer();
        r = UEventosNota_Parar(e.message() + QStringLiteral("\rA nota está cancelada; cancele as contas novamente pela "
                                                            "lista de notas."),
                               ambiente.Titulo, MsgFlags::Error);
        // Set after UEventosNota_Parar, whose result has just replaced `r`. It tells the caller
        // that the note is cancelled and only the accounts are left.
        r.Fim = TFim::ContasPendentes;
        return r;
    }
    r.Fim = TFim::Feita;
    return r;
}

// Open means neither cancelled nor paid. An account with a null status is not counted, because NOT
// IN gives no true result for null in SQL.
bool TemContasAbertas(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = ExecBoundQuery(conexao,
                                 QStringLiteral("SELECT COUNT(*) FROM contas WHERE tpOrigem = :o AND idOrigem = "
                                                ":id AND status NOT IN (:c, :p)"),
                                 {{QStringLiteral("o"), TipoOrigemToStr(toMovimentacao)},
                                  {QStringLiteral("c"), StatusContaToStr(scCancelado)},
                                  {QStringLiteral("p"), StatusContaToStr(scPago)},
                                  {QStringLiteral("id"), idMovimentacao}});
    return q.next() && q.value(0).toInt() > 0;
}

// A result with no message can mean that the user said no, the row is gone or the key is invalid.
// Once the cancellation is committed, the result is that of CancelarContas: Feita or
// ContasPendentes.
TResultado Cancelar(TConexao &conexao, qint64 idMovimentacao, const QString &motivo, const TAmbiente &ambiente)
{
    const QString &titulo = ambiente.Titulo;
    if (!MotivoValido(motivo)) {
        return UEventosNota_Parar(QStringLiteral("O motivo deve ter no mínimo 15 caracteres"), titulo,
                                  MsgFlags::Information);
    }
    // Asked before the row is locked, so other workstations are not kept waiting while the user
    // decides.
    if (ShowMessageBox(QStringLiteral("Deseja realmente cancelar essa NFe/NFCe?"), titulo, MsgFlags::Question) !=
        MsgResult::Yes) {
        return {};
    }
    if (TUnidadeTrabalho::Abertas(conexao) > 0) {
        return UEventosNota_Parar(UEventosNota_GravacaoAberta, titulo, MsgFlags::Information);
    }
    {
        // The inner block ends this unit before CancelarContas opens its own, keeping the note's
        // mark apart from the work on the accounts.
        TUnidadeTrabalho u(conexao);
        const UEventosNota_Linha l = UEventosNota_Travar(conexao, idMovimentacao);
        if (l.Ocupada) {
            return UEventosNota_Parar(UEventosNota_EmOutraEstacao, titulo, MsgFlags::Information);
        }
        if (!l.Existe) {
            return {};
        }
        // Read under the lock, so it also catches a cancellation made by another workstation while
        // the question was on screen.
        if (l.StMov == QLatin1String("C")) {
            return UEventosNota_Parar(QStringLiteral("A NFe/NFCe já foi cancelada."), titulo, MsgFlags::Information);
        }
        // The check also supplies the model, which picks the emitter below.
        TValidaChaveNFe validador(l.Chave);
        if (validador.GetResultado().HasError || !validador.GetResultado().Value) {
            return {};
        }
        TResultado falha;
        TEmissorNFe *e = UEventosNota_Emissor(conexao, l.Chave, validador.Modelo(), titulo, falha);
        if (!e) {
            return falha;
        }
        const TReturnInteger env = e->CancelarNFe(motivo);
        if (env.HasError) {
            return UEventosNota_Parar(QString::number(env.Value) + QStringLiteral(" - ") + env.Mensage, titulo,
                                      MsgFlags::Error);
        }
        // An error-free return is not enough: without an accepted event for this key the row must
        // stay unmarked. A cancellation is looked for under sequence 1.
        if (!UEventosNota_AceitoParaChave(*e, l.Chave, TTipoEventoNFe::Cancelamento, 1)) {
            return UEventosNota_Parar(UEventosNota_SemResposta(l.Chave), titulo, MsgFlags::Error);
        }
        // After a retry the authority may hold the reason of the first attempt; that one is
        // stored, so the database agrees with the registered event. The stored reason is cut to
        // TamanhoMotivoGravado.
        const QString registrado = UEventosNota_TextoRegistrado(*e, l.Chave, TTipoEventoNFe::Cancelamento, 1, motivo);
        // The result is only kept for now: a failure to archive must not prevent the mark, as the
        // authority has already accepted the event.
        const bool arquivado = e->GravarEvento(TTipoEventoNFe::Cancelamento, QString());
        // The authority has cancelled the note: it is marked and committed before anything else.
        ExecBoundQuery(conexao,
                       QStringLiteral("UPDATE movimentacao SET stMov = 'C', motivoCancelamento = :m "
                                      "WHERE idMovimentacao = :id"),
                       {{QStringLiteral("m"), (registrado.isEmpty() ? motivo : registrado).left(TamanhoMotivoGravado)},
                        {QStringLiteral("id"), idMovimentacao}});
        // Committed before the warning below, so neither the mark nor the row lock waits for the
        // user to close the box.
        u.Confirmar();
        if (!arquivado) {
            ShowMessageBox(QStringLiteral("A NFe/NFCe foi cancelada, mas o evento não pôde ser arquivado."), titulo,
                           MsgFlags::Warning);
        }
    }
    return CancelarContas(conexao, idMovimentacao, ambiente);
}

// Works like Cancelar but asks for no confirmation and leaves the accounts alone. The unit stays
// in scope to the end, so the commit has to come before the closing messages.
TResultado CartaCorrecao(TConexao &conexao, qint64 idMovimentacao, const QString &texto, const TAmbiente &ambiente)
{
    const QString &titulo = ambiente.Titulo;
    if (!TextoCCeValido(texto)) {
        return UEventosNota_Parar(QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres."),
                                  titulo, MsgFlags::Information);
    }
    if (TUnidadeTrabalho::Abertas(conexao) > 0) {
        return UEventosNota_Parar(UEventosNota_GravacaoAberta, titulo, MsgFlags::Information);
    }
    TUnidadeTrabalho u(conexao);
    const UEventosNota_Linha l = UEventosNota_Travar(conexao, idMovimentacao);
    if (l.Ocupada) {
        return UEventosNota_Parar(UEventosNota_EmOutraEstacao, titulo, MsgFlags::Information);
    }
    if (!l.Existe) {
        return {};
    }
    if (l.StMov == QLatin1String("C")) {
        // Cancelled meanwhile, perhaps by another workstation: a letter would only be refused.
        return UEventosNota_Parar(QStringLiteral("A NFe/NFCe já foi cancelada."), titulo, MsgFlags::Information);
    }
    TValidaChaveNFe validador(l.Chave);
    if (validador.GetResultado().HasError || !validador.GetResultado().Value) {
        return {};
    }
    // numCCe holds the last registered letter, so 2 gives 3. It grows only after acceptance: when
    // an answer is lost, the next try uses the same number and can meet the event registered by
    // the first one.
    const int sequencia = l.NumCCe + 1;
    // Tested before an emitter is made, so nothing is sent past the limit; with numCCe equal to
    // MaximoCCe the next number is already one too many.
    if (sequencia > MaximoCCe) {
        return UEventosNota_Parar(
            QStringLiteral("Esta NF-e já tem %1 cartas de correção, o máximo que a SEFAZ aceita.").arg(MaximoCCe),
            titulo, MsgFlags::Information);
    }
    TResultado falha;
    TEmissorNFe *e = UEventosNota_Emissor(conexao, l.Chave, validador.Modelo(), titulo, falha);
    if (!e) {
        return falha;
    }
    const TReturnInteger env = e->CartaCorrecaoEletronica(sequencia, texto);
    if (env.HasError) {
        return UEventosNota_Parar(QString::number(env.Value) + QStringLiteral(" - ") + env.Mensage, titulo,
                                  MsgFlags::Error);
    }
    // The sequence has to match too, or an earlier letter of the same note could pass for this
    // one.
    if (!UEventosNota_AceitoParaChave(*e, l.Chave, TTipoEventoNFe::CCe, sequencia)) {
        return UEventosNota_Parar(UEventosNota_SemResposta(l.Chave), titulo, MsgFlags::Error);
    }
    const QString registrado = UEventosNota_TextoRegistrado(*e, l.Chave, TTipoEventoNFe::CCe, sequencia, texto);
    const bool arquivado = e->GravarEvento(TTipoEventoNFe::CCe, QString());
    // The number is written as a value, not as an increment in SQL; the row has been locked since
    // it was read, so no other workstation's letter can come between. textoCCe is replaced and
    // keeps only the latest text.
    ExecBoundQuery(conexao,
                   QStringLiteral("UPDATE movimentacao SET numCCe = :n, textoCCe = :t WHERE idMovimentacao = :id"),
                   {{QStringLiteral("n"), sequencia},
                    {QStringLiteral("t"), registrado.isEmpty() ? texto : registrado},
                    {QStringLiteral("id"), idMovimentacao}});
    u.Confirmar();
    if (!arquivado) {
        ShowMessageBox(QStringLiteral("A carta de correção foi registrada, mas o evento não pôde ser arquivado."),
                       titulo, MsgFlags::Warning);
    }
    TResultado r;
    // The authority kept the earlier text, so the one just typed is not registered. If this was
    // letter 3, numCCe is now 3 and generating the correction again sends it as letter 4.
    if (!registrado.isEmpty()) {
        r = UEventosNota_Parar(QStringLiteral("A carta de correção %1 enviada antes já estava registrada na SEFAZ "
                                              "com o texto anterior, que foi gravado. Gere a nova correção novamente.")
                                   .arg(sequencia),
                               titulo, MsgFlags::Information);
    }
    // Feita is set even when the earlier text was found, because a letter with this number is
    // registered; Mensagem then tells the two cases apart. It has to follow the assignment above,
    // which replaces the whole result.
    r.Fim = TFim::Feita;
    r.Sequencia = sequencia;
    return r;
}

} // namespace EventosNota
