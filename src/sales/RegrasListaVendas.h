// The rules of saving and listing sale orders that need no screen: the promissory note of a
// finalised sale (its issuer, its latest due date and its value), the list's filter as SQL
// lines with bound values, its totals by situation, and the cancelling of a sale's live
// movements and service documents with their receivables.
#pragma once

#include "core/Currency.h"
#include "finance/UNotaPromissoria.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class TConexao;

namespace RegrasListaVendas {

// --- The promissory note -----------------------------------------------------------------------

// The latest due date of the receivables of the sale's movements; none when there is none.
std::optional<QDate> UltimoVencimento(TConexao &conexao, qint64 idVenda);
// The note's value: the total less the down payment when the sale has instalments, else the total.
Currency ValorNota(Currency total, Currency entrada, Currency parcela);
// The customer of the stored sale as the note's issuer ("<id> - <name>", document and address).
TPessoaNota EmitenteDaVenda(TConexao &conexao, qint64 idVenda);
// The note of the stored sale: number, date, latest due date and value; none without receivables.
std::optional<TNota> NotaDaVenda(TConexao &conexao, qint64 idVenda);
// The company as the note's creditor.
TPessoaNota CredorEmpresa();

// --- The list's filter and totals ----------------------------------------------------------------

// The situations offered by "Situação", in order; index 0 is "Todos".
QStringList Situacoes();
// The status letter of a situation's index ("" for "Todos").
QString LetraSituacao(int indice);
// The id between square brackets at the start of the "Cliente" text; 0 when there is none.
qint64 IdEntreColchetes(const QString &texto);

struct TFiltro
{
    bool ModoCliente = false;
    qint64 IdCliente = 0;
    QDateTime Inicio;
    QDateTime Fim;
    int IdVendedor = 0; // 0: every seller
    QString Status;     // empty: every status
};
// The WHERE lines over `vendas v` and the values they bind (named :f...).
struct TCondicao
{
    QStringList Linhas;
    QVariantMap Parametros;
};
TCondicao Condicao(const TFiltro &f);

struct TTotais
{
    Currency EmAberto;
    Currency Concluidas;
    Currency Total;
    Currency Canceladas;
};
TTotais Totais(TConexao &conexao, const TFiltro &f);

// --- Cancelling and reopening --------------------------------------------------------------------

// The warnings shown for skipped documents.
using TAviso = std::function<void(const QString &texto)>;
// The live movements of the sale: each one that became an NF-e is skipped with its warning,
// the others have their receivables cancelled and are marked "C" in one statement. True when
// at least one was cancelled, or when the sale has none. Errors are raised with the prefix
// "UlstVendas.CancelaMovimentacao" and a line break. Nothing commits.
bool CancelaMovimentacao(TConexao &conexao, qint64 idVenda, const TAviso &aviso);
// The same for the sale's service documents ("A" only are cancelled); false with none.
bool CancelaServico(TConexao &conexao, qint64 idVenda, const TAviso &aviso);
// Cancelling ("C") or reopening ("A") the sale: both steps, then the status when one reported
// success. Value: whether the status was written. Nothing commits; the caller commits or rolls
// back every step together.
bool MudarStatus(TConexao &conexao, qint64 idVenda, const QString &status, const TAviso &aviso);

} // namespace RegrasListaVendas
