/*
 * Builds the SQL of the stock reports and computes the stock ABC curve. The statement builders run
 * nothing: they return lines of text with named markers and a map of the values to bind, and the
 * caller executes them. The two cross-tabs take two steps: one call reads the locations or price
 * tables, and the builder turns that list, in its order, into numbered columns. The curve is the
 * exception, since it runs its own three queries and ranks the products in memory. The entries and
 * exits and the curve share the same SQL fragments for which items count and when a movement
 * happened, so an edit to a fragment changes both.
 */
#include "stock/URelatoriosEstoque.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "stock/uEstoque.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace URelatoriosEstoque_sql {

// The text relies on the aliases m for the movement and i for the item. An item whose `cancelado`
// is NULL compares '' with 'N' and does not count, and neither does one whose operation code has
// no row in `cfops`, because EXISTS then finds nothing.
const char *const ItemContaRelatorio = "m.stMov = 'E' AND COALESCE(i.cancelado, '') = 'N' AND (i.codCfop IS NULL OR "
                              "i.codCfop = '' OR EXISTS (SELECT 1 FROM cfops cf WHERE cf.codCfop = i.codCfop AND "
                              "cf.estoque = 0))";

// The movement's moment; one stored without a time of day counts at the day's midnight, so that
// it is never left out of a period.
const char *const Momento = "ADDTIME(m.dtMovimentacao, COALESCE(m.hrMovimentacao, '00:00:00'))";

// Own production and kits count only when the setting computes them.
const char *const ProducaoNaoConta =
    "(COALESCE((SELECT cfg.valor FROM configuracoes cfg WHERE cfg.grupo = 'ESTOQUE' AND cfg.chave = "
    "'CALCULAR_PRODUCAO_PROPRIA'), 'N') = 'N' AND COALESCE(p.tpManufatura, '') <> 'T')";

