#include "reports/UEstoqueNaData.h"

#include "core/CodedItems.h"

namespace {

// ":prefixo0, :prefixo1, ..." for a list, each value bound under its own name.
QString UEstoqueNaData_Lista(const QString &prefixo, const QStringList &valores, QVariantMap &parametros)
{
    QStringList nomes;
    for (int i = 0; i < valores.size(); ++i) {
        const QString nome = prefixo + QString::number(i);
        nomes << QLatin1Char(':') + nome;
        parametros.insert(nome, valores.at(i));
    }
    return nomes.join(QStringLiteral(", "));
}

// A stored tax situation code against the checked ones: without the origin digit when the regime
// stores origin and CST (CRT 2 and 3), whole otherwise.
QString UEstoqueNaData_Cst(const QString &coluna, const TFiltroSaldo &f, QVariantMap &parametros,
                           const QString &prefixo)
{
    const QString lista = UEstoqueNaData_Lista(prefixo, f.Csts, parametros);
    if (f.CstComOrigem) {
        return QStringLiteral("SUBSTRING(COALESCE(%1, ''), 2, 2) IN (%2)").arg(coluna, lista);
    }
    return QStringLiteral("COALESCE(%1, '') IN (%2)").arg(coluna, lista);
}

// The instant of a movement: its date with its movement time, else its emission time, else midnight.
const char *const UEstoqueNaData_Instante =
    "TIMESTAMP(m.dtMovimentacao, COALESCE(m.hrMovimentacao, m.hrEmissao, '00:00:00')) <= :instante";

} // namespace

