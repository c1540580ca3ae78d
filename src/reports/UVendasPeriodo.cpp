/*
 * Builds the statements for the finished sales of a period and for their items, and reads the
 * items back sale by sale. The two period statements share joins, conditions and the order by
 * idVenda, so their results can be walked side by side. ItensDaVendaPeriodo moves the item dataset
 * forward in step with the sales, which therefore have to be asked for in ascending id order.
 */
#include "reports/UVendasPeriodo.h"

#include "core/DinheiroDoBanco.h"
#include "core/UDataSet.h"

#include <algorithm>

namespace {

// The sale with its customer, seller and plan, as the conditions and the sales' columns read them.
void UVendasPeriodo_Filtro(TSqlRelatorio &r)
{
    // Left joins keep a sale whose customer, seller or plan has no row. The conditions use c and
    // pl, so these lines must come before them.
    r.SQL << QStringLiteral("  FROM vendas v") << QStringLiteral("  LEFT JOIN pessoas c ON c.idPessoa = v.idCliente")
          << QStringLiteral("  LEFT JOIN pessoas vd ON vd.idPessoa = v.idVendedor")
          << QStringLiteral("  LEFT JOIN plano_vendas pl ON pl.idPlanoVenda = v.idPlanoVenda");
}

// The report's conditions, for the sales and for their items alike.
void UVendasPeriodo_Condicoes(const TFiltroVendasPeriodo &f, TSqlRelatorio &r)
{
    // A sale with a null or zero total is left out.
    r.SQL << QStringLiteral(" WHERE v.status = 'F'") << QStringLiteral("   AND v.vTotal > 0");
    if (f.IdVendedor) {
        r.SQL << QStringLiteral("   AND v.idVendedor = :idVendedor");
        r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
    }
    if (f.IdCliente) {
        r.SQL << QStringLiteral("   AND v.idCliente = :idCliente");
        r.Parametros.insert(QStringLiteral("idCliente"), *f.IdCliente);
    }
    if (f.IdClassificacao) {
        r.SQL << QStringLiteral("   AND c.idClassificacao = :idClassificacao");
        r.Parametros.insert(QStringLiteral("idClassificacao"), *f.IdClassificacao);
    }
    switch (f.Plano) {
    case TFiltroVendasPeriodo::AVista:
        r.SQL << QStringLiteral("   AND pl.entradaMin = 100");
        break;
    case TFiltroVendasPeriodo::APrazo:
        r.SQL << QStringLiteral("   AND pl.entradaMin <> 100");
        break;
    case TFiltroVendasPeriodo::UmPlano:
        r.SQL << QStringLiteral("   AND v.idPlanoVenda = :idPlanoVenda");
        r.Parametros.insert(QStringLiteral("idPlanoVenda"), f.IdPlanoVenda);
        break;
    case TFiltroVendasPeriodo::Todos:
        break;
    }
    // The days as a plain range of the column (its index), the moment inside them.
    r.SQL << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim");
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
    r.Parametros.insert(QStringLiteral("fim"), f.Fim);
}

// The item columns of the report.
void UVendasPeriodo_ColunasItem(TSqlRelatorio &r)
{
    // Follows a SELECT begun by the caller. In LUCROREAL the discount is taken once for the line,
    // not per unit: 2 units at 50, acquisition 30, cost 5, tax 10% and discount 4 give 2 * (50 -
    // 30 - 5 - 5) - 4 = 16.
    r.SQL << QStringLiteral("       iv.idItem, pr.nome, pr.un, iv.qtde, iv.valUn, iv.vDesconto, iv.vTotal,")
          << QStringLiteral("       iv.qtde * COALESCE(iv.vAquisicao, 0) AS CustoTotal,")
          // Exact in SQL (the division by 100 only moves the point): the report rounds the
          // amounts once as it reads them, an exact half to the even decimal, where ROUND would
          // take it away from zero.
          << QStringLiteral("       iv.qtde * (iv.valUn - COALESCE(iv.vAquisicao, 0) - COALESCE(iv.custoUn, 0)")
          << QStringLiteral("             - iv.valUn * COALESCE(pr.pImpVenda, 0) / 100) - COALESCE(iv.vDesconto, 0)")
          << QStringLiteral("         AS LUCROREAL,")
          << QStringLiteral("       iv.qtde * COALESCE(iv.custoUn, 0) AS CustoEmpresa");
}

} // namespace

TSqlRelatorio SqlVendasPeriodo(const TFiltroVendasPeriodo &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT v.idVenda, v.idCliente, c.razaoSocial AS Cliente, c.tel, c.cel, v.idVendedor,")
          << QStringLiteral(
                 "       vd.razaoSocial AS Vendedor, v.comissao, v.idPlanoVenda, pl.nome AS plano, v.status,")
          << QStringLiteral(
                 "       v.dtVenda, v.pDesconto, v.vDesconto, v.vEntrada, v.qtdeParcelas, v.vParcela, v.subtotal,")
          << QStringLiteral("       v.vTotal");
    UVendasPeriodo_Filtro(r);
    UVendasPeriodo_Condicoes(f, r);
    r.SQL << QStringLiteral(" ORDER BY v.idVenda");
    return r;
}

