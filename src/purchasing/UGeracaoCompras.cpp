/*
 * Finds products whose stock has fallen to their minimum, optionally plus a margin, and writes
 * purchase orders for the quantities chosen. CarregarProdutosCompra returns candidates sorted by
 * supplier with a quantity of zero; the caller fills in QtdeCompra and hands them to
 * GerarPedidosCompra. That method starts a new order whenever the supplier changes, so it depends
 * on the sorting. All orders are written through the shared datasets of TDM1 inside one unit of
 * work, and a guard object closes those datasets on every way out.
 */
#include "purchasing/UGeracaoCompras.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "fiscal/uSqlParametros.h"
#include "stock/UMovimentoEstoque.h"

#include <QSqlQuery>
#include <QVariant>

namespace P = uSqlParametros;

namespace {

// The datasets closed and without the generation's restriction, whatever happens.
class UGeracaoCompras_Devolver
{
public:
    explicit UGeracaoCompras_Devolver(TDM1 &dm) : m_dm(dm) {}
    // Runs on normal return and on exceptions alike. The items are closed before the orders they
    // belong to.
    ~UGeracaoCompras_Devolver()
    {
        m_dm.zqItensCompras->Close();
        // An exception leaving a destructor would end the program, so a failure to remove the
        // condition is swallowed here.
        try {
            SQLRemoveWhere(*m_dm.zqCompras, false);
        } catch (...) {
            // closed before: nothing to undo
        }
        m_dm.zqCompras->Close();
    }

private:
    TDM1 &m_dm;
};

} // namespace

Currency QuantidadeAcimaMinimoCompra(const QString &texto)
{
    bool ok = false;
    const Currency v = Currency::fromBrazilian(texto.trimmed(), &ok);
    // Unreadable text counts as no margin, so the search then falls back to the plain minimum.
    return ok ? v.rounded(4) : Currency();
}

QList<TCandidatoCompra> CarregarProdutosCompra(TConexao &conexao, bool somenteMinimo, Currency acima,
                                               qint64 idFornecedor)
{
    // A null minimum counts as 0. With a minimum of 10 and a margin of 2.5, a stock of 12.5 is
    // listed and one of 12.6 is not.
    QString sql =
        QStringLiteral("SELECT pr.idProduto, pr.nome, pre.estoque, pr.EstoqueMin, pe.idPessoa, pr.valCompra,\n"
                       "  pe.razaoSocial\n"
                       "FROM produtos pr\n"
                       "INNER JOIN produtos_estoque pre ON pre.idProduto = pr.idProduto\n"
                       "INNER JOIN fornecedor_produtos fp ON fp.idProduto = pr.idProduto\n"
                       "INNER JOIN pessoas pe ON pe.idPessoa = fp.idPessoa\n"
                       "WHERE pre.estoque <= COALESCE(pr.EstoqueMin, 0) + :acima\n");
    if (idFornecedor > 0) {
        sql += QStringLiteral("  AND fp.idPessoa = :fornecedor\n");
    }
    // One row per product and supplier, however many codes of that supplier it is linked to.
    sql += QStringLiteral("GROUP BY pe.idPessoa, pr.idProduto, pr.nome, pre.estoque, pr.EstoqueMin, pr.valCompra, "
                          "pe.razaoSocial\n"
                          "ORDER BY pe.idPessoa, pr.nome, pr.idProduto");
    QSqlQuery q = P::NovaConsulta(conexao);
    // Keeps decimal columns from passing through floating point, so stock and prices arrive with
    // their exact digits.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    P::Preparar(q, sql);
    q.bindValue(QStringLiteral(":acima"), P::Moeda(somenteMinimo ? Currency() : acima));
    // Must repeat the condition under which the placeholder was added to the text above; binding
    // and SQL have to agree.
    if (idFornecedor > 0) {
        q.bindValue(QStringLiteral(":fornecedor"), P::Inteiro(idFornecedor));
    }
    P::Executar(q);
    QList<TCandidatoCompra> r;
    while (q.next()) {
        TCandidatoCompra c;
        // Columns are read by position, so a change to the SELECT list has to be mirrored here.
        // QtdeCompra is not read and stays at zero until the caller sets it.
        c.idProduto = P::LerInteiro(q.value(0));
        c.nome = P::LerTexto(q.value(1));
        c.estoque = P::LerMoeda(q.value(2));
        c.estoqueMin = P::LerMoeda(q.value(3));
        c.idFornecedor = P::LerInteiro(q.value(4));
        c.ValUn = P::LerMoeda(q.value(5));
        c.razaoSocial = P::LerTexto(q.value(6));
        r << c;
    }
    return r;
}