TSqlRelatorio SqlSaldosEstoque(const TFiltroSaldo &f, bool apenasPositivos, std::optional<qint32> idTabelaPreco)
{
    TSqlRelatorio r;
    QVariantMap &par = r.Parametros;

    // Counted items: emitted, live, with a code that moves stock (a code missing from the
    // catalogue does not), +qtde on entries and -qtde in every other direction.
    QStringList itens{
        QStringLiteral("  LEFT JOIN (SELECT i.idProduto,"),
        QStringLiteral("                    SUM(IF(COALESCE(m.modoMov, '') = 'E', 1, -1) * COALESCE(i.qtde, 0)) "
                       "AS qtde"),
        QStringLiteral("               FROM itens i"),
        QStringLiteral("               JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao"),
        QStringLiteral("              WHERE m.stMov = 'E' AND i.cancelado = 'N'"),
        QStringLiteral("                AND (i.codCfop IS NULL OR i.codCfop = '' OR EXISTS (SELECT 1 FROM cfops cf "
                       "WHERE cf.codCfop = i.codCfop AND cf.estoque = 0))"),
    };
    // Consumed components: every recorded row (the triggers keep only those of effective items).
    QStringList componentes{
        QStringLiteral("  LEFT JOIN (SELECT ic.idProduto, SUM(COALESCE(ic.qtde, 0)) AS qtde"),
        QStringLiteral("               FROM itens_composicao ic"),
    };
    QStringList condComponentes;
    if (f.Instante) {
        par.insert(QStringLiteral("instante"), *f.Instante);
        itens << QStringLiteral("                AND ") + QLatin1String(UEstoqueNaData_Instante);
        componentes << QStringLiteral("               JOIN movimentacao m ON m.idMovimentacao = ic.idMovimentacao");
        condComponentes << QLatin1String(UEstoqueNaData_Instante);
    }
    if (f.IdEstoque) {
        par.insert(QStringLiteral("idEstoque"), *f.IdEstoque);
        itens << QStringLiteral("                AND i.idEstoque = :idEstoque");
        condComponentes << QStringLiteral("ic.idEstoque = :idEstoque");
    }
    if (!f.Cfops.isEmpty()) {
        itens << QStringLiteral("                AND i.codCfop IN (%1)")
                     .arg(UEstoqueNaData_Lista(QStringLiteral("cfop"), f.Cfops, par));
    }
    if (!f.Csts.isEmpty() && !f.CstDoCadastro) {
        itens << QStringLiteral("                AND ") +
                     UEstoqueNaData_Cst(QStringLiteral("i.cstICMS"), f, par, QStringLiteral("cstItem"));
    }
    itens << QStringLiteral("              GROUP BY i.idProduto) a ON a.idProduto = p.idProduto");
    if (!condComponentes.isEmpty()) {
        componentes << QStringLiteral("              WHERE ") + condComponentes.join(QStringLiteral(" AND "));
    }
    componentes << QStringLiteral("              GROUP BY ic.idProduto) b ON b.idProduto = p.idProduto");

    const QString preco =
        idTabelaPreco ? QStringLiteral("COALESCE((SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto "
                                       "AND pr.idTabelaPreco = :idTabelaPreco ORDER BY pr.qtde LIMIT 1), p.valVenda)")
                      : QStringLiteral("p.valVenda");
    if (idTabelaPreco) {
        par.insert(QStringLiteral("idTabelaPreco"), *idTabelaPreco);
    }
    // Items of own production count only when the setting says so (read here, at every run);
    // the components they consumed are subtracted either way, as the triggers do.
    // The stock position counts items only of products in a group that is not a service group.
    const QString grupo = f.SoGruposDeProdutos
                              ? QStringLiteral("g.idgrupoProduto IS NOT NULL AND COALESCE(g.tipo, '') <> 'S' AND ")
                              : QString();
    const QString saldo =
        QStringLiteral("IF(%1(COALESCE((SELECT c.valor FROM configuracoes c WHERE c.grupo = 'ESTOQUE' AND "
                       "c.chave = 'CALCULAR_PRODUCAO_PROPRIA'), 'N') = 'S' OR COALESCE(p.tpManufatura, '') = 'T'), "
                       "COALESCE(a.qtde, 0), 0) - COALESCE(b.qtde, 0)")
            .arg(grupo);

    r.SQL << QStringLiteral("SELECT grupo, idProduto, nome, un, valCompra, valVenda, EstoqueMin, estoqueCalc,")
          << QStringLiteral("       estoqueCalc * valVenda AS subTotal")
          << QStringLiteral("  FROM (SELECT COALESCE(g.descricao, '') AS grupo, p.idProduto, p.nome, p.un,")
          << QStringLiteral("               p.valCompra, %1 AS valVenda, p.EstoqueMin,").arg(preco)
          << QStringLiteral("               %1 AS estoqueCalc").arg(saldo)
          << QStringLiteral("          FROM produtos p")
          << QStringLiteral("          LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto");
    r.SQL << itens << componentes;
    QStringList cond{QStringLiteral("1 = 1")};
    if (!f.Csts.isEmpty() && f.CstDoCadastro) {
        cond << UEstoqueNaData_Cst(QStringLiteral("p.cstICMS"), f, par, QStringLiteral("cstProduto"));
    }
    if (f.IdGrupo) {
        par.insert(QStringLiteral("idGrupo"), *f.IdGrupo);
        cond << QStringLiteral("p.idgrupoProduto = :idGrupo");
    }
    if (!f.Status.isEmpty()) {
        par.insert(QStringLiteral("status"), f.Status);
        cond << QStringLiteral("p.status = :status");
    }
    if (f.IdMarca) {
        par.insert(QStringLiteral("idMarca"), *f.IdMarca);
        cond << QStringLiteral("p.idMarca = :idMarca");
    }
    r.SQL << QStringLiteral("         WHERE ") + cond.join(QStringLiteral(" AND ")) << QStringLiteral("       ) s");
    if (apenasPositivos) {
        r.SQL << QStringLiteral(" WHERE estoqueCalc > 0");
    }
    r.SQL << QStringLiteral(" ORDER BY grupo, nome, idProduto");
    return r;
}

TSqlRelatorio SqlInventario(const TFiltroSaldo &filtro)
{
    return SqlSaldosEstoque(filtro, true);
}

TSqlRelatorio SqlPosicaoEstoque(const TFiltroSaldo &filtro, std::optional<qint32> idTabelaPreco)
{
    TFiltroSaldo f = filtro;
    f.Instante.reset();
    f.Cfops.clear();
    f.Csts.clear();
    f.SoGruposDeProdutos = true;
    return SqlSaldosEstoque(f, false, idTabelaPreco);
}

QStringList CodigosDosItens(const QStringList &itens)
{
    QStringList r;
    for (const QString &item : itens) {
        const QString codigo = BracketCode(item);
        if (!codigo.isEmpty()) {
            r << codigo;
        }
    }
    return r;
}
