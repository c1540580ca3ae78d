// The ABC curve of sales: the products sold in a period ranked by value, each with its share of
// the period's total and the running share of the ranking, in ten-thousandths of a percent, and
// its class A (running share up to 80), B (up to 95) or C; and the statement that feeds it.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One product of the ranking (the in-memory table's row).
struct TLinhaCurvaABC
{
    qint64 ID = 0;
    QString Nome;
    QString Grupo;
    QString UN; // at most 3 characters
    Currency Qtde;
    Currency Total;
    Currency Custo;
    Currency Lucro;
    Currency pSimples;   // percent of the period's total
    Currency pAcumulado; // running percent up to this product
    int tipo = -1;       // 0 A, 1 B, 2 C (a zero total: every share 0, class A)
};

// Fills the shares and classes of rows already in ranking order. A product holding the whole
// total is class A; a zero total gives every product 0 shares and no class.
void ClassificarCurvaABC(QList<TLinhaCurvaABC> &linhas);
// "A", "B", "C" or empty.
QString ClasseCurvaABC(int tipo);

struct TFiltroCurvaABC
{
    std::optional<qint32> IdVendedor;
    std::optional<qint32> IdGrupo;
    QDateTime Inicio;
    QDateTime Fim;
};
// Per product: ID, Grupo, Nome, UN, qtde, total, custo, lucro; finished sales, live items, the
// highest value first.
TSqlRelatorio SqlCurvaABCVenda(const TFiltroCurvaABC &filtro);
