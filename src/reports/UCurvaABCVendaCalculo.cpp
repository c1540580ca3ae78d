#include "reports/UCurvaABCVendaCalculo.h"

void ClassificarCurvaABC(QList<TLinhaCurvaABC> &linhas)
{
    Currency total;
    for (const TLinhaCurvaABC &l : linhas) {
        total += l.Total.rounded(4);
    }
    const Currency cem(100);
    Currency acumulado;
    for (TLinhaCurvaABC &l : linhas) {
        if (total.isZero()) {
            // Nothing to divide by: every share is 0, so every product sits in class A.
            l.pSimples = Currency();
            l.pAcumulado = acumulado;
            l.tipo = 0;
            continue;
        }
        l.pSimples = (l.Total * cem / total).rounded(4);
        acumulado += l.pSimples;
        l.pAcumulado = acumulado;
        if (l.pSimples.truncated(0) == cem) {
            l.tipo = 0;
        } else if (acumulado <= Currency(80)) {
            l.tipo = 0;
        } else if (acumulado <= Currency(95)) {
            l.tipo = 1;
        } else {
            l.tipo = 2;
        }
    }
}

QString ClasseCurvaABC(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("A");
    case 1:
        return QStringLiteral("B");
    case 2:
        return QStringLiteral("C");
    default:
        return QString();
    }
}

TSqlRelatorio SqlCurvaABCVenda(const TFiltroCurvaABC &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT iv.idProduto AS ID, MAX(g.descricao) AS Grupo, MAX(iv.nome) AS Nome,")
          << QStringLiteral("       MAX(p.un) AS UN, SUM(iv.qtde) AS qtde, SUM(iv.vTotal) AS total,")
          << QStringLiteral("       SUM(iv.qtde * COALESCE(iv.vAquisicao, 0)) AS custo,")
          << QStringLiteral("       SUM(iv.vTotal - iv.qtde * COALESCE(iv.vAquisicao, 0)) AS lucro")
          << QStringLiteral("  FROM itens_vendas iv")
          << QStringLiteral("  JOIN produtos p ON p.idProduto = iv.idProduto")
          << QStringLiteral("  JOIN vendas v ON v.idVenda = iv.idVenda")
          << QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto")
          << QStringLiteral(" WHERE v.status = 'F'") << QStringLiteral("   AND COALESCE(iv.cancelado, 'N') <> 'S'");
    if (f.IdVendedor) {
        r.SQL << QStringLiteral("   AND v.idVendedor = :idVendedor");
        r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
    }
    if (f.IdGrupo) {
        r.SQL << QStringLiteral("   AND p.idgrupoProduto = :idGrupo");
        r.Parametros.insert(QStringLiteral("idGrupo"), *f.IdGrupo);
    }
    r.SQL << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim")
          << QStringLiteral(" GROUP BY iv.idProduto") << QStringLiteral(" ORDER BY total DESC, iv.idProduto");
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
    r.Parametros.insert(QStringLiteral("fim"), f.Fim);
    return r;
}
