/*
 * Finds products for a stock movement and checks whether there is enough stock for it. Three thin
 * builders pass a filter to one SQL assembler, which returns the statement with the parameters it
 * names; the single TEstoque object settles the stock location and price table, picks a builder
 * and runs the result. A typed code is first tried directly, while an empty or ambiguous one goes
 * to the installed dialogs; either way the row is copied by column alias into a TProdutoDto, whose
 * ID is 0 when nothing was chosen. GetInstance must run before a lookup, since it sets the shared
 * connection, reloads settings and resets options. The stock checks can be called without
 * TEstoque.
 */
#include "stock/uEstoque.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"

#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace uEstoque_sql {

// Selects the variant Montar assembles: Saida subtracts the current sale's share from the stock
// figure, SaidaNFe subtracts the current movement's, and Entrada subtracts nothing and reads the
// purchase price and the "Ent" tax columns.
enum class Forma { Saida, SaidaNFe, Entrada };

// Item `i` counts for stock: its movement is effective, it is not cancelled and its operation
// code moves stock (none, or one whose `estoque` is 0) - the rule of the stock triggers.
// The operation code's row is read by its key (an EXISTS would be materialised for every run).
const char *const ItemConta =
    "COALESCE(i.cancelado, '') = 'N' AND (i.codCfop IS NULL OR i.codCfop = '' OR (SELECT cf.estoque FROM cfops cf "
    "WHERE cf.codCfop = i.codCfop) = 0)";

// The location's balance as the triggers keep produtos_estoque.
QString SaldoLocal()
{
    // The parameter name goes in without its colon and must stay the one Montar binds, pIdEstoque.
    return SqlFiguraEstoque(QStringLiteral("pIdEstoque"));
}

// The current sale's share: an open sale's items are reserved, a finished sale's given back.
QString ParteVenda()
{
    // FiguraEstoque subtracts this value, so the signs work in reverse: with a balance of 10, an
    // open sale of 3 gives 10 - 3 = 7, and a finished one gives 10 - (-3) = 13. Groups of type 'S'
    // contribute 0.
    return QStringLiteral(
        "IF(COALESCE(g.tipo, '') <> 'S', COALESCE((SELECT SUM(IF(v.status = 'F', -iv.qtde, iv.qtde)) FROM "
        "itens_vendas iv JOIN vendas v ON v.idVenda = iv.idVenda WHERE iv.idVenda = :pIdOperacao AND "
        "iv.idProduto = p.idProduto AND COALESCE(iv.cancelado, '') = 'N'), 0), 0)");
}

// The current movement's share: its own live items of the product and what its live items of
// composed products consume of it.
QString ParteNota()
{
    // Two sums are added: components used by the movement's composed items, and the product's own
    // items. If the movement holds 2 units of a composed product that takes 3 of this one, plus 1
    // unit of it sold directly, the share is 2 * 3 + 1 = 7.
    return QStringLiteral(
        "COALESCE((SELECT SUM(c.qtde * i.qtde) FROM composicao c JOIN itens i ON i.idProduto = c.idComposto WHERE "
        "i.idMovimentacao = :pIdOperacao AND COALESCE(i.cancelado, '') = 'N' AND c.idComponente = p.idProduto), 0) "
        "+ COALESCE((SELECT SUM(i.qtde) FROM itens i WHERE i.idMovimentacao = :pIdOperacao AND i.idProduto = "
        "p.idProduto AND COALESCE(i.cancelado, '') = 'N'), 0)");
}

// Without a document its share is nothing: a zero of the scale the share has (quantities of
// three decimals, their products six), so that the figure keeps the type it has with one.
QString FiguraEstoque(Forma forma, bool multiplos, bool documento)
{
    // With several locations the balance is summed from the items of the chosen one; otherwise the
    // stored balance is used, where COALESCE covers a product whose LEFT JOIN finds no
    // produtos_estoque row.
    const QString base = multiplos ? SaldoLocal() : QStringLiteral("COALESCE(pe.estoque, 0)");
    switch (forma) {
    case Forma::Saida:
        return QStringLiteral("(%1 - %2)").arg(base, documento ? ParteVenda() : QStringLiteral("0.000"));
    case Forma::SaidaNFe:
        // The inner parentheses matter: ParteNota is a sum of two terms, and without them the
        // second would be added to the balance instead of subtracted.
        return QStringLiteral("(%1 - (%2))").arg(base, documento ? ParteNota() : QStringLiteral("0.000000"));
    case Forma::Entrada:
        break;
    }
    return base;
}

// Whether the statement reads the price table's rows: the table keys are handed out from 1, so
// table 0 (none) holds no row and every price is the product's own.
bool ComTabelaPreco(Forma forma, const TSqlProdutoFiltro &f)
{
    // Montar asks this in three places: for the price expression, the join that supplies alias pr
    // and the bound pIdTabelaPreco. They must agree, or the statement would name an alias or
    // parameter that is not there.
    return forma != Forma::Entrada && f.IdTabelaPreco != 0;
}

// Picks the price expression. With a table, a table price of 0 or less falls back to the product's
// own, and so does a missing price row, because the NULL passes through IF to the outer COALESCE.
// For example, own price 12 with table price 0 gives 12, and with table price 10 gives 10.
// Rounding to two decimals applies to Saida alone; SaidaNFe keeps the stored decimals.
QString Preco(Forma forma, bool arredondar, bool tabela)
{
    if (forma == Forma::Entrada) {
        return QStringLiteral("p.valCompra");
    }
    const QString preco = tabela ? QStringLiteral("COALESCE(IF(pr.valVenda <= 0, p.valVenda, pr.valVenda), p.valVenda)")
                                 : QStringLiteral("p.valVenda");
    return forma == Forma::Saida && arredondar ? QStringLiteral("ROUND(%1, 2)").arg(preco) : preco;
}

