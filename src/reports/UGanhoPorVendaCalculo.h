// What each sold item earned: its sale value, surcharge and discount, its net value after the
// referral, the cost of goods sold, the taxes, the seller's share of the sale's commission and
// the contribution margin left, each as an amount and as a share of four decimals; the running
// totals of a print; and the statement of the report over one sale or a period.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One row of the statement.
struct TItemGanho
{
    Currency qtde;
    Currency valUn;
    Currency vAcrescimo;
    Currency vDesconto;
    Currency vAquisicao; // acquisition cost of one unit
    Currency comissao;   // the seller's commission on the whole sale
    Currency vtotal;     // the item's net value (its total less the referral)
    Currency totalVenda; // the sale's net value
    Currency pImpVenda;  // tax burden of the product, percent
};

// The computed row. Shares are fractions (0,0500 is 5%).
struct TGanhoLinha
{
    Currency vVenda;
    Currency pAcrescimo;
    Currency pDesconto;
    Currency cmv;
    Currency pCmv;
    Currency impostos;
    Currency pComissao;
    Currency comissao;
    Currency mc;
    Currency pMc;
};

// Every division by a value of zero or less gives 0, never an error.
TGanhoLinha CalcularGanho(const TItemGanho &item);

// The eight running totals of a print.
struct TTotaisGanho
{
    Currency ttVenda, ttAcescrimo, ttDesconto, ttVD, ttCMV, ttImpostos, ttComissao, ttMC;
    void Zerar() { *this = TTotaisGanho{}; }
    void Somar(const TItemGanho &item, const TGanhoLinha &linha);
};

// The statement as designed: sale items with their sale and product.
QStringList SqlGanhoPorVendaBase();

struct TFiltroGanho
{
    QString IdVenda; // one sale: the other filters are left out
    QDateTime Inicio;
    QDateTime Fim;
    std::optional<qint32> IdVendedor;
    QString Status; // "A", "F" or empty for every status
};
// The lines appended to the statement as designed, with their values.
TSqlRelatorio SqlGanhoPorVendaCondicoes(const TFiltroGanho &filtro);
