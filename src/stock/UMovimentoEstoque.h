// The effective movements that the stock screens write themselves (transfers between locations,
// adjustments after a count, losses) through the data module's shared movement and item
// datasets; the 48-column receipt of a transfer; the reading and rounding of counted quantities;
// and the hook through which the stock screens ask for the packing list of a movement.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class AMiniImpressora;
class TConexao;
class TDataSet;
class TDM1;

// Note types of these movements (movimentacao.tpNota).
inline constexpr const char *TpNotaTransferencia = "TRA";
inline constexpr const char *TpNotaAjuste = "AJU";
inline constexpr const char *TpNotaAvaria = "AVA";

// itens.infAdicionais holds 500 characters.
inline constexpr int TamanhoInfAdicionais = 500;

struct TItemMovimentoEstoque
{
    qint64 IdProduto = 0;
    Currency Qtde;
    Currency ValUn;
    qint32 IdEstoque = 0;
    QString InfAdicionais; // the loss's motive; not written when empty
};

struct TMovimentoEstoque
{
    QString TpNota;
    TModoMov Modo = mmSem;
    QVariant IdNatOp;    // null: no nature of operation
    QString UuId;        // the identifier the movements of one job share
    QString InfCpl;      // not written when empty
    QString InfAdFisco;  // not written when empty
    QVariant IdOperador; // null: not written
    // Adjustments and losses: each item's subTotal (valUn x qtde, as stored) and the movement's
    // totals as their sum. Transfers keep every value at 0.
    bool Totalizar = false;
    QList<TItemMovimentoEstoque> Itens;
};

// Writes one effective movement with its items, numbered from 1 in list order, dated `agora`,
// through DM1's zqMovimentacao and zqItens inside the caller's transaction (never commits).
// The movement dataset is opened empty when it is closed, and whatever it opened is closed
// again afterwards, also on failure. Returns the movement's key; raises on failure.
qint64 GravarMovimentoEstoque(TDM1 &dm, const TMovimentoEstoque &mov, const QDateTime &agora);

// Fills the empty data fields of a row being appended to `tabela` with the column defaults the
// database keeps: the shared datasets insert every column, so a new row starts from them.
void AplicarPadroesColunas(TDataSet &ds, TConexao &conexao, const QString &tabela);

// What the stored item columns keep of a value: valUn and qtde three decimals, subTotal two,
// each rounded half away from zero as the server does.
Currency ValorUnitarioGravado(const Currency &valUn);
Currency SubTotalGravado(const Currency &valUn, const Currency &qtde);

// A counted quantity as typed: a decimal number with a comma as decimal separator ("2,5");
// a text that is no number counts as 0.
Currency LerQuantidade(const QString &texto);
// The counted quantity as kept: three decimals, halves away from zero.
Currency ArredondarQuantidade(const Currency &valor);

// The motive as itens.infAdicionais keeps it (its first 500 characters).
QString MotivoGravado(const QString &motivo);

// "Operador [" id "] " name: the operator line of adjustments and losses.
QString OperadorInfAdFisco(const QString &idOperador, const QString &nomeOperador);

// ---- stock read under lock while saving ----

// Locks, in ascending key order, the stock rows (produtos_estoque) of the products and of their
// components, the rows the stock triggers change for them: taken before anything is written, in
// the order the fiscal movements take them, so that two saves of the same products listed in
// other orders wait for each other instead of deadlocking. Inside the saving transaction; held
// until it ends. Raises on a database error.
void TravarEstoqueProdutos(TConexao &conexao, const QList<qint64> &produtos);

// The stock figure of each product at location `idEstoque` as the stock lookup shows it (the
// location's balance when `porLocal`, the product's total otherwise), as committed now. Read
// after TravarEstoqueProdutos, nobody can change it before the caller's transaction ends. A
// product without a stock row reads 0; a key that is no product is left out. Raises on a
// database error.
QHash<qint64, Currency> EstoqueAtual(TConexao &conexao, const QList<qint64> &produtos, qint32 idEstoque,
                                     bool porLocal);

// A quantity as the stock messages write it: "15", "2,5".
QString TextoQuantidade(const Currency &qtde);

// "O estoque de X mudou desde a contagem: era 15, agora 12. O ajuste gravará 3.": a count whose
// stock moved between its typing and its saving.
QString AvisoEstoqueMudou(const QString &nome, const Currency &era, const Currency &agora, const Currency &ajuste);

struct TSaidaTransferencia
{
    qint64 IdProduto = 0;
    QString Nome;
    Currency Qtde;
};

// The lines summed per product against the origin's stock, locked and read when saving: empty
// when the origin holds every product's sum, otherwise the refusal naming the first product (in
// list order) that it does not hold. The stock rows stay locked for the caller's writing.
QString ConferirSaidaTransferencia(TConexao &conexao, const QList<TSaidaTransferencia> &linhas, qint32 idOrigem,
                                   bool porLocal);

// ---- transfer receipt ----

struct TItemComprovanteTransferencia
{
    QString Nome;
    QString Un;
    Currency Qtde;
    Currency ValCompra;
    Currency ValVenda;
};

struct TComprovanteTransferencia
{
    QString Operador;
    QString EstoqueOrigem;
    QString EstoqueDestino;
    QDate Data;
    QList<TItemComprovanteTransferencia> Itens;
};

// The day of the signature line: "16 DE MARÇO DE 2026 " filled with "_" to 48 characters.
QString LinhaDataComprovante(const QDate &data);
// Puts the receipt's lines into the printer's buffer (the caller prints).
void MontarComprovanteTransferencia(AMiniImpressora &impressora, const TComprovanteTransferencia &c);

// ---- packing list ----

// Shows the packing list of one movement (its key and its modoMov text, "E" or "S") and returns
// when it is closed. Set by the table of screens; without it nothing is shown.
using TImprimirRomaneio = std::function<void(qint64 idMovimentacao, const QString &modoMov)>;
TImprimirRomaneio SetImprimirRomaneio(TImprimirRomaneio hook);
void ImprimirRomaneio(qint64 idMovimentacao, const QString &modoMov);