// A whole number of 0 or more that fits 64 bits: the code is a key or a barcode.
bool CodigoNumerico(const QString &codigo, qint64 *valor)
{
    // The pattern is tested first because toLongLong would also accept a sign or surrounding
    // blanks.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (!digitos.match(codigo).hasMatch()) {
        return false;
    }
    // Digits alone do not guarantee a fit: a number above 9223372036854775807 fails here, and
    // Montar then treats the code as text to find in the name.
    bool ok = false;
    *valor = codigo.toLongLong(&ok);
    return ok;
}

// Assembles the statement line by line and binds a parameter only when the text contains it. The
// column aliases are a contract with uEstoque_copia::Copiar and with the hidden-column list in
// EscolherProduto, so renaming one here means renaming it there. The WHERE line must come before
// the "AND" lines, and ORDER BY stays last so that EscolherProduto can append a LIMIT.
TSqlProduto Montar(Forma forma, const TSqlProdutoFiltro &f)
{
    const bool entrada = forma == Forma::Entrada;
    // The document keys are handed out from 1: a negative one names none.
    const bool documento = !entrada && f.IdOperacao >= 0;
    // Builds the tax column's name for the direction: "cstICMS" becomes p.cstICMSEnt for an entry
    // and p.cstICMS for an exit. The aliases are the same in both cases, so the copying code need
    // not know the direction.
    auto imposto = [entrada](const char *coluna) {
        return QStringLiteral("p.") + QLatin1String(coluna) + (entrada ? QStringLiteral("Ent") : QString());
    };

    // The products are read in key order and the page ends the scan: the group is joined by its
    // key (a short group table would otherwise be read first, and every match sorted with its
    // stock figure computed before the page is cut).
    QStringList sql{
        QStringLiteral(
            "SELECT STRAIGHT_JOIN p.idProduto AS `Id. Produto`, g.Tipo AS `Tipo`, g.tpFracionado AS `tpFracionado`, "
            "p.codBarras AS `Cod. Barras`, p.Nome AS `Nome`, p.un AS `Unid.`,"),
        QStringLiteral("  %1 AS `Estoque`,").arg(FiguraEstoque(forma, f.MultiplosEstoques, documento)),
        QStringLiteral("  %1 AS `Preço`,").arg(Preco(forma, f.Arredondar, ComTabelaPreco(forma, f))),
        QStringLiteral("  m.descricao AS `Marca`, g.descricao AS `Grupo`, p.referencia AS `Referência`, "
                       "p.pesoLiquido AS `Peso Líquido`, p.pesoBruto AS `Peso Bruto`, e.descricao AS `Est. Origem`, "
                       "g.comissaoVenda AS `Comissão`, p.ncm AS `NCM`,"),
        QStringLiteral("  %1 AS `Origem`, %2 AS `CST ICMS`, %3 AS `% Red. ICMS`, %4 AS `% ICMS`, "
                       "%5 AS `% Agr. ICMS ST`, %6 AS `% Red. ICMS ST`, %7 AS `% ICMS ST`,")
            .arg(imposto("origem"), imposto("cstICMS"), imposto("pRedICMS"), imposto("pICMS"), imposto("pAgrICMSST"),
                 imposto("pRedICMSST"), imposto("pICMSST")),
    };
    if (entrada) {
        sql << QStringLiteral("  p.cstPISEnt AS `CST PIS`, p.pPISEnt AS `% PIS`, p.tpManufatura AS `Manufatura`, "
                              "p.cstCOFINSEnt AS `CST COFINS`, p.pCOFINSEnt AS `% COFINS`, p.cstIPIEnt AS `CST IPI`, "
                              "p.pIPIEnt AS `% IPI`,");
    } else {
        sql << QStringLiteral("  p.cstIPI AS `CST IPI`, p.pIPI AS `% IPI`, p.cstPIS AS `CST PIS`, p.pPIS AS `% PIS`, "
                              "p.tpManufatura AS `Manufatura`, p.cstCOFINS AS `CST COFINS`, p.pCOFINS AS `% COFINS`,");
    }
    sql << QStringLiteral("  e.idEstoque AS `idEstoque`, p.iat AS `Arred/Trunc`, p.valAquisicao AS `valAquisicao`, "
                          "p.valCompra AS `valCompra`, p.custo AS `custo`, p.comb_cProdANP AS `Cod. ANP`, "
                          "p.comb_CODIF AS `Cod. CODIF`, p.controleNumSerie AS `Controle Num. Série`");
    // A numeric code is a key, a barcode of the product or one of its extra barcodes: the few
    // keys these name (each found through its index) come first and the products are read by
    // them, instead of the whole catalogue being scanned for rows that match any of the three.
    qint64 numero = 0;
    // The code is bound twice when numeric: as a number for the key and as text for the barcodes,
    // so leading zeros still count there. "00123" looks for key 123 and for barcode '00123'. UNION
    // without ALL drops repeated keys, so a product matched by both key and barcode gives one row
    // and is not mistaken for two matches.
    const bool numerico = !f.Codigo.isEmpty() && CodigoNumerico(f.Codigo, &numero);
    if (numerico) {
        sql << QStringLiteral("FROM (SELECT CAST(:pCodigoNumero AS UNSIGNED) AS idProduto UNION SELECT pc.idProduto "
                              "FROM produtos pc WHERE pc.codBarras = :pCodigo UNION SELECT pb.idProduto FROM "
                              "produtos_barras pb WHERE pb.codBarras = :pCodigo) codigos")
            << QStringLiteral("JOIN produtos p ON p.idProduto = codigos.idProduto");
    } else {
        sql << QStringLiteral("FROM produtos p");
    }
    // The join to estoque depends on the parameter and not on the product: it repeats the chosen
    // location's id and description on every row, or NULLs when that location does not exist.
    sql << QStringLiteral("LEFT JOIN grupo_produtos g FORCE INDEX (PRIMARY) ON g.idgrupoProduto = p.idgrupoProduto")
        << QStringLiteral("LEFT JOIN marcas m ON m.idMarca = p.idMarca")
        << QStringLiteral("LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto")
        << QStringLiteral("LEFT JOIN estoque e ON e.idEstoque = :pIdEstoque");
    if (ComTabelaPreco(forma, f)) {
        // One price row per product: a table may hold several tiers of it, the lowest decides.
        sql << QStringLiteral("LEFT JOIN precos pr ON pr.idPreco = (SELECT pr2.idPreco FROM precos pr2 WHERE "
                              "pr2.idProduto = p.idProduto AND pr2.idTabelaPreco = :pIdTabelaPreco ORDER BY "
                              "pr2.qtde, pr2.idPreco LIMIT 1)");
    }

    TSqlProduto r;
    r.Parametros.insert(QStringLiteral("pIdEstoque"), f.IdEstoque);
    if (ComTabelaPreco(forma, f)) {
        r.Parametros.insert(QStringLiteral("pIdTabelaPreco"), f.IdTabelaPreco);
    }
    // Uses the same condition that placed ParteVenda or ParteNota in the text; without a document
    // that spot holds a literal zero and pIdOperacao appears nowhere.
    if (documento) {
        r.Parametros.insert(QStringLiteral("pIdOperacao"), f.IdOperacao);
    }

    sql << QStringLiteral("WHERE p.status = 'A'");
    // These group conditions also decide what happens to a product without a group: its g columns
    // are NULL, the comparison is not true and the row is dropped, despite the LEFT JOIN. An entry
    // with both display flags on applies none of them and keeps such products.
    if (!entrada) {
        sql << QStringLiteral("  AND g.SubTipo IN ('00', '04', '09', '99')");
    }
    if (!f.ExibirRestaurante) {
        sql << QStringLiteral("  AND g.tpRestaurante <> 'S'");
    }
    if (!f.ExibirFracionados) {
        sql << QStringLiteral("  AND g.tpFracionado <> 'S'");
    }
    if (f.Manufatura != tmTodos) {
        sql << QStringLiteral("  AND p.tpManufatura = :pManufatura");
        r.Parametros.insert(QStringLiteral("pManufatura"), TipoManufaturaToStr(f.Manufatura));
    }
    // A numeric code needs no condition here, since the derived table in FROM has already narrowed
    // the products. Other text is searched anywhere in the name with LOCATE, where % and _ are
    // ordinary characters, unlike in LIKE.
    if (numerico) {
        r.Parametros.insert(QStringLiteral("pCodigoNumero"), numero);
    } else if (!f.Codigo.isEmpty()) {
        sql << QStringLiteral("  AND LOCATE(:pCodigo, p.nome) > 0");
    }
    // Both routes use this parameter: as the barcode in the derived table, or as the text sought
    // in the name.
    if (!f.Codigo.isEmpty()) {
        r.Parametros.insert(QStringLiteral("pCodigo"), f.Codigo);
    }

    // Every product row has its key, so the group as written matches every row: only the search
    // dialog, which binds the typed text in its place, needs it.
    if (!f.GrupoBusca) {
        sql << QStringLiteral("ORDER BY p.idProduto");
        r.SQL = sql;
        return r;
    }
    // The search works on stored columns, not on the displayed aliases: the price compared is
    // p.valVenda even when a price table is in use, and the stock is pe.estoque even when the
    // shown figure is computed per location.
    QStringList busca;
    switch (forma) {
    case Forma::Saida:
        busca = {"p.idProduto", "g.tipo",     "p.codBarras", "p.nome",       "g.descricao",     "m.descricao",
                 "p.un",        "p.valVenda", "pe.estoque",  "p.referencia", "p.comb_cProdANP", "p.comb_CODIF"};
        break;
    case Forma::Entrada:
        busca = {"p.idProduto",  "g.tipo",      "p.nome",       "g.descricao",  "m.descricao",     "p.codBarras",
                 "p.referencia", "p.un",        "p.valVenda",   "pe.estoque",   "p.cstICMS",       "p.cstIPIEnt",
                 "p.pRedICMS",   "p.pICMS",     "p.pAgrICMSST", "p.pRedICMSST", "p.pICMSST",       "p.cstPIS",
                 "p.pPIS",       "p.cstCOFINS", "p.pCOFINS",    "p.pIPIEnt",    "p.comb_cProdANP", "p.comb_CODIF"};
        break;
    case Forma::SaidaNFe:
        busca = {"p.idProduto",  "g.tipo",       "p.nome",       "g.descricao", "m.descricao",     "p.codBarras",
                 "p.referencia", "p.un",         "p.valVenda",   "pe.estoque",  "p.cstICMS",       "p.pRedICMS",
                 "p.pICMS",      "p.pAgrICMSST", "p.pRedICMSST", "p.pICMSST",   "p.cstIPIEnt",     "p.pIPIEnt",
                 "p.cstPIS",     "p.pPIS",       "p.cstCOFINS",  "p.pCOFINS",   "p.comb_cProdANP", "p.comb_CODIF"};
        break;
    }
    QStringList ou;
    for (const QString &coluna : busca) {
        ou << coluna + QStringLiteral(" LIKE '%%'");
    }
    sql << QStringLiteral("  AND (") + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    sql << QStringLiteral("ORDER BY p.idProduto");
    r.SQL = sql;
    return r;
}

} // namespace uEstoque_sql

