/*
 * Finds what remains to be delivered of a sale and records new deliveries for it. The remainder is
 * the sold quantity less what earlier deliveries kept out, and it serves both as the list offered
 * and as the limit checked when a delivery is created. Creating one locks the sale, works out the
 * remainder again under that lock, then writes the header and its items in state A. A batch runs
 * the same routine for each sale inside one outer unit, so that either all its deliveries are kept
 * or none.
 */
#include "relations/UEntrega.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "core/UUnidadeTrabalho.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void UEntrega_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

Currency UEntrega_Decimal(const QVariant &v)
{
    // A NULL decimal counts as zero.
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// Both arrays are indexed by the numeric value of TTipoEntrega, so their order must match the
// enum. A new state needs an entry in each, and a higher loop bound in StrToTipoEntrega.
const char *const UEntrega_Codigos[] = {"A", "S", "E", "R"};
const char *const UEntrega_Legendas[] = {"[A] Aguardando", "[S] Saiu p/ entrega", "[E] Entregue", "[R] Recusa"};

} // namespace

QString TipoEntregaToStr(TTipoEntrega tipo)
{
    return QString::fromLatin1(UEntrega_Codigos[int(tipo)]);
}

// An unknown code returns false and leaves `tipo` as the caller had it. The match is exact, so "a"
// is not "A".
bool StrToTipoEntrega(const QString &codigo, TTipoEntrega &tipo)
{
    for (int i = 0; i < 4; ++i) {
        if (codigo == QLatin1String(UEntrega_Codigos[i])) {
            tipo = TTipoEntrega(i);
            return true;
        }
    }
    return false;
}

QString TipoEntregaLegenda(TTipoEntrega tipo)
{
    return QString::fromUtf8(UEntrega_Legendas[int(tipo)]);
}

TEntrega::TEntrega(TConexao &conexao) : m_conexao(conexao) {}

// Deliveries count in whatever state they are, so goods still waiting to leave are already taken.
// For an item of 10 with one delivery of 6, of which 2 came back, the remainder is 10 - (6 - 2) =
// 6. An item with a NULL cancelado counts as not cancelled, and items with nothing left are not
// listed.
QList<TEntregaItemDados> TEntrega::Pendentes(TConexao &conexao, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT i.idItem, i.idProduto, i.nome, i.un, "
                             "  i.qtde - COALESCE((SELECT SUM(ei.qtde - ei.qtdeDevolvida) FROM entrega_itens ei "
                             "    JOIN entrega e ON e.idEntrega = ei.idEntrega "
                             "    WHERE e.idVenda = i.idVenda AND ei.idItem = i.idItem), 0) AS resta "
                             "FROM itens_vendas i "
                             "WHERE i.idVenda = :idVenda AND COALESCE(i.cancelado, 'N') <> 'S' "
                             "HAVING resta > 0 ORDER BY i.idItem"));
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    UEntrega_Executar(q);
    QList<TEntregaItemDados> itens;
    while (q.next()) {
        itens.append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                      UEntrega_Decimal(q.value(4))});
    }
    return itens;
}