// Gives the period bounds the form the server compares with Momento. Milliseconds are dropped, and
// an invalid date gives an empty text.
QString DataHora(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "m.tpNota IN (:pTipo0, ...)" with each code bound; empty for no codes.
QString CondicaoTipos(const QStringList &codigos, QVariantMap &parametros)
{
    if (codigos.isEmpty()) {
        return QString();
    }
    QStringList marcas;
    for (int n = 0; n < codigos.size(); ++n) {
        // The marker in the text carries the colon and the key in the map does not, so both are
        // made from one name. For the adjustment code the result is " AND m.tpNota IN (:pTipo0)"
        // with pTipo0 bound to "AJU".
        const QString nome = QStringLiteral("pTipo%1").arg(n);
        marcas << QLatin1Char(':') + nome;
        parametros.insert(nome, codigos.at(n));
    }
    return QStringLiteral(" AND m.tpNota IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Active rows of `tabela` among `marcados` (the first active ones when none is), by key, at most 7.
QList<TColunaRelatorio> Colunas(TConexao &conexao, const QString &tabela, const QString &chave,
                                const QString &nome, const QList<qint32> &marcados)
{
    // Table and column names cannot be bound as parameters, so they go into the text itself. They
    // must be fixed names from the code, as both callers pass, and not something a user typed.
    QStringList sql{QStringLiteral("SELECT %1, %2 FROM %3 WHERE `status` = 'A'").arg(chave, nome, tabela)};
    TDataSet q(&conexao);
    if (!marcados.isEmpty()) {
        QStringList marcas;
        // One marker per marked key: two keys give "IN (:pId0, :pId1)". The loop after SetSQL must
        // produce the same names in the same order.
        for (int n = 0; n < marcados.size(); ++n) {
            marcas << QStringLiteral(":pId%1").arg(n);
        }
        sql << QStringLiteral("  AND %1 IN (%2)").arg(chave, marcas.join(QStringLiteral(", ")));
    }
    // The limit applies after the sort, so with nine marked rows the seven lowest keys stay and
    // the other two are dropped without notice.
    sql << QStringLiteral("ORDER BY %1").arg(chave) << QStringLiteral("LIMIT %1").arg(MaxColunasRelatorio);
    q.SetSQL(sql);
    for (int n = 0; n < marcados.size(); ++n) {
        q.SetParam(QStringLiteral("pId%1").arg(n), marcados.at(n));
    }
    q.Open();
    QList<TColunaRelatorio> colunas;
    for (q.First(); !q.Eof(); q.Next()) {
        // A name such as "Loja Centro" becomes the title "Loja_Centro"; the key keeps its place as
        // the first selected column.
        colunas << TColunaRelatorio{q.Fields(0)->AsInteger(), q.Fields(1)->AsString().replace(QLatin1Char(' '),
                                                                                             QLatin1Char('_'))};
    }
    return colunas;
}

// The products of a report: the chosen one (the group and the status then do not apply), or
// those of the group and the status; by name.
void CondicoesProdutos(TSqlRelatorio &r, const TFiltroProdutos &filtro)
{
    // The lines are appended, so the caller must already have written the SELECT and a FROM that
    // names the products p. The (1=1) lets each optional condition start with AND, whichever of
    // them is present.
    r.SQL << QStringLiteral("WHERE (1=1)");
    if (filtro.IdProduto > 0) {
        r.SQL << QStringLiteral("  AND p.idProduto = :pIdProduto");
        r.Parametros.insert(QStringLiteral("pIdProduto"), filtro.IdProduto);
    } else {
        if (filtro.IdGrupo > 0) {
            r.SQL << QStringLiteral("  AND p.idgrupoProduto = :pIdGrupo");
            r.Parametros.insert(QStringLiteral("pIdGrupo"), filtro.IdGrupo);
        }
        if (!filtro.Status.isEmpty()) {
            r.SQL << QStringLiteral("  AND p.`status` = :pStatus");
            r.Parametros.insert(QStringLiteral("pStatus"), filtro.Status);
        }
    }
    // The key breaks ties between equal names, so that the row order is the same on each run.
    r.SQL << QStringLiteral("ORDER BY p.nome, p.idProduto");
}

} // namespace URelatoriosEstoque_sql

using namespace URelatoriosEstoque_sql;

QString SqlItemContaEstoque()
{
    // Hands out the same constant that the entries and exits and the ABC curve use, so a change to
    // the rule reaches all of them together.
    return QLatin1String(ItemContaRelatorio);
}

QStringList SqlBuscaProdutosEstoque(bool comManufatura)
{
    // The optional column is added last, so the other columns keep their positions in both forms.
    // The left joins keep products without a group or a stock row, and the OR chain needs just one
    // matching column, so a NULL in one of them does not hide the product.
    return {
        QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.tipo AS `tipo`, p.codBarras AS `Cod. Barras`, "
                       "p.nome AS `Nome`, p.referencia AS `Referência`, p.un AS `Unid.`, p.valVenda AS `Val. Venda`, "
                       "pe.estoque AS `Estoque`, g.descricao AS `grupo`, p.cstICMS, p.valAquisicao AS `vAquisicao`, "
                       "p.pICMS, p.custo AS `Custo`") +
            (comManufatura ? QStringLiteral(", p.tpManufatura AS `Tipo Manufatura`") : QString()),
        QStringLiteral("FROM produtos p"),
        QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("  LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto"),
        QStringLiteral("WHERE p.status = 'A'"),
        QStringLiteral("  AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%' OR p.nome LIKE "
                       "'%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%' OR pe.estoque LIKE '%%' OR p.referencia LIKE "
                       "'%%' OR g.descricao LIKE '%%' OR p.custo LIKE '%%')"),
        QStringLiteral("ORDER BY p.idProduto"),
    };
}

// Formats with the largest number of decimals and then cuts trailing zeros down to the smallest.
// With 2 and 3, 1234.5 becomes "1.234,500" and then "1.234,50".
QString TextoNumeroRelatorio(const Currency &valor, int minimo, int maximo)
{
    // The maximum is clamped first because it is the upper bound for the minimum, and std::clamp
    // needs its bounds in order. A call with 5 and 2 ends as 2 and 2.
    maximo = std::clamp(maximo, 0, 4);
    minimo = std::clamp(minimo, 0, maximo);
    QString s = valor.toBrazilian(maximo, true);
    if (maximo > minimo) {
        int corte = 0;
        // The cut is counted so that it stops at the decimals and cannot eat zeros of the whole
        // part: with 0 and 2, "100,00" loses two zeros, then the comma that is left, and ends as
        // "100".
        while (corte < maximo - minimo && s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
            ++corte;
        }
        if (s.endsWith(QLatin1Char(','))) {
            s.chop(1);
        }
    }
    return s;
}

QStringList CodigosAjuste()
{
    return {QStringLiteral("AJU")};
}

QStringList CodigosAvaria()
{
    return {QStringLiteral("AVA")};
}

// "SUC" is the type that Solicitacao::GerarMovimentacao writes, so goods handed out on internal
// requests are reported under Notas.
QStringList CodigosNota()
{
    return {QStringLiteral("CF"),  QStringLiteral("CMP"), QStringLiteral("CNF"), QStringLiteral("NF1"),
            QStringLiteral("NFe"), QStringLiteral("NFCe"), QStringLiteral("CFe"), QStringLiteral("NVC"),
            QStringLiteral("-"),   QStringLiteral("SUC"), QStringLiteral("VB")};
}

// SqlHistoricoTransferencia writes this code as a literal in its own text, so a change here has to
// be made there too.
QStringList CodigosTransferencia()
{
    return {QStringLiteral("TRA")};
}

// ---- stock per location ----

QList<TColunaRelatorio> LocaisEstoquePorLocal(TConexao &conexao, const QList<qint32> &marcados)
{
    return Colunas(conexao, QStringLiteral("estoque"), QStringLiteral("idEstoque"), QStringLiteral("descricao"),
                   marcados);
}

TSqlRelatorio SqlEstoquePorLocal(const QList<TColunaRelatorio> &locais, const TFiltroEstoquePorLocal &filtro)
{
    TSqlRelatorio r;
    // The total column asks for the figure with an empty parameter name, and each location column
    // passes the name of its own parameter.
    QString colunas = QStringLiteral("SELECT CONCAT(LPAD(p.idProduto, 8, '0'), '-', p.nome) AS produto, %1 AS total")
                          .arg(SqlFiguraEstoque(QString()));
    // Columns are numbered from 1 while the list starts at 0, so locais.at(0) is loc1 bound
    // through pLoc1. Whoever reads the rows must use the same list, in the same order, for the
    // captions.
    for (int n = 0; n < locais.size() && n < MaxColunasRelatorio; ++n) {
        const QString parametro = QStringLiteral("pLoc%1").arg(n + 1);
        colunas += QStringLiteral(", %1 AS loc%2").arg(SqlFiguraEstoque(parametro)).arg(n + 1);
        r.Parametros.insert(parametro, locais.at(n).Id);
    }
    r.SQL << colunas << QStringLiteral("FROM produtos p")
          << QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto");
    // This call closes the text with the ORDER BY, so nothing can be appended to r.SQL after it.
    CondicoesProdutos(r, filtro);
    return r;
}

// ---- transfer history ----

TSqlRelatorio SqlHistoricoTransferencia(const TFiltroTransferencia &filtro)
{
    TSqlRelatorio r;
    // A transfer is stored as two movements with the same uuId, an exit ('S') and an entry ('E').
    // The exit, mo and io, drives the query and gives the origin; the entry, me and ie, gives the
    // destination.
    r.SQL << QStringLiteral("SELECT DATE_FORMAT(mo.dtMovimentacao, '%d/%m/%y') AS dtMovimentacao, "
                            "CONCAT(LPAD(p.idProduto, 6, '0'), '-', p.nome) AS produto, io.qtde, "
                            "CONCAT(eo.idEstoque, '-', eo.descricao) AS origem, "
                            "CONCAT(ed.idEstoque, '-', ed.descricao) AS destino")
          << QStringLiteral("FROM movimentacao mo")
          << QStringLiteral("  JOIN itens io ON io.idMovimentacao = mo.idMovimentacao")
          << QStringLiteral("  JOIN estoque eo ON eo.idEstoque = io.idEstoque")
          << QStringLiteral("  JOIN produtos p ON p.idProduto = io.idProduto")
          // The entry of the same transfer; its items are written in the exit's order, so the
          // item number pairs them even when one product occurs twice.
          << QStringLiteral("  JOIN movimentacao me ON me.uuId = mo.uuId AND me.tpNota = 'TRA' AND me.modoMov = 'E' "
                            "AND me.idMovimentacao <> mo.idMovimentacao")
          << QStringLiteral("  JOIN itens ie ON ie.idMovimentacao = me.idMovimentacao AND ie.idItem = io.idItem AND "
                            "ie.idProduto = io.idProduto")
          << QStringLiteral("  JOIN estoque ed ON ed.idEstoque = ie.idEstoque")
          << QStringLiteral("WHERE mo.tpNota = 'TRA' AND mo.modoMov = 'S'")
          << QStringLiteral("  AND mo.dtMovimentacao BETWEEN :pInicio AND :pFim");
    // The bounds are plain days and BETWEEN includes both, so movements of the first and the last
    // day are listed.
    r.Parametros.insert(QStringLiteral("pInicio"), filtro.Inicio.toString(QStringLiteral("yyyy-MM-dd")));
    r.Parametros.insert(QStringLiteral("pFim"), filtro.Fim.toString(QStringLiteral("yyyy-MM-dd")));
    if (filtro.IdOrigem > 0) {
        r.SQL << QStringLiteral("  AND io.idEstoque = :pOrigem");
        r.Parametros.insert(QStringLiteral("pOrigem"), filtro.IdOrigem);
    }
    // The destination is tested on the entry's item and the origin on the exit's item, because
    // each side stores just its own location.
    if (filtro.IdDestino > 0) {
        r.SQL << QStringLiteral("  AND ie.idEstoque = :pDestino");
        r.Parametros.insert(QStringLiteral("pDestino"), filtro.IdDestino);
    }
    if (filtro.IdProduto > 0) {
        r.SQL << QStringLiteral("  AND io.idProduto = :pIdProduto");
        r.Parametros.insert(QStringLiteral("pIdProduto"), filtro.IdProduto);
    }
    // Qualified names: the date column, not the formatted text of the same name.
    switch (filtro.Ordem) {
    // Each order ends with the item number, so two lines of one transfer with the same product
    // keep their sequence.
    case TOrdemTransferencia::Origem:
        r.SQL << QStringLiteral("ORDER BY io.idEstoque, p.idProduto, mo.dtMovimentacao, io.idItem");
        break;
    case TOrdemTransferencia::Destino:
        r.SQL << QStringLiteral("ORDER BY ie.idEstoque, p.idProduto, mo.dtMovimentacao, io.idItem");
        break;
    case TOrdemTransferencia::Data:
        r.SQL << QStringLiteral("ORDER BY mo.dtMovimentacao, p.idProduto, mo.idMovimentacao, io.idItem");
        break;
    case TOrdemTransferencia::Produto:
        r.SQL << QStringLiteral("ORDER BY p.idProduto, io.idEstoque, mo.dtMovimentacao, io.idItem");
        break;
    }
    return r;
}

// ---- entries and exits per product ----

TSqlRelatorio SqlEntradaSaidaProdutos(const TFiltroEntradaSaida &filtro)
{
    TSqlRelatorio r;
    QStringList codigos;
    switch (filtro.Tipo) {
    case TTipoEntradaSaida::Todos:
        break;
    case TTipoEntradaSaida::Ajuste:
        codigos = CodigosAjuste();
        break;
    case TTipoEntradaSaida::Avarias:
        codigos = CodigosAvaria();
        break;
    case TTipoEntradaSaida::Notas:
        codigos = CodigosNota();
        break;
    case TTipoEntradaSaida::Transferencias:
        codigos = CodigosTransferencia();
        break;
    }
    // Also fills r.Parametros with the type codes. The text is reused in every subquery below, and
    // a named marker may appear several times with one bound value.
    const QString tipos = CondicaoTipos(codigos, r.Parametros);
    // The condition uses the alias i, which both the item and the component subqueries give to
    // their table; renaming it in one of them would break this shared text.
    const QString local = filtro.IdEstoque > 0 ? QStringLiteral(" AND i.idEstoque = :pIdEstoque") : QString();
    if (filtro.IdEstoque > 0) {
        r.Parametros.insert(QStringLiteral("pIdEstoque"), filtro.IdEstoque);
    }
    r.Parametros.insert(QStringLiteral("pInicio"), DataHora(filtro.Inicio));
    r.Parametros.insert(QStringLiteral("pFim"), DataHora(filtro.Fim));

    // The stock items of the product and the components it gave, each summed under `quando`.
    const auto itens = [&](const QString &valor, const QString &quando) {
        // The arguments go in through one arg call, so inserted SQL is not scanned again for %
        // markers. COALESCE turns the NULL that SUM gives over no rows into 0, without which the
        // balances would become NULL.
        return QStringLiteral("COALESCE((SELECT SUM(%1) FROM itens i JOIN movimentacao m ON m.idMovimentacao = "
                              "i.idMovimentacao WHERE i.idProduto = p.idProduto AND %2 AND %3%4%5), 0)")
            .arg(valor, QLatin1String(ItemContaRelatorio), quando, local, tipos);
    };
    // Components count as leaving the stock whatever the movement's modoMov, so they are
    // subtracted from the opening balance and added to the exits.
    const auto componentes = [&](const QString &quando) {
        return QStringLiteral("COALESCE((SELECT SUM(i.qtde) FROM itens_composicao i JOIN movimentacao m ON "
                              "m.idMovimentacao = i.idMovimentacao WHERE i.idProduto = p.idProduto AND %1%2%3), 0)")
            .arg(quando, local, tipos);
    };
    // Strictly before the start, while the period includes its start, so a movement at that exact
    // moment is counted once. With a period starting at midnight, a movement of that day without a
    // time falls inside it.
    const QString antes = QLatin1String(Momento) + QStringLiteral(" < :pInicio");
    const QString durante = QLatin1String(Momento) + QStringLiteral(" BETWEEN :pInicio AND :pFim");
    // Whatever is not an entry leaves the stock, as the triggers count it, so the final balance
    // agrees with the stock figure.
    const QString saldoInicial =
        QStringLiteral("(%1 - %2)")
            .arg(itens(QStringLiteral("IF(COALESCE(m.modoMov, '') = 'E', 1, -1) * i.qtde"), antes), componentes(antes));
    const QString entrada = itens(QStringLiteral("IF(COALESCE(m.modoMov, '') = 'E', i.qtde, 0)"), durante);
    // Exits are the non-entry items plus the components. With an opening balance of 10, entries of
    // 5, exit items of 2 and components of 3, this is 5 and the final balance is 10 + 5 - 5 = 10.
    const QString saida = QStringLiteral("(%1 + %2)")
                              .arg(itens(QStringLiteral("IF(COALESCE(m.modoMov, '') = 'E', 0, i.qtde)"), durante),
                                   componentes(durante));

    // The figures are computed in an inner query because MySQL does not let a select list do
    // arithmetic on its own aliases; the outer one can add and subtract them by name.
    r.SQL << QStringLiteral("SELECT idProduto, descricao, nome, saldoInicial, entrada, saida, "
                            "saldoInicial + entrada - saida AS saldoFinal FROM (")
          << QStringLiteral("SELECT p.idProduto, g.descricao, p.nome, %1 AS saldoInicial, %2 AS entrada, %3 AS saida")
                 .arg(saldoInicial, entrada, saida)
          << QStringLiteral("FROM produtos p")
          << QStringLiteral("  JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto")
          << QStringLiteral("WHERE (1=1)");
    if (filtro.IdGrupo > 0) {
        r.SQL << QStringLiteral("  AND p.idgrupoProduto = :pIdGrupo");
        r.Parametros.insert(QStringLiteral("pIdGrupo"), filtro.IdGrupo);
    }
    // Unlike in CondicoesProdutos, the conditions add up here: a chosen product that is not in the
    // chosen group or status gives an empty report.
    if (filtro.IdProduto > 0) {
        r.SQL << QStringLiteral("  AND p.idProduto = :pIdProduto");
        r.Parametros.insert(QStringLiteral("pIdProduto"), filtro.IdProduto);
    }
    if (!filtro.Status.isEmpty()) {
        r.SQL << QStringLiteral("  AND p.status = :pStatus");
        r.Parametros.insert(QStringLiteral("pStatus"), filtro.Status);
    }
    // MySQL requires a name for a derived table, hence the t.
    r.SQL << QStringLiteral(") t") << QStringLiteral("ORDER BY descricao, nome, idProduto");
    return r;
}

// ---- prices per product ----

QList<TColunaRelatorio> TabelasPrecosPorProduto(TConexao &conexao, const QList<qint32> &marcadas)
{
    return Colunas(conexao, QStringLiteral("tabela_precos"), QStringLiteral("idTabelaPreco"), QStringLiteral("nome"),
                   marcadas);
}

TSqlRelatorio SqlPrecosPorProduto(const QList<TColunaRelatorio> &tabelas, const TFiltroPrecosPorProduto &filtro)
{
    TSqlRelatorio r;
    QString colunas =
        QStringLiteral("SELECT CONCAT(LPAD(p.idProduto, 5, '0'), '-', p.nome) AS produto, p.valVenda AS valVenda");
    for (int n = 0; n < tabelas.size() && n < MaxColunasRelatorio; ++n) {
        // With tiers of 1 unit at 10,00 and 12 units at 9,00 the column shows 10,00; two tiers of
        // the same quantity give the cheaper one. The number ties parameter pTabela1 to column p1
        // and to the first table of the list.
        const QString parametro = QStringLiteral("pTabela%1").arg(n + 1);
        // A table may price one product in tiers by quantity: its base price is the first tier.
        colunas += QStringLiteral(", (SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto AND "
                                  "pr.idTabelaPreco = :%1 ORDER BY pr.qtde, pr.valVenda LIMIT 1) AS p%2")
                       .arg(parametro)
                       .arg(n + 1);
        r.Parametros.insert(parametro, tabelas.at(n).Id);
    }
    r.SQL << colunas << QStringLiteral("FROM produtos AS p")
          << QStringLiteral("  LEFT JOIN grupo_produtos AS gp ON (gp.idgrupoProduto = p.idgrupoProduto)");
    CondicoesProdutos(r, filtro);
    return r;
}

// ---- stock ABC curve ----

namespace URelatoriosEstoque_curva {

// The curve's three statements: the counted products by key, and the period's net item and
// component quantities per product, each one aggregate over the period's rows. Joined to the
// products in one statement, the aggregates were run again for every product (the server
// splits a grouped derived table by its join key), which cost a pass per product; apart, each
// runs once and the products take their figures from them here.
struct Consultas
{
    // CalcularCurvaAbc reads the columns by position: key, name, purchase value, sale value and
    // the flag of products that do not count.
    QString Produtos;
    QString Itens;
    QString Componentes;
    // One map serves the three statements, though the product list names no parameter; Abrir looks
    // the values up by name.
    QVariantMap Parametros;
};

Consultas Montar(const TFiltroCurvaAbc &filtro)
{
    using namespace URelatoriosEstoque_sql;
    Consultas c;
    c.Parametros.insert(QStringLiteral("pInicio"), DataHora(filtro.Inicio));
    c.Parametros.insert(QStringLiteral("pFim"), DataHora(filtro.Fim));
    QString localItens;
    QString localComponentes;
    // The same location condition is written twice because the two tables carry different aliases,
    // i and ic; both use one parameter.
    if (filtro.IdEstoque > 0) {
        localItens = QStringLiteral(" AND i.idEstoque = :pIdEstoque");
        localComponentes = QStringLiteral(" AND ic.idEstoque = :pIdEstoque");
        c.Parametros.insert(QStringLiteral("pIdEstoque"), filtro.IdEstoque);
    }
    // The inner join drops products without a group along with the service groups. The order by
    // key matters later: the stable sort keeps it between products of equal measure.
    c.Produtos = QStringLiteral("SELECT p.idProduto, p.nome, p.valAquisicao, p.valVenda, IF(%1, 1, 0) AS naoConta "
                                "FROM produtos p JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto AND "
                                "g.tipo <> 'S' WHERE p.status = 'A' ORDER BY p.idProduto")
                     .arg(QLatin1String(ProducaoNaoConta));
    c.Itens = QStringLiteral("SELECT i.idProduto, SUM(IF(COALESCE(m.modoMov, '') = 'E', 1, -1) * i.qtde) AS qtde FROM "
                             "itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE %1 AND %2 "
                             "BETWEEN :pInicio AND :pFim%3 GROUP BY i.idProduto")
                  .arg(QLatin1String(ItemContaRelatorio), QLatin1String(Momento), localItens);
    c.Componentes = QStringLiteral("SELECT ic.idProduto, SUM(ic.qtde) AS qtde FROM itens_composicao ic JOIN "
                                   "movimentacao m ON m.idMovimentacao = ic.idMovimentacao WHERE %1 BETWEEN :pInicio "
                                   "AND :pFim%2 GROUP BY ic.idProduto")
                        .arg(QLatin1String(Momento), localComponentes);
    return c;
}

QSqlQuery Abrir(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    QSqlQuery q(conexao.Db());
    // Rows are read once and forward, so the driver need not keep them for going back. This and
    // the precision policy have to be set before the statement runs; high precision brings
    // decimals as text, which Valor parses without passing through a double.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecNamedSQL(q, sql, [&parametros](const QString &nome) { return parametros.value(nome); });
    return q;
}

Currency Valor(const QVariant &v)
{
    // NULL counts as zero, so a product without a purchase or sale value measures 0 at cost or at
    // sale.
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// Product key to its quantity, from one aggregate statement.
QHash<qint64, Currency> Somas(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    QSqlQuery q = Abrir(conexao, sql, parametros);
    QHash<qint64, Currency> somas;
    while (q.next()) {
        // The statements group by product, so each key comes once and no insert replaces another.
        // A product without movement is missing from the hash, and the caller takes 0 for it.
        somas.insert(q.value(0).toLongLong(), Valor(q.value(1)));
    }
    return somas;
}

struct Medida
{
    qint64 id;
    QString nome;
    Currency valor;
};

TLinhaCurvaAbc Linha(qint64 id, const QString &nome, const Currency &v, const Currency &p, const Currency &a)
{
    return TLinhaCurvaAbc{id, nome.left(50), v.rounded(2), p.rounded(2), a.rounded(2)};
}

Currency Parte(const Currency &v, const Currency &total)
{
    // Multiplying first keeps the decimals: 1 of 3 gives 33.3333, where 0.3333 times 100 would
    // give 33.33. A total of zero, as when nothing moved in the period, gives 0 instead of a
    // division by zero.
    return total > Currency(0) ? (v * 100) / total : Currency(0);
}

} // namespace URelatoriosEstoque_curva

QList<TLinhaCurvaAbc> CalcularCurvaAbc(TConexao &conexao, const TFiltroCurvaAbc &filtro)
{
    using namespace URelatoriosEstoque_curva;
    const Consultas sql = Montar(filtro);
    const QHash<qint64, Currency> itens = Somas(conexao, sql.Itens, sql.Parametros);
    const QHash<qint64, Currency> componentes = Somas(conexao, sql.Componentes, sql.Parametros);
    // A product whose stock went down in the period is out of the ranking and of the total; the
    // others are measured in quantity or at their price, each measure kept at four decimals.
    // Own production and kits that the setting does not compute count 0.
    std::vector<Medida> medidas;
    Currency total;
    QSqlQuery q = Abrir(conexao, sql.Produtos, sql.Parametros);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // Net items of 8 and components of 3 give 5; net items of 2 would give -1 and drop the
        // product. The flag sets 0 before that test, so an uncounted product stays in the ranking
        // with 0 even if its quantity fell.
        const Currency qtde =
            q.value(4).toInt() != 0 ? Currency(0) : itens.value(id, Currency()) - componentes.value(id, Currency());
        if (qtde < Currency(0)) {
            continue;
        }
        Currency v = qtde;
        if (filtro.Tipo == TTipoCurvaAbc::Custo) {
            v = Valor(q.value(2)) * qtde;
        } else if (filtro.Tipo == TTipoCurvaAbc::Venda) {
            v = Valor(q.value(3)) * qtde;
        }
        // The total takes in every ranked product, shown or not, since the shares and the "Outros"
        // row are measured against it.
        total += v;
        medidas.push_back(Medida{id, q.value(1).toString(), v});
    }
    std::stable_sort(medidas.begin(), medidas.end(), [](const Medida &a, const Medida &b) { return a.valor > b.valor; });

    QList<TLinhaCurvaAbc> linhas;
    // N may exceed the number of ranked products, so the smaller one bounds the loop; zero or less
    // shows them all.
    const size_t exibidos = filtro.Exibidos > 0 ? std::min(medidas.size(), size_t(filtro.Exibidos)) : medidas.size();
    Currency soma;
    Currency acumulado;
    for (size_t n = 0; n < exibidos; ++n) {
        const Medida &m = medidas[n];
        const Currency p = Parte(m.valor, total);
        soma += m.valor;
        acumulado += p;
        linhas << Linha(m.id, m.nome, m.valor, p, acumulado);
    }
    // The rest is what the shown rows leave of the total: with 200 in all and 150 shown, "Outros"
    // gets 50 and 25 percent. The row is added even when nothing is left over.
    if (filtro.Exibidos > 0) {
        const Currency v = total - soma;
        const Currency p = Parte(v, total);
        acumulado += p;
        linhas << Linha(0, QStringLiteral("Outros"), v, p, acumulado);
    }
    return linhas;
}

QString TituloCurvaAbc(int exibidos)
{
    if (exibidos <= 0) {
        return QStringLiteral("Todos os Produtos");
    }
    QString extenso = ValueInWords(Currency(exibidos), false).trimmed();
    // Indexing the first letter needs a text that is not empty; just that letter is raised, as in
    // "Top Dez".
    if (!extenso.isEmpty()) {
        extenso[0] = extenso.at(0).toUpper();
    }
    return QStringLiteral("Top ") + extenso + QStringLiteral(" produtos do estoque");
}

QString LegendaCurvaAbc(TTipoCurvaAbc tipo)
{
    switch (tipo) {
    // Quantity leaves the switch and takes the final return, which also covers a value outside the
    // enumeration.
    case TTipoCurvaAbc::Quantidade:
        break;
    case TTipoCurvaAbc::Custo:
        return QStringLiteral("V. Custo");
    case TTipoCurvaAbc::Venda:
        return QStringLiteral("V. Venda");
    }
    return QStringLiteral("Quant.");
}