// Returns an SQL expression, not a statement: the enclosing query must supply produtos under the
// alias p. An empty parameter name leaves out both location conditions and so sums over all
// locations; otherwise the caller has to bind that name. With entries of 10, exits of 4 and 2
// consumed as component, the result is 10 - 4 - 2 = 4; when the items do not count for the
// product, it is 0 - 2 = -2.
QString SqlFiguraEstoque(const QString &parametroEstoque)
{
    // The items count only when own production is computed or the product is bought; the
    // consumed components always subtract (the rule of the stock triggers).
    const QString local = parametroEstoque.isEmpty() ? QString() : QStringLiteral(" AND i.idEstoque = :") + parametroEstoque;
    const QString localComp =
        parametroEstoque.isEmpty() ? QString() : QStringLiteral(" AND ic.idEstoque = :") + parametroEstoque;
    // The three texts go in through a single arg call, which replaces all markers at once, so an
    // inserted text is not scanned for markers again.
    return QStringLiteral(
               "(IF(COALESCE((SELECT cfg.valor FROM configuracoes cfg WHERE cfg.grupo = 'ESTOQUE' AND cfg.chave = "
               "'CALCULAR_PRODUCAO_PROPRIA'), 'N') = 'S' OR COALESCE(p.tpManufatura, '') = 'T', "
               "COALESCE((SELECT SUM(IF(COALESCE(mv.modoMov, '') = 'E', 1, -1) * COALESCE(i.qtde, 0)) FROM itens i "
               "JOIN movimentacao mv ON mv.idMovimentacao = i.idMovimentacao AND mv.stMov = 'E' "
               "WHERE i.idProduto = p.idProduto%1 AND %2), 0), 0) "
               "- COALESCE((SELECT SUM(ic.qtde) FROM itens_composicao ic WHERE ic.idProduto = p.idProduto%3), 0))")
        .arg(local, QLatin1String(uEstoque_sql::ItemConta), localComp);
}

