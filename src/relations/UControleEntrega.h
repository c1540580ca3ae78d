// The counter where deliveries go out and come back: a delivery loaded by its number with its
// items, its state and its sale's status, and "Confirma", which moves it one step (A to S, S to E
// or R) in one unit of work. The step is guarded by the state that was loaded, so two
// workstations never move one delivery twice.
#pragma once

#include "core/Currency.h"
#include "relations/UEntrega.h"

#include <QList>
#include <QString>

class TConexao;

struct TControleEntregaItem
{
    int idItem = 0;
    qint64 idProduto = 0;
    QString nome;
    QString un;
    Currency qtde;
    Currency qtdeDevolvida;
};

class TControleEntrega
{
public:
    explicit TControleEntrega(TConexao &conexao);
    TControleEntrega(const TControleEntrega &) = delete;
    TControleEntrega &operator=(const TControleEntrega &) = delete;

    // Reads the delivery's items with its state and its sale's status; false (and nothing kept)
    // when the delivery has no items or does not exist.
    bool Carregar(qint64 idEntrega);
    // Back to nothing loaded.
    void Limpar();

    bool Carregada() const { return m_idEntrega > 0; }
    qint64 IdEntrega() const { return m_idEntrega; }
    qint64 IdVenda() const { return m_idVenda; }
    // The state code as read ("A", "S", "E", "R" or whatever the row holds).
    QString Situacao() const { return m_situacao; }
    QString StatusVenda() const { return m_statusVenda; }
    // The returned quantities can be typed: a delivery that left, of a sale neither cancelled
    // nor finished.
    bool DevolucaoEditavel() const;
    // Whether "Confirma" has a step to take (not in E or R).
    bool PodeConfirmar() const;

    // The loaded items; the screen writes the returned quantities into them.
    QList<TControleEntregaItem> Itens;

    // "Quantidade Devolvida excede a Quantidade vendida." for the first row whose returned
    // quantity is above what it carried (or below zero); empty when none.
    QString VerificarDevolucoes() const;

    // One step, as one unit of work (undone whole on any failure, and then raised; committed here
    // unless the caller holds a unit of its own, as the counter does for the sale's re-save):
    // A gets S with the operator and the server's date and time of leaving; S gets R when some
    // row came back (the returned quantities written and, on an open or reserved sale, each
    // returned quantity taken off its sale item with the item's totals recomputed) or E
    // otherwise, with the server's date and time of delivery. Refused with nothing written on an
    // excess, when nothing is loaded, or when another workstation moved the delivery since it was
    // loaded. Value: the new state code, empty when there was no step to take (E, R, unknown).
    QString Confirmar(qint64 idOperador);

private:
    TConexao &m_conexao;
    qint64 m_idEntrega = 0;
    qint64 m_idVenda = 0;
    QString m_situacao;
    QString m_statusVenda;
};
