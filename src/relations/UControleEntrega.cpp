/*
 * Moves a loaded delivery through its states at the counter. Loading fills the items, the state
 * and the sale's status; the screen then edits the returned quantities in the items, and
 * confirming checks them and writes the next state. Confirming works from that loaded copy and
 * compares its state with the row in the database, so a delivery has to be loaded before each
 * step. A return can also reduce the sale's items, within the same unit of work as the state
 * change.
 */
#include "relations/UControleEntrega.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void UControleEntrega_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

// A NULL quantity, price or percentage counts as zero.
Currency UControleEntrega_Decimal(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

} // namespace

TControleEntrega::TControleEntrega(TConexao &conexao) : m_conexao(conexao) {}

void TControleEntrega::Limpar()
{
    Itens.clear();
    m_idEntrega = 0;
    m_idVenda = 0;
    m_situacao.clear();
    m_statusVenda.clear();
}

bool TControleEntrega::Carregar(qint64 idEntrega)
{
    // Cleared before anything can fail, so an invalid number or a query error never leaves the
    // previous delivery loaded.
    Limpar();
    if (idEntrega <= 0) {
        return false;
    }
    QSqlQuery q(m_conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The delivery's state and sale repeat on every item row. The LEFT JOIN still loads a delivery
    // whose sale row is absent, with an empty status.
    q.prepare(QStringLiteral("SELECT ei.idItem, ei.idProduto, ei.nome, ei.un, ei.qtde, ei.qtdeDevolvida, "
                             "  e.situacao, e.idVenda, v.status "
                             "FROM entrega_itens ei "
                             "JOIN entrega e ON e.idEntrega = ei.idEntrega "
                             "LEFT JOIN vendas v ON v.idVenda = e.idVenda "
                             "WHERE ei.idEntrega = :idEntrega ORDER BY ei.idItem"));
    q.bindValue(QStringLiteral(":idEntrega"), idEntrega);
    UControleEntrega_Executar(q);
    while (q.next()) {
        // The values follow the field order of TControleEntregaItem; reordering that struct would
        // silently misplace them.
        Itens.append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                      UControleEntrega_Decimal(q.value(4)), UControleEntrega_Decimal(q.value(5))});
        m_situacao = q.value(6).toString();
        m_idVenda = q.value(7).toLongLong();
        m_statusVenda = q.value(8).toString();
    }
    if (Itens.isEmpty()) {
        Limpar();
        return false;
    }
    // Set last because Carregada() tests this field: the object counts as loaded only once its
    // items and state are in.
    m_idEntrega = idEntrega;
    return true;
}

bool TControleEntrega::DevolucaoEditavel() const
{
    // Judged on the sale's status as it was loaded; Confirmar reads the status again under a lock
    // before it touches the sale.
    return Carregada() && m_situacao == QLatin1String("S") && m_statusVenda != QLatin1String("C") &&
           m_statusVenda != QLatin1String("F");
}

bool TControleEntrega::PodeConfirmar() const
{
    return Carregada() && m_situacao != QLatin1String("E") && m_situacao != QLatin1String("R");
}

QString TControleEntrega::VerificarDevolucoes() const
{
    for (const TControleEntregaItem &i : Itens) {
        // Returning everything is allowed: with 5 carried, 5 passes, while 5.5 or -1 is refused.
        if (i.qtdeDevolvida > i.qtde || i.qtdeDevolvida < Currency()) {
            return QStringLiteral("Quantidade Devolvida excede a Quantidade vendida.");
        }
    }
    return QString();
}

