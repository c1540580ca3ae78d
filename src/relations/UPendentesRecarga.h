// The pending top-ups of one day as the pending screen keeps them: the rows read from the
// network, the user's decision per row (0 none, 1 confirm, 2 cancel) and the sending of the
// decisions, one confirmation or cancellation per marked row in the list's order.
#pragma once

#include "relations/URecargaOnline.h"

#include <QDate>
#include <QList>
#include <QString>

class TConexao;

struct TLinhaPendenteRecarga
{
    int IDVenda = 0;
    QString Data;
    Currency Face;
    Currency Valor;
    QString NSU, DDD, Fone, Loja, Operadora;
    int Finalizar = 0;
};

class TPendentesRecarga
{
public:
    TPendentesRecarga(TConexao &conexao, TRegargaOnline &recarga);

    QList<TLinhaPendenteRecarga> Linhas;

    // Empties the list and reads the day's pending sales; "Consultando data: " first, "Erro: "
    // and the network's message for an error answer.
    void Atualizar(const QDate &dia);
    // Steps the row's decision 0, 1, 2, 0.
    void Marcar(int linha);
    // One Finalizar per marked row, each announced; the answers are not looked at.
    void Enviar();

private:
    TConexao &m_conexao;
    TRegargaOnline &m_recarga;
};
