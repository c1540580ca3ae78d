/*
 * Reads the active operators and the links between operators and a cash register, and stores
 * changes to those links. Every statement runs through one helper that throws on failure, so a
 * caller never takes a failed query for an empty result. No transaction is opened here; a caller
 * that needs the changes to stand or fall together must hold one around the call.
 */
#include "finance/UOperadorCaixa.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// QSqlQuery reports failure through its return value, so it is turned into an exception here.
void UOperadorCaixa_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

} // namespace

QList<TOperadorAtivo> OperadoresAtivos(TConexao &conexao)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT idOperador, login FROM acesso_operadores WHERE tipo = 'U' AND status = 0 "
                             "ORDER BY idOperador"));
    UOperadorCaixa_Executar(q);
    QList<TOperadorAtivo> r;
    while (q.next()) {
        r.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return r;
}

// A register without links gives an empty set.
QSet<int> OperadoresDoCaixa(TConexao &conexao, int idCaixa)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT idOperador FROM operador_caixa WHERE idCaixa = ?"));
    q.addBindValue(idCaixa);
    UOperadorCaixa_Executar(q);
    QSet<int> r;
    while (q.next()) {
        r.insert(q.value(0).toInt());
    }
    return r;
}

// Pairs in neither list are left untouched. Insertions run before deletions, so an operator in
// both lists ends up unlinked.
void GravarOperadoresCaixa(TConexao &conexao, int idCaixa, const QList<int> &marcados, const QList<int> &desmarcados)
{
    // A pair already there stays as it is; any other failure (a register or operator that no
    // longer exists) is reported, never skipped.
    QSqlQuery inserir(conexao.Db());
    // The self-assignment makes a repeated pair a no-op; it needs a unique key over the pair to
    // take effect.
    inserir.prepare(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (?, ?) "
                                   "ON DUPLICATE KEY UPDATE idOperador = idOperador"));
    for (const int op : marcados) {
        inserir.bindValue(0, op);
        inserir.bindValue(1, idCaixa);
        UOperadorCaixa_Executar(inserir);
    }
    QSqlQuery apagar(conexao.Db());
    apagar.prepare(QStringLiteral("DELETE FROM operador_caixa WHERE idOperador = ? AND idCaixa = ?"));
    for (const int op : desmarcados) {
        apagar.bindValue(0, op);
        apagar.bindValue(1, idCaixa);
        UOperadorCaixa_Executar(apagar);
    }
}
