// Purchase orders without widgets: the payment plan's rules (intervals text, instalment count
// and value), the item's unit value, and the finishing of an order into one effective entry
// movement with its payables and the order's "F", all in one unit of work.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TDM1;

// "30\" once per instalment without the last "\": 3 gives 30\30\30, 0 an empty text.
QString IntervalosPadraoCompra(int qtdeParcelas);
// The instalment count of an intervals text; the text loses a leading and a trailing "\".
// Empty: 0; with n "\": n + 1; a single number: 1 when above 0, else 0.
int ContarParcelasCompra(QString &intervalo);
// The keys the intervals field takes, judged on its whole current text: digits, "." and
// backspace always; "\" only after something that does not already end in "\".
bool TeclaAceitaIntervaloCompra(const QString &textoAtual, QChar tecla);
// One interval per instalment from the text: an empty piece, one not a number or one missing at
// the end is 30; 0 stays 0 (the launch reads it as 30).
QList<int> IntervalosParcelasCompra(const QString &intervalo, int qtdeParcelas);
// The due date after `anterior` for an interval of v days: v div 30 calendar months (the last day
// of a shorter month) and v mod 30 days; 0 counts as 30.
QDate VencimentoSeguinteCompra(const QDate &anterior, int intervalo);

// Item with the unit value typed: quantity times unit value, unrounded.
Currency SubTotalItemCompra(Currency qtde, Currency valUn);
// Item with the subtotal typed: (subtotal + freight) / quantity; with quantity 0 or less the
// unit value stays `valUnAtual`.
Currency ValorUnitarioItemCompra(Currency qtde, Currency subTotal, Currency valFrete, Currency valUnAtual);
// (total - down payment) / count to two decimals, halves to the even digit; 0 without instalments.
Currency ValorParcelaCompra(Currency total, Currency entrada, int qtdeParcelas);
// The instalments launched: each the value above, the last one taking the difference of cents,
// so that they and the down payment sum to the total.
QList<Currency> ParcelasCompra(Currency total, Currency entrada, int qtdeParcelas);

// What the order window shows when an order is saved as "Finalizado".
struct TFinalizacaoCompra
{
    int IdEstoque = 0; // the destination stock location
    int IdNatOp = 0;
    bool GerarContas = false; // "Deseja gerar o contas a pagar?" answered Yes
    int IdCaixa = 0;
    QString CodContasCaixa;
    QString CodTipoPgEnt;
    QString CodTipoPgPar;
    QDate Hoje; // the payables' first date; invalid: today
};

enum class TFocoFinalizacaoCompra { Nenhum, Estoque, Caixa, ContaCaixa, Entrada };

struct TRespostaFinalizacaoCompra
{
    bool Finalizada = false;
    qint64 IdMovimentacao = 0;
    // A refusal: its message (shown by the caller with the icon below) and where to mend it.
    QString Mensagem;
    bool Erro = false; // error icon, else information
    TFocoFinalizacaoCompra Foco = TFocoFinalizacaoCompra::Nenhum;
};

// The choices' checks that need no database ("Selecione um Estoque", the register and cash
// account when payables are asked, a down payment or instalments).
TRespostaFinalizacaoCompra ValidarFinalizacaoCompra(const TFinalizacaoCompra &f, Currency vEntrada, int qtdeParcelas);

class TConexao;

// For the order window's save, inside its unit before it posts the header: locks the order's row
// until the commit and answers whether it is still open ("F" only counts as finished), so that a
// save never reopens an order another workstation finished. A new order (no row yet) is open.
bool TravarCompraAberta(TConexao &conexao, qint64 idCompra);

// Finishes order `idCompra` as the database holds it (the caller posts the header first in its
// own unit): the order row is locked, an order already "F" is refused, then the register check,
// the effective entry movement ("E", uuId from the server) with one item per order item at the
// stock location, the payables (down payment as number 0 due today, instalments by the
// intervals with the cents' difference on the last) and status "F" with the items' total. One
// unit of work: a refusal writes nothing, a failure is raised after everything is undone.
TRespostaFinalizacaoCompra FinalizarCompra(TDM1 &dm, qint64 idCompra, const TFinalizacaoCompra &f);
