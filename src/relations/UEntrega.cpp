#include "relations/UEntrega.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct UEntrega_Item
{
    QVariant idItem;
    QVariant idProduto;
    QVariant nome;
    QVariant un;
    QVariant qtde;
};

void UEntrega_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

} // namespace

TEntrega::TEntrega(TConexao &conexao) : m_conexao(conexao) {}

int TEntrega::GerarParaEntrega(bool Commit)
{
    try {
        // What this writes is undone alone when it fails (the unit's destructor).
        TUnidadeTrabalho unidade(m_conexao);
        bool ok = false;
        const qint64 idVenda = IdVenda.trimmed().toLongLong(&ok);
        if (!ok || idVenda <= 0) {
            throw Exception(QStringLiteral("Venda inválida: \"%1\".").arg(IdVenda));
        }
        QSqlQuery q(m_conexao.Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // What each live item still lacks after the sale's earlier deliveries.
        q.prepare(QStringLiteral("SELECT i.idItem, i.idProduto, i.nome, i.un, "
                                 "  i.qtde - COALESCE((SELECT SUM(ei.qtde - ei.qtdeDevolvida) FROM entrega_itens ei "
                                 "    JOIN entrega e ON e.idEntrega = ei.idEntrega "
                                 "    WHERE e.idVenda = i.idVenda AND ei.idItem = i.idItem), 0) AS resta "
                                 "FROM itens_vendas i "
                                 "WHERE i.idVenda = :idVenda AND COALESCE(i.cancelado, 'N') <> 'S' "
                                 "HAVING resta > 0 ORDER BY i.idItem"));
        q.bindValue(QStringLiteral(":idVenda"), idVenda);
        UEntrega_Executar(q);
        QList<UEntrega_Item> itens;
        while (q.next()) {
            itens.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        }
        if (itens.isEmpty()) {
            // Kept; with Commit false the caller commits it.
            if (Commit) {
                unidade.Confirmar();
            } else {
                unidade.Manter();
            }
            return 0;
        }
        // Keys from getId, as the delivery screens' datasets take theirs: a key the table's own
        // auto-increment gave could be one that getId has just handed to a screen.
        QSqlQuery e(m_conexao.Db());
        e.prepare(QStringLiteral("SELECT getId('entrega')"));
        UEntrega_Executar(e);
        const int idEntrega = e.next() ? e.value(0).toInt() : 0;
        if (idEntrega <= 0) {
            throw Exception(QStringLiteral("A entrega não recebeu um código."));
        }
        e.prepare(QStringLiteral("INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (:idEntrega, :idVenda, 'A')"));
        e.bindValue(QStringLiteral(":idEntrega"), idEntrega);
        e.bindValue(QStringLiteral(":idVenda"), idVenda);
        UEntrega_Executar(e);
        QSqlQuery i(m_conexao.Db());
        i.prepare(QStringLiteral("INSERT INTO entrega_itens (idEntregaItem, idEntrega, idItem, idProduto, nome, un, "
                                 "qtde, qtdeDevolvida) VALUES (getId('entrega_itens'), :idEntrega, :idItem, "
                                 ":idProduto, :nome, :un, :qtde, 0)"));
        for (const UEntrega_Item &it : itens) {
            i.bindValue(QStringLiteral(":idEntrega"), idEntrega);
            i.bindValue(QStringLiteral(":idItem"), it.idItem);
            i.bindValue(QStringLiteral(":idProduto"), it.idProduto);
            i.bindValue(QStringLiteral(":nome"), it.nome);
            i.bindValue(QStringLiteral(":un"), it.un);
            i.bindValue(QStringLiteral(":qtde"), it.qtde);
            UEntrega_Executar(i);
        }
        // Kept; with Commit false the caller commits it.
        if (Commit) {
            unidade.Confirmar();
        } else {
            unidade.Manter();
        }
        return idEntrega;
    } catch (const Exception &ex) {
        Exception::raiseWithPrefix(QStringLiteral("TEntrega.GerarParaEntrega"), ex.message());
    }
}