TSqlRelatorio SqlItensVendasPeriodo(const TFiltroVendasPeriodo &f)
{
    TSqlRelatorio r;
    // ItensDaVendaPeriodo needs idVenda to tell where a sale's items begin and end.
    r.SQL << QStringLiteral("SELECT v.idVenda,");
    UVendasPeriodo_ColunasItem(r);
    UVendasPeriodo_Filtro(r);
    r.SQL << QStringLiteral("  JOIN itens_vendas iv ON iv.idVenda = v.idVenda")
          << QStringLiteral("  LEFT JOIN produtos pr ON pr.idProduto = iv.idProduto");
    UVendasPeriodo_Condicoes(f, r);
    // By sale only: with the item too the server copies the whole join into a temporary table and
    // sorts it, which grows faster than the period; a sale's few items are put in order as read.
    r.SQL << QStringLiteral(" ORDER BY v.idVenda");
    return r;
}

// Leaves the dataset on the first item of the next sale, or at the end, ready for the next call.
// Asking again for an earlier sale gives an empty list, as the cursor does not go back; so does a
// closed dataset.
QVector<TItemVendaPeriodo> ItensDaVendaPeriodo(TDataSet &itens, qint64 idVenda)
{
    QVector<TItemVendaPeriodo> r;
    if (!itens.Active()) {
        return r;
    }
    const TField *venda = itens.FieldByName(QStringLiteral("idVenda"));
    // Passes over items of sales that were not asked for. If the sale has no items, the cursor
    // stops at a later sale and the loop below adds nothing.
    while (!itens.Eof() && venda->AsInt64() < idVenda) {
        itens.Next();
    }
    // The fields are looked up once, before the loop, and read the current row after each Next.
    const auto campo = [&itens](const char *nome) { return itens.FieldByName(QLatin1String(nome)); };
    const TField *idItem = campo("idItem");
    const TField *nome = campo("nome");
    const TField *un = campo("un");
    const TField *qtde = campo("qtde");
    const TField *valUn = campo("valUn");
    const TField *vDesconto = campo("vDesconto");
    const TField *vTotal = campo("vTotal");
    const TField *custoTotal = campo("CustoTotal");
    const TField *lucroReal = campo("LUCROREAL");
    const TField *custoEmpresa = campo("CustoEmpresa");
    const auto valor = [](const TField *f) { return DinheiroDoBanco(f->Value()); };
    for (; !itens.Eof() && venda->AsInt64() == idVenda; itens.Next()) {
        r.append(TItemVendaPeriodo{idItem->AsInt64(), nome->AsString(), un->AsString(), valor(qtde), valor(valUn),
                                   valor(vDesconto), valor(vTotal), valor(custoTotal), valor(lucroReal),
                                   valor(custoEmpresa)});
    }
    // Needed because the period statement orders by sale alone.
    std::stable_sort(r.begin(), r.end(),
                     [](const TItemVendaPeriodo &a, const TItemVendaPeriodo &b) { return a.IdItem < b.IdItem; });
    return r;
}

// Picks the items by sale id alone, without the status, total or period conditions of the filtered
// overload.
TSqlRelatorio SqlItensVendasPeriodo(qint64 idVenda)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT");
    UVendasPeriodo_ColunasItem(r);
    r.SQL << QStringLiteral("  FROM itens_vendas iv")
          << QStringLiteral("  LEFT JOIN produtos pr ON pr.idProduto = iv.idProduto")
          << QStringLiteral(" WHERE iv.idVenda = :idVenda") << QStringLiteral(" ORDER BY iv.idItem");
    r.Parametros.insert(QStringLiteral("idVenda"), idVenda);
    return r;
}

TSqlRelatorio SqlVendedorDoOperador(qint32 idOperador)
{
    TSqlRelatorio r;
    // Can give several rows, the lowest idSetor first; a person linked through two sectors appears
    // twice.
    r.SQL << QStringLiteral("SELECT p.idPessoa, p.razaoSocial") << QStringLiteral("  FROM setores_por_operador s")
          << QStringLiteral("  JOIN pessoas p ON p.idPessoa = s.idPessoa")
          << QStringLiteral(" WHERE s.idOperador = :idOperador") << QStringLiteral("   AND p.tpVendedor = 'S'")
          << QStringLiteral(" ORDER BY s.idSetor, p.idPessoa");
    r.Parametros.insert(QStringLiteral("idOperador"), idOperador);
    return r;
}

QString TextoComissaoVenda(Currency comissao, Currency vTotal)
{
    // A total of zero or less gives 0% and avoids dividing by zero. A commission of 15 on 300
    // gives 15 * 100 / 300 = 5, printed as "5,00% 15,00$".
    const Currency parte = vTotal > Currency() ? comissao * Currency(100) / vTotal : Currency();
    return parte.toFixed(2, QLatin1Char(',')) + QStringLiteral("% ") + comissao.toFixed(2, QLatin1Char(',')) +
           QLatin1Char('$');
}
