// The rules of the note list that need no screen: its type, situation and nature lists, its
// filter and search as SQL lines with bound values, which rows may be deleted or converted, the
// release of the coupons a grouping note references, the cancellation time limits and the next
// number of a numbering. Nothing here commits: the screen's unit of work does.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;

namespace RegrasListaMovimentacao {

// --- The lists of the filter ---------------------------------------------------------------------

// One entry of the type list: its text and the tpNota codes it lists; "Todos" lists every kind
// but "CMP" (Excluir).
struct TTipoNota
{
    QString Texto;
    QStringList Codigos;
    bool Excluir = false;
};
// The type list of a direction ("E" or "S"): positions 0 to 12, and 13 "Produção" on exits only.
QList<TTipoNota> Tipos(const QString &modo);
QStringList TextosTipos(const QString &modo);
// The position of "NFVC", whose Adicionar opens the model-2 paper note.
constexpr int PosicaoNFVC = 8;

// "Todos", then "[M] Montando", "[E] Emitida" and "[C] Cancelada".
QStringList Situacoes();
// The natures of operation of a direction, ordered by their description.
QString SqlNaturezas(const QString &modo);

// --- Filter and search ---------------------------------------------------------------------------

struct TFiltro
{
    QString Modo; // "E" or "S"
    QDate Inicio;
    QDate Fim;
    int Tipo = 0;     // position in the type list
    QString Situacao; // empty: every situation
    QString IdNatOp;  // empty: every nature
};
// The condition lines over the movement table under `alias` and the values they bind (named :f...).
struct TCondicao
{
    QStringList Linhas;
    QVariantMap Parametros;
};
// A direction other than "E" or "S", or a type position outside the list, raises.
TCondicao Condicao(const TFiltro &f, const QString &alias);
// The search dialog's statement: the movements of the filter with the columns the user reads,
// the typed text ("%%") matched against every one of them, ordered by key.
QStringList SqlBusca(const TCondicao &c);

// --- Deleting, converting, cancelling ------------------------------------------------------------

// An ECF coupon ("CF") is never deleted, nor a row with an access key once it left "M".
bool PodeApagar(const QString &tpNota, const QString &chaveNFe, const QString &stMov);
// The same rule on the stored row, read under a lock held until the caller's transaction ends
// (another workstation may have emitted the note since the list read it). False when the row
// is gone. Raises the database's message.
bool PodeApagarNoBanco(TConexao &conexao, qint64 idMovimentacao);
// Whether the stored movement is still a non-fiscal sale that may become an NF-e: "VB", in "M" or
// "E", without an access key. Reads the row under a lock held until the caller's transaction ends,
// so that what is checked is what the edit overwrites. Raises the database's message.
bool ConvertivelEmNFe(TConexao &conexao, qint64 idMovimentacao);
// Makes the coupons whose access keys the movement references available for grouping again
// (englobamento "N"), whatever their number, in one statement, and the ECF coupons it references
// by COO and printer number. Run before the movement is deleted (its references go with it). The rows
// changed; raises the database's message.
int LiberarCuponsEnglobados(TConexao &conexao, qint64 idMovimentacao);

// The whole hours from the emission to now (negative for an emission still to come).
qint64 HorasDesdeEmissao(const QDateTime &emissao, const QDateTime &agora);
enum class TPrazoCancelamento {
    Livre,    // within 24 hours: no question
    Pergunta, // past 24 hours and within the limit: the fine question first
    Vencido   // past the limit
};
TPrazoCancelamento PrazoCancelamento(qint64 horas, int limiteHoras);
QString MensagemPrazoVencido(int limiteHoras);
QString PerguntaMulta();

// The next number of a numbering: its last number plus 1 (1 when none was given). Reads the
// numbering's row under a lock held until the caller's transaction ends, so that two workstations
// never take the same number. Raises the database's message.
// Refuses (raises) a series another server owns: see SerieDeOutroServidor.
int ProximoNumeroNF(TConexao &conexao, int idAidf);

// A company on several servers (MYSQL/QTDESERV above 1) shares the journalled numbering rows, so
// two servers numbering on one series would give one number twice and the replay of their
// journals would collapse the last number: each server numbers only on its own series, those
// whose number, divided by the count of servers, leaves the remainder of this server's number
// (MYSQL/IDSERV), the rule of the key function getId. Empty when this server may number on
// `serie`; else the message that refuses it. With one server every series is its own.
QString SerieDeOutroServidor(TConexao &conexao, const QString &serie);

// The servers' figures that SerieDeOutroServidor reads: this server's number and their count.
struct TServidores
{
    int Id = 1;
    int Qtde = 1;
};
TServidores Servidores(TConexao &conexao);

} // namespace RegrasListaMovimentacao
