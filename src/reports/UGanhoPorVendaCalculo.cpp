#include "reports/UGanhoPorVendaCalculo.h"

namespace {

// a / b, 0 when b is zero or less.
Currency UGanhoPorVendaCalculo_Parte(Currency a, Currency b)
{
    return b > Currency() ? a / b : Currency();
}

} // namespace

TGanhoLinha CalcularGanho(const TItemGanho &i)
{
    TGanhoLinha r;
    r.vVenda = i.qtde * i.valUn;
    r.pAcrescimo = UGanhoPorVendaCalculo_Parte(i.vAcrescimo, r.vVenda);
    r.pDesconto = UGanhoPorVendaCalculo_Parte(i.vDesconto, r.vVenda);
    if (i.vtotal > Currency()) {
        r.cmv = i.qtde * i.vAquisicao;
        r.pCmv = r.cmv / i.vtotal;
    }
    // vtotal x pImpVenda / 100 taken exactly and rounded once: a product rounded to four decimals
    // before the division would round the taxes twice.
    r.impostos = Currency::fromRaw(
        Currency::roundedQuotient(__int128(i.vtotal.raw()) * i.pImpVenda.raw(), __int128(Currency::Scale) * 100));
    if (i.totalVenda > Currency()) {
        r.pComissao = i.comissao / i.totalVenda;
        r.comissao = i.vtotal * r.pComissao;
    }
    r.mc = i.vtotal - r.cmv - r.impostos - r.comissao;
    r.pMc = UGanhoPorVendaCalculo_Parte(r.mc, i.vtotal);
    return r;
}

void TTotaisGanho::Somar(const TItemGanho &item, const TGanhoLinha &linha)
{
    ttVenda += linha.vVenda;
    ttAcescrimo += item.vAcrescimo;
    ttDesconto += item.vDesconto;
    ttVD += item.vtotal;
    ttCMV += linha.cmv;
    ttImpostos += linha.impostos;
    ttComissao += linha.comissao;
    ttMC += linha.mc;
}

QStringList SqlGanhoPorVendaBase()
{
    return {
        QStringLiteral("SELECT v.dtVenda, v.idVenda, vd.razaoSocial AS vendedor, iv.idProduto, p.nome, iv.qtde,"),
        QStringLiteral("       iv.valUn, iv.vAcrescimo, iv.vDesconto, iv.vAquisicao, v.comissao,"),
        QStringLiteral("       COALESCE(iv.vTotal, 0) - COALESCE(iv.qtde, 0) * COALESCE(iv.vComissao3, 0) AS vtotal,"),
        QStringLiteral(
            "       COALESCE(v.vTotal, 0) - (SELECT COALESCE(SUM(COALESCE(x.qtde, 0) * "
            "COALESCE(x.vComissao3, 0)), 0) FROM itens_vendas x WHERE x.idVenda = v.idVenda) AS totalVenda,"),
        QStringLiteral("       p.pImpVenda"),
        QStringLiteral("  FROM itens_vendas iv"),
        QStringLiteral("  JOIN vendas v ON v.idVenda = iv.idVenda"),
        QStringLiteral("  JOIN produtos p ON p.idProduto = iv.idProduto"),
    };
}

TSqlRelatorio SqlGanhoPorVendaCondicoes(const TFiltroGanho &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("  LEFT JOIN pessoas vd ON vd.idPessoa = v.idVendedor");
    if (!f.IdVenda.isEmpty()) {
        r.SQL << QStringLiteral(" WHERE iv.idVenda = :idVenda AND iv.cancelado = 'N'")
              << QStringLiteral(" ORDER BY iv.idItem");
        r.Parametros.insert(QStringLiteral("idVenda"), f.IdVenda.toLongLong());
        return r;
    }
    r.SQL << QStringLiteral(" WHERE v.vTotal > 0")
          << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim")
          << QStringLiteral("   AND iv.cancelado = 'N'");
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
    r.Parametros.insert(QStringLiteral("fim"), f.Fim);
    if (f.IdVendedor) {
        r.SQL << QStringLiteral("   AND v.idVendedor = :idVendedor");
        r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
    }
    if (!f.Status.isEmpty()) {
        r.SQL << QStringLiteral("   AND v.status = :status");
        r.Parametros.insert(QStringLiteral("status"), f.Status);
    }
    r.SQL << QStringLiteral(" ORDER BY v.dtVenda, v.idVenda, iv.idItem");
    return r;
}