// This and the next two functions share one signature, so that EscolherProduto can receive any of
// them as its TMontarSql pointer.
TSqlProduto MontarSqlSaida(const TSqlProdutoFiltro &filtro)
{
    return uEstoque_sql::Montar(uEstoque_sql::Forma::Saida, filtro);
}

TSqlProduto MontarSqlSaidaNFe(const TSqlProdutoFiltro &filtro)
{
    return uEstoque_sql::Montar(uEstoque_sql::Forma::SaidaNFe, filtro);
}

TSqlProduto MontarSqlEntrada(const TSqlProdutoFiltro &filtro)
{
    return uEstoque_sql::Montar(uEstoque_sql::Forma::Entrada, filtro);
}

// ---- stock checks ----

namespace uEstoque_checks {

// Lets the stock checks be called with or without a connection: a null pointer falls back to the
// one in the data module, and an exception is raised when that is missing too.
TConexao &ConexaoOu(TConexao *conexao)
{
    if (conexao) {
        return *conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("uEstoque: não há conexão com o banco de dados."));
    }
    return *DM1->ZConnection;
}

} // namespace uEstoque_checks

// Three decimals with a comma, trailing zeros kept: 2.5 becomes "2,500".
QString TextoEstoque(const Currency &estoque)
{
    return estoque.toFixed(3, QLatin1Char(','));
}

// Counts the components whose balance would fall below zero and returns true when there are none.
// With 5 in stock, 2 needed per unit and a quantity of 3, the sum is 5 - 2 * 3 = -1, so the
// component counts and the answer is false; a quantity of 2 leaves 1 and passes. A product without
// components passes as well. The cast keeps the arithmetic decimal even though the quantity may
// arrive as text.
bool VerificarEstoqueComposicao(const QString &IdProduto, const Currency &Qtde, TConexao *conexao)
{
    TDataSet q(&uEstoque_checks::ConexaoOu(conexao));
    q.SetSQL(QStringList{
        QStringLiteral("SELECT COUNT(*) AS chk FROM composicao c"),
        QStringLiteral("JOIN produtos_estoque e ON e.idProduto = c.idComponente"),
        QStringLiteral("JOIN produtos p ON p.idProduto = c.idComponente"),
        QStringLiteral("JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("WHERE g.tipo <> 'S' AND c.idComposto = :idComposto"),
        QStringLiteral("  AND e.estoque - c.qtde * CAST(:qtde AS DECIMAL(30, 4)) < 0"),
    });
    q.SetParam(QStringLiteral("idComposto"), IdProduto);
    q.SetParam(QStringLiteral("qtde"), Qtde.toSql());
    q.Open();
    return q.FieldByName(QStringLiteral("chk"))->AsInt64() == 0;
}

// Returns true without looking at the stock when the setting that blocks negative stock is off.
// Otherwise it shows the message itself, so a caller that gets false need not add one. The stock
// read is the stored balance, without the current document's share.
bool VerificarEstoqueProduto(const QString &IdProduto, const Currency &Qtde, TConexao *conexao)
{
    TConexao &c = uEstoque_checks::ConexaoOu(conexao);
    if (!CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        return true;
    }
    TDataSet q(&c);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.tpManufatura, pe.estoque AS Estoque FROM produtos p"),
        QStringLiteral("LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto"),
        QStringLiteral("WHERE p.idProduto = :idProduto"),
    });
    q.SetParam(QStringLiteral("idProduto"), IdProduto);
    q.Open();
    const QString manufatura = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("tpManufatura"))->AsString();
    const Currency estoque = q.IsEmpty() ? Currency() : q.FieldByName(QStringLiteral("Estoque"))->AsCurrency();
    // A product whose tpManufatura is "P" is judged by its components' balances and not by its
    // own. An unknown product lands in this branch with a stock of 0, so a positive quantity is
    // refused; a quantity equal to the stock passes.
    if (manufatura != QLatin1String("P")) {
        if (Qtde > estoque) {
            ShowMessageBox(QStringLiteral("Só existem ") + TextoEstoque(estoque) +
                               QStringLiteral(" unidades disponíveis."),
                           QStringLiteral("Aviso"), MsgFlags::Error);
            return false;
        }
        return true;
    }
    if (!VerificarEstoqueComposicao(IdProduto, Qtde, &c)) {
        ShowMessageBox(QStringLiteral("A quantidade de composto excede o estoque de materia prima."),
                       QStringLiteral("Aviso"), MsgFlags::Error);
        return false;
    }
    return true;
}

// ---- dialogs ----

namespace uEstoque_dialogos {

// Holds the installed dialogs. The local static is created on first use, so installation does not
// depend on the initialisation order between source files, and the returned reference lets
// SetEstoqueDialogos swap the content.
std::unique_ptr<TEstoqueDialogos> &Instalados()
{
    static std::unique_ptr<TEstoqueDialogos> d;
    return d;
}

// Used where a choice cannot be avoided: the missing installation is reported by an exception at
// that moment, so lookups that need no dialog work without one.
TEstoqueDialogos &Exigir()
{
    if (!Instalados()) {
        throw Exception(QStringLiteral("TEstoque: as telas de escolha do estoque não foram instaladas."));
    }
    return *Instalados();
}

} // namespace uEstoque_dialogos