int GerarPedidosCompra(TDM1 &dm, const QList<TCandidatoCompra> &candidatos, const QDateTime &agora)
{
    TConexao &c = *dm.ZConnection;
    // Declared before the guard, so on leaving the guard closes the datasets first and the unit of
    // work ends after that.
    TUnidadeTrabalho unidade(c);
    UGeracaoCompras_Devolver devolver(dm);
    TDataSet &compras = *dm.zqCompras;
    TDataSet &itens = *dm.zqItensCompras;
    int pedidos = 0;
    qint64 fornecedor = -1;
    int item = 0;
    Currency total;
    for (const TCandidatoCompra &cand : candidatos) {
        // Skipped before the supplier is compared, so a supplier whose rows are all without
        // quantity gets no empty order.
        if (cand.QtdeCompra <= Currency()) {
            continue;
        }
        // The dataset is opened only when there is something to buy, and the false condition
        // brings in no existing orders, just an empty set to append to.
        if (pedidos == 0) {
            if (!AddSQLCondition(compras, QStringLiteral("(1=2)"))) {
                throw Exception(QStringLiteral("Não foi possível abrir os pedidos de compras."));
            }
        }
        // Rows of one supplier must be adjacent: suppliers 3, 3, 8 give two orders, while 3, 8, 3
        // would give three.
        if (cand.idFornecedor != fornecedor) {
            // The items stay closed while the new order is appended and are opened again once Post
            // has given it an id.
            itens.Close();
            compras.Append();
            AplicarPadroesColunas(compras, c, QStringLiteral("compras"));
            compras.FieldByName(QStringLiteral("idPessoa"))->SetAsInt64(cand.idFornecedor);
            compras.FieldByName(QStringLiteral("status"))->SetAsString(QStringLiteral("A"));
            compras.FieldByName(QStringLiteral("dtEmissao"))->SetValue(agora.date());
            compras.FieldByName(QStringLiteral("hrEmissao"))->SetValue(agora.time());
            compras.Post();
            if (compras.FieldByName(QStringLiteral("idCompra"))->AsInt64() <= 0) {
                throw Exception(QStringLiteral("O pedido de compra não recebeu um código."));
            }
            itens.Open();
            fornecedor = cand.idFornecedor;
            item = 0;
            total = Currency();
            ++pedidos;
        }
        // Two items of 3 x 2.50 and 2 x 4.00 give subtotals of 7.50 and 8.00, and the order's
        // total goes from 7.50 to 15.50.
        const Currency subTotal = cand.QtdeCompra * cand.ValUn;
        itens.Append();
        AplicarPadroesColunas(itens, c, QStringLiteral("itens_compras"));
        itens.FieldByName(QStringLiteral("idCompra"))
            ->SetAsInt64(compras.FieldByName(QStringLiteral("idCompra"))->AsInt64());
        itens.FieldByName(QStringLiteral("idItem"))->SetAsInteger(++item);
        itens.FieldByName(QStringLiteral("idProduto"))->SetAsInt64(cand.idProduto);
        itens.FieldByName(QStringLiteral("qtde"))->SetAsCurrency(cand.QtdeCompra);
        itens.FieldByName(QStringLiteral("valUn"))->SetAsCurrency(cand.ValUn);
        itens.FieldByName(QStringLiteral("subTotal"))->SetAsCurrency(subTotal);
        itens.Post();
        total += subTotal;
        // The running total is posted after every item, so an order is already complete when the
        // supplier changes and needs no closing step.
        compras.Edit();
        compras.FieldByName(QStringLiteral("vTotal"))->SetAsCurrency(total);
        compras.Post();
    }
    // Reached only when no exception was raised; nothing is committed when no order was written.
    if (pedidos > 0) {
        unidade.Confirmar();
    }
    return pedidos;
}
