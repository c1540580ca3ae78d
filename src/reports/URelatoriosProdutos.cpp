#include "reports/URelatoriosProdutos.h"

#include <algorithm>

TSqlRelatorio SqlProdutoFornecedor(std::optional<qint64> idFornecedor)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT p.idProduto, p.nome, pe.estoque, p.EstoqueMin, p.valCompra,")
          << QStringLiteral("       COALESCE(f.idPessoa, 0) AS idFornecedor,")
          << QStringLiteral("       IF(f.idPessoa IS NULL, 'SEM FORNECEDOR', CONCAT(f.idPessoa, ' - ', "
                            "COALESCE(f.razaoSocial, ''))) AS Fornecedor")
          << QStringLiteral("  FROM produtos p")
          << QStringLiteral("  LEFT JOIN fornecedor_produtos fp ON fp.idProduto = p.idProduto")
          << QStringLiteral("  LEFT JOIN pessoas f ON f.idPessoa = fp.idPessoa")
          << QStringLiteral("  LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto");
    if (idFornecedor) {
        r.Parametros.insert(QStringLiteral("idFornecedor"), *idFornecedor);
        r.SQL << QStringLiteral(" WHERE fp.idPessoa = :idFornecedor");
    }
    r.SQL << QStringLiteral(" ORDER BY COALESCE(f.idPessoa, 0), p.idProduto");
    return r;
}

TSqlRelatorio SqlProdutoEstoqueMinimo(std::optional<qint64> idFornecedor)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT p.idProduto, CONCAT(LPAD(p.idProduto, 9, '0'), ' - ', p.nome) AS Produto,")
          << QStringLiteral("       p.EstoqueMin, p.valCompra, pe.estoque,")
          << QStringLiteral("       COALESCE(p.EstoqueMin, 0) - COALESCE(pe.estoque, 0) AS FaltaEstoque,")
          << QStringLiteral(
                 "       (COALESCE(p.EstoqueMin, 0) - COALESCE(pe.estoque, 0)) * COALESCE(p.valCompra, 0) "
                 "AS FaltaPreco,")
          << QStringLiteral("       COALESCE(f.razaoSocial, 'SEM FORNECEDOR') AS Fornecedor, f.tel")
          << QStringLiteral("  FROM produtos p")
          << QStringLiteral("  JOIN produtos_estoque pe ON pe.idProduto = p.idProduto")
          << QStringLiteral("  LEFT JOIN fornecedor_produtos fp ON fp.idProduto = p.idProduto")
          << QStringLiteral("  LEFT JOIN pessoas f ON f.idPessoa = fp.idPessoa")
          << QStringLiteral(" WHERE p.status = 'A' AND pe.estoque < p.EstoqueMin");
    if (idFornecedor) {
        r.Parametros.insert(QStringLiteral("idFornecedor"), *idFornecedor);
        r.SQL << QStringLiteral("   AND fp.idPessoa = :idFornecedor");
    }
    r.SQL << QStringLiteral(" ORDER BY Fornecedor, f.idPessoa, p.idProduto");
    return r;
}

TSqlRelatorio SqlRelacaoSimplesProduto(std::optional<qint32> idGrupo, std::optional<qint32> idTabelaPreco)
{
    TSqlRelatorio r;
    QString preco = QStringLiteral("p.valVenda");
    if (idTabelaPreco) {
        r.Parametros.insert(QStringLiteral("idTabelaPreco"), *idTabelaPreco);
        preco = QStringLiteral("COALESCE((SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto AND "
                               "pr.idTabelaPreco = :idTabelaPreco ORDER BY pr.qtde LIMIT 1), p.valVenda)");
    }
    r.SQL << QStringLiteral("SELECT p.idProduto, CONCAT(LPAD(p.idProduto, 8, '0'), ' - ', p.nome) AS Produto,")
          << QStringLiteral("       COALESCE(g.descricao, '-') AS Grupo, p.un, %1 AS valVenda").arg(preco)
          << QStringLiteral("  FROM produtos p")
          << QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto");
    if (idGrupo) {
        r.Parametros.insert(QStringLiteral("idGrupo"), *idGrupo);
        r.SQL << QStringLiteral(" WHERE p.idgrupoProduto = :idGrupo");
    }
    r.SQL << QStringLiteral(" ORDER BY p.nome, p.idProduto");
    return r;
}

TSqlRelatorio SqlComposicao(std::optional<qint32> idGrupo, std::optional<qint64> idProduto)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT p.idProduto, CONCAT(LPAD(p.idProduto, 13, '0'), ' - ', p.nome) AS Produto,")
          << QStringLiteral("       p.valAquisicao, p.valVenda") << QStringLiteral("  FROM produtos p")
          << QStringLiteral(" WHERE p.status = 'A' AND COALESCE(p.tpManufatura, '') <> 'T'");
    if (idGrupo) {
        r.Parametros.insert(QStringLiteral("idGrupo"), *idGrupo);
        r.SQL << QStringLiteral("   AND p.idgrupoProduto = :idGrupo");
    }
    if (idProduto) {
        r.Parametros.insert(QStringLiteral("idProduto"), *idProduto);
        r.SQL << QStringLiteral("   AND p.idProduto = :idProduto");
    }
    r.SQL << QStringLiteral(" ORDER BY p.nome, p.idProduto");
    return r;
}