std::unique_ptr<TEstoqueDialogos> SetEstoqueDialogos(std::unique_ptr<TEstoqueDialogos> dialogos)
{
    // After the swap the argument holds the previous dialogos, which go back to the caller with
    // their ownership and can be installed again later. Passing null uninstalls the current ones.
    std::swap(uEstoque_dialogos::Instalados(), dialogos);
    return dialogos;
}

// The pointer is borrowed: it is null when nothing is installed and dangles once the installed
// object is replaced and destroyed.
TEstoqueDialogos *EstoqueDialogos()
{
    return uEstoque_dialogos::Instalados().get();
}

// ---- TEstoque ----

namespace uEstoque_estado {

std::unique_ptr<TEstoque> &Instancia()
{
    static std::unique_ptr<TEstoque> i;
    return i;
}

// The connection of the latest GetInstance call, borrowed and not owned. It is returned as a
// reference to the pointer so that GetInstance and DeleteInstance can assign it.
TConexao *&Conexao()
{
    static TConexao *c = nullptr;
    return c;
}

// The price table last chosen in the dialog, handed to the next dialog call. It lives outside the
// instance, so neither GetInstance nor DeleteInstance clears it.
qint32 &UltimaTabela()
{
    static qint32 t = 0;
    return t;
}

// A text setting read as an integer; a text that is no integer counts as 0.
int InteiroOuZero(const QString &texto)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    return ok ? v : 0;
}

} // namespace uEstoque_estado

// Creating an object directly ends in this exception; the constructor that takes the Privado tag
// is the one PrivateCreate uses.
TEstoque::TEstoque()
{
    throw Exception(QStringLiteral("Para obter um TEstoque invoque o método GetInstance"));
}

TEstoque::TEstoque(Privado) : fDireta(std::make_unique<TConsultaPreparada>()) {}

TEstoque::~TEstoque() = default;

std::unique_ptr<TEstoque> TEstoque::PrivateCreate()
{
    try {
        return std::unique_ptr<TEstoque>(new TEstoque(Privado{}));
    } catch (const Exception &e) {
        // The method name is put before the message and GetInstance does the same, so a failure
        // here reads "TEstoque.GetInstance: TEstoque.PrivateCreate: ..." and shows its path.
        throw Exception(QStringLiteral("TEstoque.PrivateCreate: ") + e.message());
    }
}

// Returns the same object on each call until DeleteInstance, now pointed at this caller's owner
// and connection. Options such as the operation, rounding or manufacture filter must be set after
// this call, because it resets them; it also resets them for anyone still holding an earlier
// reference. The connection must outlive the lookups.
TEstoque &TEstoque::GetInstance(QObject *AOwner, TConexao &Conector)
{
    try {
        auto &instancia = uEstoque_estado::Instancia();
        if (!instancia) {
            instancia = PrivateCreate();
        }
        uEstoque_estado::Conexao() = &Conector;
        TEstoque &e = *instancia;
        e.fAOwner = AOwner;
        {
            // What this caller's lookups read of the settings, in one exchange (none when a unit of
            // work around the call already holds them).
            const TCfgLote lote(Conector,
                                {Cfg::InfoGeral_ModoVenda, Cfg::InfoGeral_idEstoquePadraoVenda,
                                 Cfg::InfoGeral_idPrecoPadraoVenda, Cfg::InfoGeral_OtimizarListaProdutos},
                                TCfgLote::DoLoteDeFora);
            // A number that matches none of the modes is not rejected here; it surfaces as the
            // exception at the end of GetSaida.
            e.fModoVenda = TModoPreco(uEstoque_estado::InteiroOuZero(CfgText(Conector, Cfg::InfoGeral_ModoVenda)));
            e.fEstoquePadrao = uEstoque_estado::InteiroOuZero(CfgText(Conector, Cfg::InfoGeral_idEstoquePadraoVenda));
            e.fPrecoPadrao = CfgText(Conector, Cfg::InfoGeral_idPrecoPadraoVenda);
            e.fListaEmBranco = CfgBool(Conector, Cfg::InfoGeral_OtimizarListaProdutos);
        }
        // -1 stands for "not set": the location and price table are then worked out on demand from
        // the settings, the database or a dialog, and Montar takes a negative operation as no
        // document.
        e.fIdTabelaEstoque = -1;
        e.fIdTabelaPreco = -1;
        e.fIdOperacao = -1;
        e.fManufatura = tmTodos;
        e.fFracionados = false;
        e.fRestaurante = false;
        e.fArredondar = false;
        return e;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TEstoque.GetInstance: ") + e.message());
    }
}

// References obtained from GetInstance are invalid after this call. The connection pointer is
// cleared as well, so Conexao raises until GetInstance runs again.
void TEstoque::DeleteInstance()
{
    try {
        uEstoque_estado::Instancia().reset();
    } catch (...) {
    }
    uEstoque_estado::Conexao() = nullptr;
}

qint32 TEstoque::UltimaTabelaPreco()
{
    return uEstoque_estado::UltimaTabela();
}

TConexao &TEstoque::Conexao() const
{
    TConexao *c = uEstoque_estado::Conexao();
    if (!c) {
        throw Exception(QStringLiteral("TEstoque: não há conexão com o banco de dados."));
    }
    return *c;
}