QString TControleEntrega::Confirmar(qint64 idOperador)
{
    if (!Carregada()) {
        throw Exception(QStringLiteral("Informe a ID da entrega"));
    }
    const QString excesso = VerificarDevolucoes();
    if (!excesso.isEmpty()) {
        throw Exception(excesso);
    }
    const bool saindo = m_situacao == QLatin1String("A");
    // States other than A and S have no step, and this returns before a unit of work is opened or
    // anything is locked.
    if (!saindo && m_situacao != QLatin1String("S")) {
        return QString();
    }
    bool recusa = false;
    for (const TControleEntregaItem &i : Itens) {
        // One item with a returned quantity makes the whole delivery a refusal. The result only
        // matters on the way back, not when the delivery leaves.
        recusa = recusa || i.qtdeDevolvida > Currency();
    }
    TUnidadeTrabalho unidade(m_conexao);
    // The delivery's row held to the end and its state compared with the one loaded: the other
    // workstation that loaded it too finds it moved.
    QSqlQuery q(m_conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT situacao FROM entrega WHERE idEntrega = :idEntrega FOR UPDATE"));
    q.bindValue(QStringLiteral(":idEntrega"), m_idEntrega);
    UControleEntrega_Executar(q);
    // A missing row is treated like a changed one. As m_situacao is not updated after a step,
    // confirming twice without loading again also ends here.
    if (!q.next() || q.value(0).toString() != m_situacao) {
        throw Exception(QStringLiteral("A entrega foi alterada em outra estação. Informe a ID da entrega novamente."));
    }
    QString nova;
    if (saindo) {
        // What the item record typed before it left stays as it is, taken off the sale when the
        // delivery comes back refused.
        q.prepare(QStringLiteral("UPDATE entrega SET idRespEntrega = :idOperador, dtSaida = CURRENT_DATE(), "
                                 "hrSaida = CURRENT_TIME(), situacao = 'S' "
                                 "WHERE idEntrega = :idEntrega AND situacao = 'A'"));
        q.bindValue(QStringLiteral(":idOperador"), idOperador);
        nova = QStringLiteral("S");
    } else {
        QSqlQuery d(m_conexao.Db());
        d.prepare(QStringLiteral("UPDATE entrega_itens SET qtdeDevolvida = :qtde "
                                 "WHERE idEntrega = :idEntrega AND idItem = :idItem"));
        // Every item is written, zeros included, so the stored returned quantities match the
        // screen's even where an earlier figure was cleared.
        for (const TControleEntregaItem &i : Itens) {
            d.bindValue(QStringLiteral(":qtde"), i.qtdeDevolvida.toSql());
            d.bindValue(QStringLiteral(":idEntrega"), m_idEntrega);
            d.bindValue(QStringLiteral(":idItem"), i.idItem);
            UControleEntrega_Executar(d);
        }
        if (recusa) {
            QSqlQuery v(m_conexao.Db());
            // Locked so that the status cannot change between this check and the item updates
            // below.
            v.prepare(QStringLiteral("SELECT status FROM vendas WHERE idVenda = :idVenda FOR UPDATE"));
            v.bindValue(QStringLiteral(":idVenda"), m_idVenda);
            UControleEntrega_Executar(v);
            const QString status = v.next() ? v.value(0).toString() : QString();
            // With any other status, or no sale row, the sale's items stay as they are and the
            // delivery still becomes R.
            if (status == QLatin1String("A") || status == QLatin1String("R")) {
                // The sale keeps what the customer took: what came back is taken off the item,
                // whatever other deliveries of the same item carried.
                QSqlQuery l(m_conexao.Db());
                l.setNumericalPrecisionPolicy(QSql::HighPrecision);
                l.prepare(QStringLiteral("SELECT qtde, valUn, pDesconto, pAcrescimo FROM itens_vendas "
                                         "WHERE idVenda = :idVenda AND idItem = :idItem FOR UPDATE"));
                QSqlQuery u(m_conexao.Db());
                u.prepare(QStringLiteral("UPDATE itens_vendas SET qtde = :qtde, vSubTotal = :vSubTotal, "
                                         "vDesconto = :vDesconto, vAcrescimo = :vAcrescimo, vTotal = :vTotal "
                                         "WHERE idVenda = :idVenda AND idItem = :idItem"));
                for (const TControleEntregaItem &i : Itens) {
                    // Items with nothing returned keep their stored totals; they are not
                    // recomputed.
                    if (i.qtdeDevolvida <= Currency()) {
                        continue;
                    }
                    l.bindValue(QStringLiteral(":idVenda"), m_idVenda);
                    l.bindValue(QStringLiteral(":idItem"), i.idItem);
                    UControleEntrega_Executar(l);
                    // An item no longer in the sale has nothing to reduce, and the others still go
                    // on.
                    if (!l.next()) {
                        continue;
                    }
                    Currency qtde = UControleEntrega_Decimal(l.value(0)) - i.qtdeDevolvida;
                    // The sale item may by now hold less than what came back: 3 less 4 returned
                    // gives 0, not -1.
                    if (qtde < Currency()) {
                        qtde = Currency();
                    }
                    // Discount and surcharge both apply to the new subtotal, not one on top of the
                    // other. For 10 units at 2.50 with 10% discount and 2% surcharge, 4 returned
                    // leave 6: subtotal 15, discount 1.5, surcharge 0.3, total 13.8. The total is
                    // built from the rounded parts, so the stored columns add up.
                    const Currency subTotal = (qtde * UControleEntrega_Decimal(l.value(1))).rounded(3);
                    const Currency desconto = (subTotal * UControleEntrega_Decimal(l.value(2)) / Currency(100)).rounded(3);
                    const Currency acrescimo =
                        (subTotal * UControleEntrega_Decimal(l.value(3)) / Currency(100)).rounded(3);
                    u.bindValue(QStringLiteral(":qtde"), qtde.toSql());
                    u.bindValue(QStringLiteral(":vSubTotal"), subTotal.toSql());
                    u.bindValue(QStringLiteral(":vDesconto"), desconto.toSql());
                    u.bindValue(QStringLiteral(":vAcrescimo"), acrescimo.toSql());
                    u.bindValue(QStringLiteral(":vTotal"), (subTotal - desconto + acrescimo).toSql());
                    u.bindValue(QStringLiteral(":idVenda"), m_idVenda);
                    u.bindValue(QStringLiteral(":idItem"), i.idItem);
                    UControleEntrega_Executar(u);
                }
            }
        }
        nova = recusa ? QStringLiteral("R") : QStringLiteral("E");
        q.prepare(QStringLiteral("UPDATE entrega SET dtEntrega = CURRENT_DATE(), hrEntrega = CURRENT_TIME(), "
                                 "situacao = :nova WHERE idEntrega = :idEntrega AND situacao = 'S'"));
        q.bindValue(QStringLiteral(":nova"), nova);
    }
    // Both branches leave q with a statement that has this placeholder. It is bound here because
    // prepare has replaced the earlier statement and its values.
    q.bindValue(QStringLiteral(":idEntrega"), m_idEntrega);
    UControleEntrega_Executar(q);
    // The WHERE clause repeats the expected state, so a count other than one means the step did
    // not happen. Raising here leaves the unit unconfirmed, which undoes the item updates too.
    if (q.numRowsAffected() != 1) {
        throw Exception(QStringLiteral("A entrega foi alterada em outra estação. Informe a ID da entrega novamente."));
    }
    // Nothing above is kept until this call, so the new state is returned only after it succeeds.
    unidade.Confirmar();
    return nova;
}
