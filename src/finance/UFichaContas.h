// The rules of the account record screen, free of widgets: the stamp check that guards a save
// against a change made on another workstation, and the value of an account moved to another
// due date.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>

class TConexao;

class TFichaContas
{
public:
    // Reads the stored stamp (dtUltimaAlteracao) of the account with its row locked (FOR UPDATE)
    // inside the connection's open transaction, so that the comparison and the write that
    // follows it are one step for every other workstation: the lock holds until the caller
    // commits or rolls back. True when no row has that id (a new account) or when the stamp
    // equals `carregado` at whole seconds. Raises core's Exception on a database error.
    static bool MesmaAlteracao(TConexao &conexao, qint64 idConta, const QDateTime &carregado);

    // The account's value moved from `vencimento` to `novoVencimento`: value − discount + fine +
    // interest, as the write-off computes them with the settings of group contas for a payment
    // on the new date, to two decimals.
    static Currency ValorRecalculado(TConexao &conexao, qint64 idConta, Currency valor, const QDate &vencimento,
                                     const QDate &novoVencimento);
};