TSqlRelatorio SqlComponentes(qint64 idComposto)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("idComposto"), idComposto);
    r.SQL << QStringLiteral("SELECT c.idComponente, CONCAT(LPAD(c.idComponente, 13, '0'), ' - ', COALESCE(p.nome, '')) "
                            "AS Produto,")
          << QStringLiteral("       c.qtde, p.valAquisicao,")
          << QStringLiteral("       COALESCE(c.qtde, 0) * COALESCE(p.valAquisicao, 0) AS subTotal")
          << QStringLiteral("  FROM composicao c")
          << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = c.idComponente")
          << QStringLiteral(" WHERE c.idComposto = :idComposto") << QStringLiteral(" ORDER BY c.idComponente");
    return r;
}

TSqlRelatorio SqlSaidaPorSetor(std::optional<qint32> idSetor, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fimMais1"), fim.addDays(1));
    // The row shows the group's last answered request: its date and its requester.
    r.SQL << QStringLiteral("SELECT st.nome AS Setor, st.idSetor, si.idProduto,")
          << QStringLiteral("       CONCAT(si.idProduto, ' - ', COALESCE(p.nome, '')) AS Produto, p.nome,")
          << QStringLiteral("       MAX(s.idSolicitacao) AS idSolicitacao, SUM(COALESCE(si.qtde, 0)) AS Qtde,")
          << QStringLiteral(
                 "       p.valCompra, SUM(COALESCE(si.qtde, 0)) * COALESCE(p.valCompra, 0) AS SubTotal,")
          << QStringLiteral("       MAX(s.dtResposta) AS dtResposta,")
          << QStringLiteral(
                 "       SUBSTRING_INDEX(GROUP_CONCAT(CONCAT(s.idSolicitante, ' - ', COALESCE(s.nomeSolicitante, "
                 "'')) ORDER BY s.dtResposta DESC, s.idSolicitacao DESC SEPARATOR '\\n'), '\\n', 1) AS "
                 "Solicitante")
          << QStringLiteral("  FROM solicitacao_itens si")
          << QStringLiteral("  JOIN solicitacao s ON s.idSolicitacao = si.idSolicitacao")
          << QStringLiteral("  JOIN acesso_operadores o ON o.idOperador = s.idSolicitante")
          << QStringLiteral("  JOIN setores_por_operador so ON so.idOperador = o.idOperador")
          << QStringLiteral("  JOIN setores st ON st.idSetor = so.idSetor")
          << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = si.idProduto")
          << QStringLiteral(" WHERE s.status = '3' AND si.cancelado = 'N'")
          << QStringLiteral("   AND s.dtResposta >= :inicio AND s.dtResposta < :fimMais1");
    if (idSetor) {
        r.Parametros.insert(QStringLiteral("idSetor"), *idSetor);
        r.SQL << QStringLiteral("   AND st.idSetor = :idSetor");
    }
    r.SQL << QStringLiteral(" GROUP BY st.nome, st.idSetor, si.idProduto, p.nome, p.valCompra")
          << QStringLiteral(" ORDER BY st.nome, st.idSetor, si.idProduto");
    return r;
}

TSqlRelatorio SqlCustoVeiculo(const QString &codContasCaixa, const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("conta"), codContasCaixa);
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    r.SQL << QStringLiteral("SELECT l.idLivroCaixa, l.dtLancamento, l.historico, l.leitura, l.valor")
          << QStringLiteral("  FROM livro_caixa l") << QStringLiteral(" WHERE LOCATE(:conta, l.codContasCaixa) > 0")
          << QStringLiteral("   AND l.dtLancamento BETWEEN :inicio AND :fim")
          << QStringLiteral(" ORDER BY l.dtLancamento, l.leitura, l.historico");
    return r;
}

TCustoVeiculo CalcularCustoVeiculo(const QList<std::optional<Currency>> &leituras, const QList<Currency> &valores)
{
    TCustoVeiculo r;
    std::optional<Currency> menor;
    std::optional<Currency> maior;
    for (const std::optional<Currency> &l : leituras) {
        if (!l) {
            continue;
        }
        menor = menor ? std::min(*menor, *l) : *l;
        maior = maior ? std::max(*maior, *l) : *l;
    }
    if (menor && maior) {
        r.TotalKm = *maior - *menor;
    }
    for (const Currency &v : valores) {
        r.TotalCusto += v;
    }
    if (r.TotalKm > Currency()) {
        r.CustoKm = r.TotalCusto / r.TotalKm;
    }
    return r;
}
