// Which operators may work with a register: the active users offered, the pairs a register has,
// and the save of a register's choice, which adds the pairs newly chosen and removes the ones
// taken away, leaving the others as they are.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

class TConexao;

struct TOperadorAtivo
{
    int IdOperador = 0;
    QString Login;
};

// The active users of the user-control tables (kind "U", status 0), by number.
QList<TOperadorAtivo> OperadoresAtivos(TConexao &conexao);
// The operators joined to the register in `operador_caixa`.
QSet<int> OperadoresDoCaixa(TConexao &conexao, int idCaixa);
// Adds the pairs of `marcados` that are missing and deletes those of `desmarcados`, every number
// bound, in the caller's transaction (no commit). Raises the database's message when a statement
// fails; the caller undoes its unit then, so that the choice is saved whole or not at all.
void GravarOperadoresCaixa(TConexao &conexao, int idCaixa, const QList<int> &marcados, const QList<int> &desmarcados);
