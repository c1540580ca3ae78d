// What the manifest list does with a stored manifest, without a screen: emits it (number drawn
// under the series' lock, date, key and number committed before it leaves, an unanswered send
// asked for by its key first), cancels it within the deadline, closes it in one of its unloading
// cities, and says which manifests may be deleted. Every outcome is written to `manifesto` and
// committed through a unit of work; the questions to the user belong to the screens.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;

namespace EmissaoManifesto {

// "Montando", "Emitido", "Encerrado", "Cancelado" for M, A, E, C; the letter itself otherwise.
QString NomeSituacao(const QString &situacao);
// "Todos", then "[M] Montando", "[A] Emitido", "[E] Encerrado" and "[C] Cancelado".
QStringList Situacoes();

// The list's filter: the emission period and, when given, one situation letter; the condition
// over `manifesto` under `alias` ("" for none) with its values bound as :fInicio, :fFim, :fSituacao.
struct TCondicao
{
    QString Texto;
    QVariantMap Parametros;
};
TCondicao Condicao(const QDate &inicio, const QDate &fim, const QString &situacao, const QString &alias = {});
// The search dialog's statement over the filter's manifests, the typed text ("%%") matched against
// the columns the user reads, ordered by key.
QStringList SqlBusca(const TCondicao &c);

// What an action ended with: Ok, or the message to show (Erro: with the error icon).
struct TResultado
{
    bool Ok = false;
    bool Erro = false;
    QString Mensagem;
};

// The series' last number plus 1, read under a lock of the `aidfs` row held until the caller's
// transaction ends. Raises the database's message.
int ProximoNumero(TConexao &conexao, int idAidf);
// Draws that number and moves the series on to it, in the caller's transaction (the row stays
// locked until it ends, so the number and the manifest that takes it are stored together).
int ReservarNumero(TConexao &conexao, int idAidf);

// Emits the manifest: refuses C, E and A, a send of its key still waiting in the outside
// transmitter's folder, and a missing emitter (nothing changed then). `agora` is the emission's
// date and time when the last attempt did not end without an answer.
TResultado Emitir(TConexao &conexao, qint64 idManifesto, const QDateTime &agora);

// The whole hours since the emission; a future emission counts as 0.
qint64 HorasDesdeEmissao(const QDateTime &emissao, const QDateTime &agora);
// Empty when the manifest may still be cancelled now, else the message that refuses it (the
// situation's or the deadline's, InfoGeral/PrasoCancelamentoMDFE hours).
QString RecusaCancelamento(TConexao &conexao, qint64 idManifesto, const QDateTime &agora);
// Empty when the manifest may be closed, else the situation's message.
QString RecusaEncerramento(TConexao &conexao, qint64 idManifesto);
// The reason's length check of the cancel dialog; empty when it passes.
QString RecusaMotivo(const QString &motivo);
// Cancels the loaded key with the reason; the row keeps the reason's first 50 characters (its
// column's size), the archived event the whole of it. Like the close, it acts only while no other
// workstation emits, cancels or closes the manifest, and only on a manifest that its state read
// again under the row's lock still leaves open to it (neither C nor E).
TResultado Cancelar(TConexao &conexao, qint64 idManifesto, const QString &motivo);

struct TCidadeEncerramento
{
    QString CodCidade, UF, Cidade;
};
// The manifest's unloading cities ("D"), by state and name.
QList<TCidadeEncerramento> CidadesEncerramento(TConexao &conexao, qint64 idManifesto);
// Closes the manifest in `codCidade`, which must be one of its unloading cities.
TResultado Encerrar(TConexao &conexao, qint64 idManifesto, const QString &codCidade);

// Only a manifest being built ("M") is deleted.
bool PodeApagar(const QString &situacao);

} // namespace EmissaoManifesto