// Settles the location in order: the one already set, the default from the settings, the only
// active one, and finally the dialog. -1 means that nothing was chosen, and callers then return an
// empty product.
qint32 TEstoque::GetIdTabelaEstoque()
{
    if (fIdTabelaEstoque != -1) {
        return fIdTabelaEstoque;
    }
    const int padrao = fEstoquePadrao;
    if (padrao > 0) {
        return padrao;
    }
    TDataSet q(&Conexao());
    // Two rows are enough to tell a single active location from several; none at all also leads to
    // the dialog.
    q.SetSQL(QStringLiteral("SELECT idEstoque AS ID FROM estoque WHERE status = 'A' ORDER BY idEstoque LIMIT 2"));
    q.Open();
    if (q.RecordCount() == 1) {
        return q.FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    const qint32 escolhido = uEstoque_dialogos::Exigir().EscolherEstoque(fAOwner, Conexao());
    if (escolhido <= 0) {
        return -1;
    }
    // The dialog's choice is kept so that later lookups do not ask again, which matters to GetKit,
    // where GetSaida runs once per component.
    fIdTabelaEstoque = escolhido;
    return escolhido;
}

// Returns a table id, 0 for the product's own price, or -1 when the dialog was cancelled. A field
// of -1 tries the default setting first, while -2 skips it and goes on to the active tables and
// the dialog.
qint32 TEstoque::GegIdTabelaPreco()
{
    try {
        if (fIdTabelaPreco != -1 && fIdTabelaPreco != -2) {
            return fIdTabelaPreco;
        }
        if (fIdTabelaPreco == -1) {
            const QString &padrao = fPrecoPadrao;
            const int tabela = uEstoque_estado::InteiroOuZero(padrao);
            if (tabela > 0) {
                return tabela;
            }
            // The text is compared because InteiroOuZero gives 0 for an empty or invalid setting
            // too. A literal "0" means own price without asking; the other cases go on to the
            // dialog.
            if (padrao == QLatin1String("0")) {
                return 0;
            }
        }
        TDataSet q(&Conexao());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) AS qtde FROM tabela_precos WHERE status = 'A'"));
        q.Open();
        // Without an active price table there is nothing to choose, so the own price applies and
        // no dialog opens.
        if (q.FieldByName(QStringLiteral("qtde"))->AsInt64() == 0) {
            return 0;
        }
        const qint32 escolhido =
            uEstoque_dialogos::Exigir().EscolherTabelaPreco(fAOwner, Conexao(), uEstoque_estado::UltimaTabela());
        // Unlike for the location, 0 is a valid answer here and is remembered; a negative one
        // counts as cancelled.
        if (escolhido < 0) {
            return -1;
        }
        fIdTabelaPreco = escolhido;
        uEstoque_estado::UltimaTabela() = escolhido;
        return escolhido;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TEstoque.GegIdTabelaPreco: ") + e.message());
    }
}

// Combines what differs per lookup with the options held by the instance. GrupoBusca keeps its
// default, and EscolherProduto turns it off for the direct search.
TSqlProdutoFiltro TEstoque::Filtro(qint32 idEstoque, qint32 idTabelaPreco, const QString &codigo) const
{
    TSqlProdutoFiltro f;
    f.IdEstoque = idEstoque;
    f.IdTabelaPreco = idTabelaPreco;
    f.Codigo = codigo;
    f.IdOperacao = fIdOperacao;
    f.ExibirRestaurante = fRestaurante;
    f.ExibirFracionados = fFracionados;
    f.Arredondar = fArredondar;
    f.Manufatura = fManufatura;
    f.MultiplosEstoques = ::MultiplosEstoques;
    return f;
}

TEstoque::TMontarSql TEstoque::SqlSaida() const
{
    return fTipoVenda == tvNFe ? &MontarSqlSaidaNFe : &MontarSqlSaida;
}

// Retail and wholesale share one path, with a single price taken from the settled table; the mixed
// mode loads the quantity tiers as well and does not ask for a table.
std::unique_ptr<TProdutoDto> TEstoque::GetSaida(const QString &IdProduto)
{
    switch (fModoVenda) {
    case mvVarejo:
    case mvAtacado:
        return GetSaidaVarejo(IdProduto);
    case mvAtacarejo:
        return GetSaidaAtacarejo(IdProduto);
    }
    throw Exception(
        QStringLiteral("Defina um modo de operação em Manutenção >> Configurações livres >> Venda >> Modo de venda."));
}

// The location is settled before the price table, and cancelling either one returns the empty
// product without running a search.
std::unique_ptr<TProdutoDto> TEstoque::GetSaidaVarejo(const QString &IdProduto)
{
    auto vazio = std::make_unique<TProdutoDto>(&Conexao());
    const qint32 estoque = GetIdTabelaEstoque();
    if (estoque == -1) {
        return vazio;
    }
    const qint32 tabela = GegIdTabelaPreco();
    if (tabela == -1) {
        return vazio;
    }
    auto produto = EscolherProduto(SqlSaida(), Filtro(estoque, tabela, IdProduto));
    if (produto->ID == 0) {
        return produto;
    }
    produto->IdEstoque = estoque;
    if (produto->ListaPrecos.Count() > 0) {
        // Position 0 is the price Copiar has just added; it receives the id of the table used, or
        // 0 for the product's own price.
        produto->ListaPrecos.GetObject(0)->ID = tabela;
    }
    return produto;
}

std::unique_ptr<TProdutoDto> TEstoque::GetSaidaAtacarejo(const QString &IdProduto)
{
    const qint32 estoque = GetIdTabelaEstoque();
    if (estoque == -1) {
        return std::make_unique<TProdutoDto>(&Conexao());
    }
    // Table 0 makes the first price the product's own, valid from quantity 0; CarregarFaixas then
    // appends the table tiers behind it.
    auto produto = EscolherProduto(SqlSaida(), Filtro(estoque, 0, IdProduto));
    if (produto->ID == 0) {
        return produto;
    }
    produto->IdEstoque = estoque;
    CarregarFaixas(*produto);
    return produto;
}

