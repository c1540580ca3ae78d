#include "reports/UMovimentacaoAnalitico.h"

#include "fiscal/TotalDocumento.h"

namespace {

const char *const UMovimentacaoAnalitico_Especie = "COALESCE(NULLIF(m.especie, ''), m.tpNota)";

// The conditions of a listed movement, every chosen value bound.
QString UMovimentacaoAnalitico_Cond(TSqlRelatorio &r, const TFiltroMovimentacaoAnalitico &f)
{
    QVariantMap &par = r.Parametros;
    par.insert(QStringLiteral("inicio"), f.Inicio);
    par.insert(QStringLiteral("fim"), f.Fim);
    QStringList c{
        QStringLiteral("m.stMov = 'E'"),
        QStringLiteral("m.tpNota IN ('CF', 'NF1', 'NFe', 'NFCe', 'CFe', 'NVC', 'VB')"),
        QStringLiteral("TIMESTAMP(m.dtMovimentacao, COALESCE(m.hrMovimentacao, m.hrEmissao, '00:00:00')) "
                       "BETWEEN :inicio AND :fim"),
    };
    if (!f.ModoMov.isEmpty()) {
        par.insert(QStringLiteral("modoMov"), f.ModoMov);
        c << QStringLiteral("m.modoMov = :modoMov");
    }
    if (!f.Especie.isEmpty()) {
        par.insert(QStringLiteral("especie"), f.Especie);
        c << QLatin1String(UMovimentacaoAnalitico_Especie) + QStringLiteral(" = :especie");
    }
    if (f.IdNatOp) {
        par.insert(QStringLiteral("idNatOp"), *f.IdNatOp);
        c << QStringLiteral("m.idNatOp = :idNatOp");
    }
    if (f.CodTipoPg) {
        par.insert(QStringLiteral("codTipoPg"), *f.CodTipoPg);
        c << QStringLiteral("EXISTS (SELECT 1 FROM contas ct WHERE ct.tpOrigem = 'MOV' AND ct.idOrigem = "
                            "m.idMovimentacao AND ct.codTipoPg = :codTipoPg)");
    }
    if (f.IdProduto) {
        par.insert(QStringLiteral("idProduto"), *f.IdProduto);
        c << QStringLiteral("EXISTS (SELECT 1 FROM itens ip WHERE ip.idMovimentacao = m.idMovimentacao AND "
                            "ip.idProduto = :idProduto)");
    }
    if (f.IdPessoa) {
        par.insert(QStringLiteral("idPessoa"), *f.IdPessoa);
        c << QStringLiteral("m.idPessoa = :idPessoa");
    }
    return c.join(QStringLiteral(" AND "));
}

QString UMovimentacaoAnalitico_Numero(Currency v)
{
    return v.toBrazilian(3, true).rightJustified(14, QLatin1Char(' '));
}

void UMovimentacaoAnalitico_Somar(TTotaisMovimento &t, const TTotaisMovimento &v)
{
    t.TotalBruto += v.TotalBruto.rounded(4);
    t.BcIcms += v.BcIcms.rounded(4);
    t.ValIcms += v.ValIcms.rounded(4);
    t.OutrDesp += v.OutrDesp.rounded(4);
    t.Desconto += v.Desconto.rounded(4);
    t.ValorTotal += v.ValorTotal.rounded(4);
}

} // namespace

TSqlRelatorio SqlMovimentacaoAnalitica(const TFiltroMovimentacaoAnalitico &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT m.idMovimentacao, m.modoMov, m.numNF, m.idPessoa, m.nomePessoa, m.dtMovimentacao,")
          << QStringLiteral("       m.tpNota, m.totalBruto, m.bcICMS, m.valICMS, m.valOutrasDespesas, m.valDesconto,")
          // "Valor Total" is the document's total: an NF-e's vNF carries its ICMS ST even when
          // the note keeps it out of its stored total.
          << QStringLiteral("       ") + TotalDocumento::Sql(QStringLiteral("m")) + QStringLiteral(" AS totalLiquido")
          << QStringLiteral("  FROM movimentacao m") << QStringLiteral(" WHERE ") + UMovimentacaoAnalitico_Cond(r, f)
          << QStringLiteral(" ORDER BY IF(m.modoMov = 'S', 1, 0), m.idMovimentacao");
    return r;
}