// Gives one entry for each sale with its pending items nested inside. Sales in R or F are taken;
// the customer must exist in pessoas, while a missing city only leaves that field empty.
QList<TVendaParaEntrega> TEntrega::VendasPendentes(TConexao &conexao, const QDate &de, const QDate &ate,
                                                   qint64 idCliente)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral(
        "SELECT v.idVenda, c.cidade, CONCAT(v.idCliente, ' - ', COALESCE(v.razaoSocial, '')), v.razaoSocial, "
        "  DATE(v.dtVenda), v.vTotal, i.idItem, i.idProduto, i.nome, i.un, "
        "  SUM(i.qtde) - COALESCE((SELECT SUM(ei.qtde - ei.qtdeDevolvida) FROM entrega_itens ei "
        "    JOIN entrega e ON e.idEntrega = ei.idEntrega "
        "    WHERE e.idVenda = v.idVenda AND ei.idItem = i.idItem), 0) AS resta "
        "FROM vendas v "
        "JOIN itens_vendas i ON i.idVenda = v.idVenda AND COALESCE(i.cancelado, 'N') <> 'S' "
        "JOIN pessoas p ON p.idPessoa = v.idCliente "
        "LEFT JOIN cidades c ON c.codCidade = p.codCidade "
        "WHERE v.status IN ('R', 'F') AND v.dtVenda >= :de AND v.dtVenda < :ateFim "
        "  AND (:idCliente <= 0 OR v.idCliente = :idCliente2) "
        "GROUP BY v.idVenda, i.idItem HAVING resta > 0 ORDER BY v.idVenda, i.idItem"));
    q.bindValue(QStringLiteral(":de"), de);
    // The upper bound is the start of the next day, exclusive, so sales made at any hour of `ate`
    // are included.
    q.bindValue(QStringLiteral(":ateFim"), ate.addDays(1));
    // The customer is bound twice, once for the test that zero or less means everyone and once for
    // the comparison.
    q.bindValue(QStringLiteral(":idCliente"), idCliente);
    q.bindValue(QStringLiteral(":idCliente2"), idCliente);
    UEntrega_Executar(q);
    QList<TVendaParaEntrega> vendas;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // Comparing with the last entry is enough because the rows come ordered by sale; without
        // that ORDER BY one sale could appear several times.
        if (vendas.isEmpty() || vendas.last().idVenda != id) {
            vendas.append({id,
                           q.value(1).toString(),
                           q.value(2).toString(),
                           q.value(3).toString(),
                           q.value(4).toDate(),
                           UEntrega_Decimal(q.value(5)),
                           {}});
        }
        vendas.last().itens.append({q.value(6).toInt(), q.value(7).toLongLong(), q.value(8).toString(),
                                    q.value(9).toString(), UEntrega_Decimal(q.value(10))});
    }
    return vendas;
}

int TEntrega::GerarEntregas(TConexao &conexao, const QList<TVendaParaEntrega> &vendas)
{
    TUnidadeTrabalho unidade(conexao);
    int geradas = 0;
    for (const TVendaParaEntrega &v : vendas) {
        TEntrega e(conexao);
        e.IdVenda = QString::number(v.idVenda);
        e.Cidade = v.cidade;
        e.RazaoSocial = v.razaoSocial;
        // Commit is false, so each delivery waits for the outer unit. A failure in any sale passes
        // out of the loop before Confirmar, and the deliveries of the earlier sales go too.
        e.GerarParaEntrega(v.itens, false);
        geradas += e.Gerados();
    }
    unidade.Confirmar();
    return geradas;
}

// Delivers everything still pending of the sale; the overload with a list delivers just the
// quantities given.
int TEntrega::GerarParaEntrega(bool Commit)
{
    return gerar(nullptr, Commit);
}

int TEntrega::GerarParaEntrega(const QList<TEntregaItemDados> &Dados, bool Commit)
{
    return gerar(&Dados, Commit);
}