// Appends one entry per price row, in rising order of minimum quantity. With an own price of 10
// and rows of 9 from 12 units and 8 from 50, the list reads 0: 10, 12: 9, 50: 8. It adds to the
// list without clearing it, so it should run once per product.
void TEstoque::CarregarFaixas(TProdutoDto &produto)
{
    TDataSet q(&Conexao());
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.idTabelaPreco, tp.nome, tp.descricao, tp.comissaoVenda,"),
        fArredondar ? QStringLiteral("  ROUND(p.valVenda, 2) AS ValorVenda, p.qtde")
                    : QStringLiteral("  p.valVenda AS ValorVenda, p.qtde"),
        QStringLiteral("FROM precos p JOIN tabela_precos tp ON tp.idTabelaPreco = p.idTabelaPreco"),
        QStringLiteral("WHERE p.idProduto = :idProduto"),
        QStringLiteral("ORDER BY p.qtde, p.idPreco"),
    });
    q.SetParam(QStringLiteral("idProduto"), produto.ID);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto preco = std::make_unique<TPrecoDto>();
        preco->PComissao = q.FieldByName(QStringLiteral("comissaoVenda"))->AsCurrency();
        preco->Descricao = q.FieldByName(QStringLiteral("descricao"))->AsString();
        preco->ID = q.FieldByName(QStringLiteral("idTabelaPreco"))->AsInteger();
        preco->Nome = q.FieldByName(QStringLiteral("nome"))->AsString();
        preco->QtdeMinima = q.FieldByName(QStringLiteral("qtde"))->AsInteger();
        preco->SetValor(q.FieldByName(QStringLiteral("ValorVenda"))->AsCurrency());
        produto.ListaPrecos.Add(preco.release());
    }
}

// An entry does not depend on the sale mode or a price table: the builder takes the purchase price
// and ignores the current operation.
std::unique_ptr<TProdutoDto> TEstoque::GetEntrada(const QString &IdProduto)
{
    const qint32 estoque = GetIdTabelaEstoque();
    if (estoque == -1) {
        return std::make_unique<TProdutoDto>(&Conexao());
    }
    auto produto = EscolherProduto(&MontarSqlEntrada, Filtro(estoque, 0, IdProduto));
    if (produto->ID != 0) {
        produto->IdEstoque = estoque;
    }
    return produto;
}

namespace uEstoque_copia {

// A column of the chosen row by its alias; an invalid value when the row has no such column.
using Coluna = std::function<QVariant(const QString &)>;

// The aliases contain accents, as in "Preço" and "Referência", so the literal must be read as
// UTF-8 to match the column name.
QString Texto(const Coluna &c, const char *coluna)
{
    return c(QString::fromUtf8(coluna)).toString();
}

Currency Valor(const Coluna &c, const char *coluna)
{
    return Currency::fromSql(c(QString::fromUtf8(coluna)).toString());
}

// The chosen row into the product, and its price as the first tier (minimum 0).
void Copiar(const Coluna &ds, TProdutoDto &p)
{
    // From here on the names must match Montar's aliases exactly: a misspelt one raises no error
    // and simply reads as an invalid value.
    p.ID = ds(QStringLiteral("Id. Produto")).toLongLong();
    p.Tipo = Texto(ds, "Tipo");
    p.Fracionado = Texto(ds, "tpFracionado");
    p.nome = Texto(ds, "Nome");
    p.un = Texto(ds, "Unid.");
    p.SetEstoque(Valor(ds, "Estoque"));
    p.referencia = Texto(ds, "Referência");
    p.pesoLiquido = Valor(ds, "Peso Líquido");
    p.pesoBruto = Valor(ds, "Peso Bruto");
    p.Comissao = Valor(ds, "Comissão");
    p.ncm = Texto(ds, "NCM");
    p.Origem = Texto(ds, "Origem");
    p.cstICMS = Texto(ds, "CST ICMS");
    p.PercentRedICMS = Valor(ds, "% Red. ICMS");
    p.PercentICMS = Valor(ds, "% ICMS");
    p.PercentAgrICMSST = Valor(ds, "% Agr. ICMS ST");
    p.PercentRedICMSST = Valor(ds, "% Red. ICMS ST");
    p.PercentICMSST = Valor(ds, "% ICMS ST");
    p.cstIPI = Texto(ds, "CST IPI");
    // When the column is absent, PercentIPI keeps the value it had instead of being overwritten.
    if (ds(QStringLiteral("% IPI")).isValid()) {
        p.PercentIPI = Valor(ds, "% IPI");
    }
    p.cstPIS = Texto(ds, "CST PIS");
    p.PercentPIS = Valor(ds, "% PIS");
    p.cstCOFINS = Texto(ds, "CST COFINS");
    p.PercentCOFINS = Valor(ds, "% COFINS");
    p.Manufatura = Texto(ds, "Manufatura");
    p.IAT = Texto(ds, "Arred/Trunc");
    p.valorAquisicao = Valor(ds, "valAquisicao");
    p.valorCompra = Valor(ds, "valCompra");
    p.ValorCusto = Valor(ds, "custo");
    p.CodigoANP = Texto(ds, "Cod. ANP");
    p.CODIF = Texto(ds, "Cod. CODIF");
    p.controleNumSerie = Texto(ds, "Controle Num. Série") == QLatin1String("S");
    auto preco = std::make_unique<TPrecoDto>();
    preco->SetValor(Valor(ds, "Preço"));
    preco->QtdeMinima = 0;
    p.ListaPrecos.Add(preco.release());
}

// The current row of a dataset.
Coluna DoDataSet(const TDataSet &ds)
{
    // The dataset is captured by reference, so the returned function must not outlive it, and it
    // reads whichever row is current at the time of the call.
    return [&ds](const QString &nome) {
        const TField *f = ds.FindField(nome);
        return f ? f->Value() : QVariant();
    };
}

} // namespace uEstoque_copia