TSqlRelatorio SqlItensMovimentacaoAnalitica(qint64 idMovimentacao, std::optional<qint64> idProduto)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    r.SQL << QStringLiteral("SELECT i.idItem, i.idProduto, p.nome, p.un, i.valUn, i.qtde, i.cancelado,")
          << QStringLiteral("       ROUND(COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0), 3) AS subTotal,")
          << QStringLiteral("       i.bcICMS, i.vICMS, i.valOutrasDespesas, i.valDesconto,")
          << QStringLiteral("       ROUND(COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0) + COALESCE(i.valFrete, 0) + "
                            "COALESCE(i.vIPI, 0) + COALESCE(i.valSeguro, 0) + COALESCE(i.valOutrasDespesas, 0) - "
                            "COALESCE(i.valDesconto, 0), 3) AS totalLiquido")
          << QStringLiteral("  FROM itens i") << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = i.idProduto")
          << QStringLiteral(" WHERE i.idMovimentacao = :idMovimentacao");
    if (idProduto) {
        r.Parametros.insert(QStringLiteral("idProduto"), *idProduto);
        r.SQL << QStringLiteral("   AND i.idProduto = :idProduto");
    }
    r.SQL << QStringLiteral(" ORDER BY i.idItem");
    return r;
}

TSqlRelatorio SqlPagamentosMovimentacao(qint64 idMovimentacao)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    r.SQL << QStringLiteral("SELECT LPAD(c.idConta, 6, '0') AS conta,")
          << QStringLiteral(
                 "       CONCAT(LPAD(COALESCE(c.parcela, 0), 2, '0'), '/', LPAD(COALESCE(c.qtdeParcelas, 0), 2, "
                 "'0')) AS parcelas,")
          << QStringLiteral("       c.dtVencimento, c.valor, c.dtBaixa, c.valBaixa, t.descricao")
          << QStringLiteral("  FROM contas c") << QStringLiteral("  LEFT JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg")
          << QStringLiteral(" WHERE c.tpOrigem = 'MOV' AND c.idOrigem = :idMovimentacao")
          << QStringLiteral(" ORDER BY c.idConta");
    return r;
}

TSqlRelatorio SqlResumoMovimentacao(const TFiltroMovimentacaoAnalitico &f)
{
    TSqlRelatorio r;
    const QString cond = UMovimentacaoAnalitico_Cond(r, f);
    r.SQL << QStringLiteral("SELECT i.idProduto, p.nome,")
          << QStringLiteral("       SUM(IF(m.modoMov = 'E', COALESCE(i.qtde, 0), 0)) AS Entrada,")
          << QStringLiteral("       SUM(IF(m.modoMov = 'E', 0, COALESCE(i.qtde, 0))) AS Saida,")
          << QStringLiteral("       SUM(IF(m.modoMov = 'E', 1, -1) * COALESCE(i.qtde, 0)) AS Saldo")
          << QStringLiteral("  FROM itens i")
          << QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao")
          << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = i.idProduto") << QStringLiteral(" WHERE ") + cond;
    if (f.IdProduto) {
        r.SQL << QStringLiteral("   AND i.idProduto = :idProduto");
    }
    r.SQL << QStringLiteral(" GROUP BY i.idProduto, p.nome") << QStringLiteral(" ORDER BY i.idProduto");
    return r;
}

QStringList SqlEspeciesMovimentacao()
{
    return {QStringLiteral("SELECT DISTINCT %1 AS especie FROM movimentacao m WHERE %1 IS NOT NULL AND %1 <> '' "
                           "ORDER BY especie")
                .arg(QLatin1String(UMovimentacaoAnalitico_Especie))};
}

void TTotaisMovimentacao::Zerar()
{
    Entrada = TTotaisMovimento();
    Saida = TTotaisMovimento();
}

void TTotaisMovimentacao::Adicionar(const QString &modoMov, const TTotaisMovimento &valores)
{
    UMovimentacaoAnalitico_Somar(modoMov == QLatin1String("E") ? Entrada : Saida, valores);
}

QString CabecalhoResumoMovimentacao()
{
    return QStringLiteral("PRODUTO").leftJustified(61, QLatin1Char(' ')) + QStringLiteral("ENTRADA") +
           QStringLiteral("SAIDA").rightJustified(16, QLatin1Char(' ')) +
           QStringLiteral("SALDO").rightJustified(16, QLatin1Char(' '));
}

QString LinhaResumoMovimentacao(qint64 idProduto, const QString &nome, Currency entrada, Currency saida, Currency saldo)
{
    return (QString::number(idProduto) + QLatin1Char('-') + nome).leftJustified(52, QLatin1Char(' ')) +
           QStringLiteral("  ") + UMovimentacaoAnalitico_Numero(entrada) + QStringLiteral("  ") +
           UMovimentacaoAnalitico_Numero(saida) + QStringLiteral("  ") + UMovimentacaoAnalitico_Numero(saldo);
}