// Null `dados` means the whole remainder. Gives the new delivery's key, or 0 when there was
// nothing to deliver, and raises on an invalid sale or an excess.
int TEntrega::gerar(const QList<TEntregaItemDados> *dados, bool commit)
{
    // Reset first, so that a reused object does not show the previous call's delivery when this
    // one creates none.
    m_gerados = 0;
    m_idEntrega.clear();
    try {
        bool ok = false;
        const qint64 idVenda = IdVenda.trimmed().toLongLong(&ok);
        if (!ok || idVenda <= 0) {
            throw Exception(QStringLiteral("Venda inválida: \"%1\".").arg(IdVenda));
        }
        QList<TEntregaItemDados> itens;
        if (dados) {
            for (const TEntregaItemDados &d : *dados) {
                // Lines with zero or less are ignored rather than refused. If none is left, the
                // call ends before any lock is taken.
                if (d.Qtde > Currency()) {
                    itens.append(d);
                }
            }
            if (itens.isEmpty()) {
                return 0;
            }
        }
        // What this writes is undone alone when it fails (the unit's destructor).
        TUnidadeTrabalho unidade(m_conexao);
        // The sale's row held until the end: two workstations never hand out one remainder twice.
        QSqlQuery trava(m_conexao.Db());
        trava.prepare(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = :idVenda FOR UPDATE"));
        trava.bindValue(QStringLiteral(":idVenda"), idVenda);
        UEntrega_Executar(trava);
        // Must come after the lock: read earlier, the remainder could miss a delivery another
        // workstation was just recording.
        const QList<TEntregaItemDados> pendentes = Pendentes(m_conexao, idVenda);
        if (dados) {
            QHash<int, Currency> limite;
            for (const TEntregaItemDados &p : pendentes) {
                limite.insert(p.idItem, p.Qtde);
            }
            for (const TEntregaItemDados &d : itens) {
                // An item absent from the hash gives a zero limit, so asking for one that is
                // cancelled, fully delivered or not in this sale is refused as well.
                if (d.Qtde > limite.value(d.idItem)) {
                    throw Exception(QStringLiteral("Quantidade superior ao limite disponível."));
                }
            }
        } else {
            itens = pendentes;
        }
        // A sale with nothing pending writes no header, so no delivery is left without items.
        if (!itens.isEmpty()) {
            // Keys from getId, as the delivery screens' datasets take theirs: a key the table's
            // own auto-increment gave could be one that getId has just handed to a screen.
            QSqlQuery e(m_conexao.Db());
            e.prepare(QStringLiteral("SELECT ") + ExpressaoChave(m_conexao, QStringLiteral("entrega")));
            UEntrega_Executar(e);
            const int idEntrega = e.next() ? e.value(0).toInt() : 0;
            // Without a usable key the header and items could not be linked, so this stops before
            // the first insert.
            if (idEntrega <= 0) {
                throw Exception(QStringLiteral("A entrega não recebeu um código."));
            }
            e.prepare(QStringLiteral(
                "INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (:idEntrega, :idVenda, 'A')"));
            e.bindValue(QStringLiteral(":idEntrega"), idEntrega);
            e.bindValue(QStringLiteral(":idVenda"), idVenda);
            UEntrega_Executar(e);
            QSqlQuery i(m_conexao.Db());
            // The key expression is part of the statement's text, so the server evaluates it at
            // each execution and every item row gets its own key, though the statement is prepared
            // once.
            i.prepare(
                QStringLiteral("INSERT INTO entrega_itens (idEntregaItem, idEntrega, idItem, idProduto, nome, un, "
                               "qtde, qtdeDevolvida) VALUES (%1, :idEntrega, :idItem, :idProduto, :nome, :un, "
                               ":qtde, 0)")
                    .arg(ExpressaoChave(m_conexao, QStringLiteral("entrega_itens"))));
            for (const TEntregaItemDados &it : itens) {
                i.bindValue(QStringLiteral(":idEntrega"), idEntrega);
                i.bindValue(QStringLiteral(":idItem"), it.idItem);
                i.bindValue(QStringLiteral(":idProduto"), it.idProduto);
                i.bindValue(QStringLiteral(":nome"), it.nome);
                i.bindValue(QStringLiteral(":un"), it.un);
                i.bindValue(QStringLiteral(":qtde"), it.Qtde.toSql());
                UEntrega_Executar(i);
            }
            // Counts deliveries, not items: one call creates at most one.
            m_gerados = 1;
            m_idEntrega = QString::number(idEntrega);
        }
        // Kept; with Commit false the caller commits it.
        if (commit) {
            unidade.Confirmar();
        } else {
            // The rows then stand or fall with the caller's unit, as in GerarEntregas.
            unidade.Manter();
        }
        return m_gerados ? m_idEntrega.toInt() : 0;
    } catch (const Exception &ex) {
        // The key may already be set when the commit fails, so both fields are cleared; otherwise
        // they would point at a delivery that was undone.
        m_gerados = 0;
        m_idEntrega.clear();
        Exception::raiseWithPrefix(QStringLiteral("TEntrega.GerarParaEntrega"), ex.message());
    }
}