// Returns the chosen product, or one with ID 0 when the code is unknown or the dialog is left
// without a choice. A code that matches exactly one row never opens the dialog; an empty code or
// several matches do, with the full filter still applied.
std::unique_ptr<TProdutoDto> TEstoque::EscolherProduto(TMontarSql montar, TSqlProdutoFiltro filtro)
{
    auto produto = std::make_unique<TProdutoDto>(&Conexao());
    // Aliases the dialog is asked to hide. They stay in the statement because Copiar reads most of
    // them.
    const QStringList ocultar{QStringLiteral("valAquisicao"), QStringLiteral("valCompra"), QStringLiteral("custo"),
                              QStringLiteral("tpFracionado"), QStringLiteral("idEstoque")};
    if (!filtro.Codigo.isEmpty()) {
        // Only none, one or more than one matters here (many go to the dialog, which runs its own
        // statement): two rows tell them apart, read as they come, no dataset needed to count
        // them and take the only one. No dialog filters it: no search group.
        TSqlProdutoFiltro direto = filtro;
        direto.GrupoBusca = false;
        const TSqlProduto sql = montar(direto);
        QSqlQuery &q = fDireta->Executar(
            Conexao(), (sql.SQL + QStringList{QStringLiteral("LIMIT 2")}).join(QLatin1Char('\n')), sql.Parametros);
        // The rows are read before anything else runs on the connection; the statement stays
        // prepared for the next code.
        const auto fim = qScopeGuard([&q] { q.finish(); });
        // The statement kept on the server stores its answer: its count tells one row from two
        // before the row is copied (many rows go to the dialog without it).
        const int linhas = q.size();
        // A negative size means the driver does not know the count. In that case next() has
        // already moved to the first row here, whereas with a size of 1 the move is made further
        // down; doing both would skip the row.
        if (linhas == 0 || (linhas < 0 && !q.next())) {
            ShowMessageBox(QStringLiteral("ID ou código de barras inexistente!"), QStringLiteral("Aviso"),
                           MsgFlags::Error);
            return produto;
        }
        if (linhas == 1 || linhas < 0) {
            if (linhas == 1) {
                q.next();
            }
            const QSqlRecord linha = q.record();
            // The record is copied before this call because next() leaves the row. With an unknown
            // count this is the test for a second match: if there is one, nothing is copied and
            // the dialog takes over.
            if (!q.next()) {
                uEstoque_copia::Copiar([&linha](const QString &nome) { return linha.value(nome); }, *produto);
                return produto;
            }
        }
    }
    const TSqlProduto sql = montar(filtro);
    const bool emBranco = fListaEmBranco;
    bool copiado = false;
    // The dialog calls this with its dataset on the chosen row. It refers to local variables, so
    // it may be used only while EscolherProduto is running.
    auto copiar = [&](const TDataSet &ds) {
        uEstoque_copia::Copiar(uEstoque_copia::DoDataSet(ds), *produto);
        copiado = true;
    };
    // Both signs are required, acceptance and an actual copy; otherwise whatever was copied is
    // cleared.
    if (!uEstoque_dialogos::Exigir().EscolherProduto(fAOwner, Conexao(), sql, ocultar, emBranco, copiar) || !copiado) {
        produto->Clear();
    }
    return produto;
}

// Splits a kit into its components for an exit. A product that is not a kit, is entering stock or
// has no components comes back alone as a clone; an empty list means the user cancelled or a
// component failed, and nothing should be entered.
std::unique_ptr<TListaProdutosDto> TEstoque::GetKit(const TProdutoDto &Produto, TModoMov ModoNFe)
{
    auto lista = std::make_unique<TListaProdutosDto>();
    // Only a kit leaving stock is read for its components.
    if (ModoNFe == mmEntrada || Produto.Manufatura != QLatin1String("K")) {
        lista->Add(Produto.Clone().release());
        return lista;
    }
    TDataSet comp(&Conexao());
    comp.SetSQL(QStringLiteral("SELECT * FROM composicao WHERE idComposto = :idComposto ORDER BY idComponente"));
    comp.SetParam(QStringLiteral("idComposto"), Produto.ID);
    comp.Open();
    if (comp.IsEmpty()) {
        lista->Add(Produto.Clone().release());
        return lista;
    }

    // A quantity already set is used as the number of kits. The question comes up only for zero
    // and repeats until a positive number is typed, in Brazilian notation such as "1,5", or the
    // user cancels.
    Currency kits = Produto.Quantidade;
    if (kits.isZero()) {
        QString resposta;
        for (;;) {
            if (!InputQuery(QStringLiteral("Lançamento de Kit."), QStringLiteral("Informe a Quantidade de Kits: "),
                            resposta)) {
                return lista;
            }
            bool ok = false;
            kits = Currency::fromBrazilian(resposta.trimmed(), &ok);
            if (ok && kits > Currency()) {
                break;
            }
        }
    }

    const bool bloquear = CfgBool(Conexao(), Cfg::InfoGeral_BloquearEstoqueNegativo);
    for (comp.First(); !comp.Eof(); comp.Next()) {
        const QString idComponente = comp.FieldByName(QStringLiteral("idComponente"))->AsString();
        // The component's key takes the same route as a typed code, so it gets its price, location
        // and stock figure in the same way.
        auto componente = GetSaida(idComponente);
        if (componente->ID == 0) {
            // A component not found (or not chosen) leaves the kit incomplete: nothing of it is handed over.
            lista->Clear();
            return lista;
        }
        // With 3 kits and 2 of the component in each, the quantity is 3 * 2 = 6.
        componente->Quantidade = kits * comp.FieldByName(QStringLiteral("qtde"))->AsCurrency();
        if (bloquear) {
            if (componente->Manufatura != QLatin1String("P")) {
                // Estoque() comes from the lookup and already reflects the current document's
                // share when an operation is set, which the stored balance read by
                // VerificarEstoqueProduto does not. One shortage empties the list, including
                // components already accepted.
                if (componente->Estoque() < componente->Quantidade) {
                    ShowMessageBox(QStringLiteral("Só existem ") + TextoEstoque(componente->Estoque()) +
                                       QStringLiteral(" unidades disponíveis."),
                                   QStringLiteral("Lança Kit"), MsgFlags::Error);
                    lista->Clear();
                    return lista;
                }
            } else if (!VerificarEstoqueComposicao(QString::number(componente->ID), componente->Quantidade,
                                                   &Conexao())) {
                ShowMessageBox(QStringLiteral("A quantidade de composto excede o estoque de materia prima."),
                               QStringLiteral("Lança Kit"), MsgFlags::Error);
                lista->Clear();
                return lista;
            }
        }
        lista->Add(componente.release());
    }
    return lista;
}
