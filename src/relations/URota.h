// A route's customers and their places in it (`pessoas.idRota`, `ordem`, 1 for the first visit).
// Each action is one unit of work of its own, committed when it ends and undone whole when it
// fails, with the route's row held meanwhile so that two workstations composing one route never
// hand out one place twice.
#pragma once

#include <QList>
#include <QString>

class TConexao;

class TRota
{
public:
    TRota(TConexao &conexao, qint64 idRota);
    TRota(const TRota &) = delete;
    TRota &operator=(const TRota &) = delete;

    qint64 IdRota() const { return m_idRota; }

    // How many persons the route holds; a route in use is not deleted.
    static int Clientes(TConexao &conexao, qint64 idRota);
    // The route's key in a coded item's text ("[3] NORTE" gives 3); -1 without one.
    static qint64 ChaveDoTexto(const QString &texto);

    // The customer into the lowest free place (1, 2, 4 give 3; an empty route gives 1). Value:
    // the place. A customer placed on another route meanwhile (by another workstation) is
    // refused with core's exception naming that route, nothing written.
    int Adicionar(qint64 idPessoa);
    // The customers, in the given order, after the route's last place; refused whole, as
    // Adicionar, when one of them is on another route.
    void AdicionarTodos(const QList<qint64> &idPessoas);
    // The customer, or every customer of the route, out of it (route and place emptied).
    void Remover(qint64 idPessoa);
    void RemoverTodos();
    // The customer one place up or down, the route first renumbered 1..n in its order so that no
    // two customers share a place. Value: the customer's place afterwards.
    int Subir(qint64 idPessoa);
    int Descer(qint64 idPessoa);

    // The route's customers in their order (those without a place last).
    QList<qint64> Ordem() const;

private:
    // Refuses a missing route ("Selecione uma rota.") and holds its row to the end of the unit.
    void travar() const;
    // Renumbers 1..n; the customers in their new order.
    QList<qint64> renumerar();
    void gravarOrdem(qint64 idPessoa, int ordem);
    // Locks the customer's row; raises when he is on another route.
    void conferirSemOutraRota(qint64 idPessoa);
    int mover(qint64 idPessoa, int passo);

    TConexao &m_conexao;
    qint64 m_idRota;
};
