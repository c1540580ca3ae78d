// The monthly comparatives: month by month over a range of months, what was received beside
// what there was to receive (for all receivables or those of one cash account), and what came in
// beside what went out with the balance. Payments from customer credit move no money and are left
// out. Only reads.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TConexao;

struct TMesComparativo
{
    int Indice = 0;
    QString Mes; // "mm/yyyy"
    QDate Inicio, Fim;
    Currency Recebido, Receber, Pago, Saldo;
};

class TComparativoContas
{
public:
    // The range widened to whole months; the months from the start's to the end's, or only the
    // start's when the end lies before it.
    static QList<TMesComparativo> Meses(QDate &inicio, QDate &fim);
    // The cash account's code in the picker's text ("[1.01] RECEBIMENTOS"); empty for
    // "[0] Todos" or a text without a code.
    static QString CodigoConta(const QString &texto);
    // recebido and receber of each month; `codContasCaixa` empty for every receivable.
    static QList<TMesComparativo> CompararContas(TConexao &conexao, QDate &inicio, QDate &fim,
                                                 const QString &codContasCaixa);
    // recebido, pago and saldo of each month.
    static QList<TMesComparativo> CompararRecebidoPago(TConexao &conexao, QDate &inicio, QDate &fim);
};
