// A sales plan in memory (one row of plano_vendas): its limits, interest, commission, payment
// types and instalment intervals.
#pragma once

#include "core/Currency.h"

#include <QList>
#include <QString>

class TPlanoVendasDto
{
public:
    // Texts empty, numbers 0.
    void Clear() { *this = TPlanoVendasDto(); }

    // The number of backslash-separated pieces of Intervalo (backslashes plus one); 0 when it is empty.
    int GetQtdeParcelas() const;
    // One interval in days per instalment, in order: each piece as a whole number, 30 when the
    // piece is none (empty included): 30\x\90 gives 30, 30, 90.
    QList<int> GetIntervalo() const;

    Currency AcrescimoMax; // largest surcharge percentage allowed
    QString Ativo;         // "S" in use, "N" not
    QString BaixarEntrada; // "S": the down payment is written off at once
    QString CodTipoPgEnt;  // payment type (tipo_pg code) of the down payment
    QString CodTipoPgPar;  // payment type of the instalments
    Currency Comissao;     // commission percentage
    Currency DescontoMax;  // largest discount percentage allowed
    Currency EntradaMin;   // smallest down payment, as a percentage of the sale
    int IdPlanoVenda = 0;  // 0: none
    QString Intervalo;     // days of each instalment separated by backslashes: 30\60\90
    Currency Juros;        // interest percentage
    QString Nome;
};
