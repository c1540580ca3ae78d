#include "reports/UGraficoRanking.h"

#include "reports/UFormatosRelatorio.h"

#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// A city code is compared as the column's text of the number read from the search dialog.
QVariant UGraficoRanking_Cidade(qint64 cod)
{
    return QString::number(cod);
}

void UGraficoRanking_Periodo(TSqlRelatorio &r, const TFiltroGrafico &f, bool soDatas)
{
    if (soDatas) {
        r.Parametros.insert(QStringLiteral("inicio"), f.Inicio.date());
        r.Parametros.insert(QStringLiteral("fim"), f.Fim.date());
    } else {
        r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
        r.Parametros.insert(QStringLiteral("fim"), f.Fim);
    }
}

// The body (FROM ... WHERE ...) of a ranking and of its total.
QStringList UGraficoRanking_Corpo(TGraficoRanking g, const TFiltroGrafico &f, TSqlRelatorio &r)
{
    QStringList s;
    switch (g) {
    case TGraficoRanking::Produtos:
        s << QStringLiteral("  FROM itens_vendas iv") << QStringLiteral("  JOIN vendas v ON v.idVenda = iv.idVenda")
          << QStringLiteral("  JOIN produtos p ON p.idProduto = iv.idProduto")
          << QStringLiteral("  JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto")
          << QStringLiteral(" WHERE v.status = 'F' AND g.tipo <> 'S' AND iv.cancelado = 'N'")
          // A sale without its time has no moment and stays out.
          << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, v.hrVenda) BETWEEN :inicio AND :fim");
        UGraficoRanking_Periodo(r, f, false);
        if (f.IdVendedor) {
            s << QStringLiteral("   AND v.idVendedor = :idVendedor");
            r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
        }
        break;
    case TGraficoRanking::ClientesVendas:
        s << QStringLiteral("  FROM vendas v") << QStringLiteral("  JOIN pessoas p ON p.idPessoa = v.idCliente")
          << QStringLiteral(" WHERE v.status = 'F'")
          << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, v.hrVenda) BETWEEN :inicio AND :fim");
        UGraficoRanking_Periodo(r, f, false);
        if (f.IdVendedor) {
            s << QStringLiteral("   AND v.idVendedor = :idVendedor");
            r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
        }
        if (f.CodCidade) {
            s << QStringLiteral("   AND p.codCidade = :codCidade");
            r.Parametros.insert(QStringLiteral("codCidade"), UGraficoRanking_Cidade(*f.CodCidade));
        }
        break;
    case TGraficoRanking::Vendedores:
        s << QStringLiteral("  FROM vendas v") << QStringLiteral("  JOIN pessoas s ON s.idPessoa = v.idVendedor")
          << QStringLiteral("  LEFT JOIN pessoas c ON c.idPessoa = v.idCliente")
          << QStringLiteral(" WHERE v.status = 'F' AND v.dtVenda BETWEEN :inicio AND :fim");
        UGraficoRanking_Periodo(r, f, true);
        if (f.CodCidade) {
            s << QStringLiteral("   AND c.codCidade = :codCidade");
            r.Parametros.insert(QStringLiteral("codCidade"), UGraficoRanking_Cidade(*f.CodCidade));
        }
        break;
    case TGraficoRanking::ClientesContas:
        s << QStringLiteral("  FROM contas ct") << QStringLiteral("  JOIN pessoas p ON p.idPessoa = ct.idPessoa")
          << QStringLiteral(" WHERE ct.tipo = 'C' AND ct.status = 'P'")
          << QStringLiteral("   AND ct.dtVencimento BETWEEN :inicio AND :fim");
        UGraficoRanking_Periodo(r, f, true);
        if (f.CodCidade) {
            s << QStringLiteral("   AND p.codCidade = :codCidade");
            r.Parametros.insert(QStringLiteral("codCidade"), UGraficoRanking_Cidade(*f.CodCidade));
        }
        if (f.Tipo == 1) {
            // The write-off moment against the due date itself (its midnight).
            s << QStringLiteral("   AND ct.dtBaixa <= ct.dtVencimento");
        }
        break;
    case TGraficoRanking::Contadores:
        break;
    }
    return s;
}

QString UGraficoRanking_Medida(const TFiltroGrafico &f)
{
    switch (f.Tipo) {
    case 1:
        return QStringLiteral("SUM(iv.qtde * COALESCE(p.valAquisicao, 0))");
    case 2:
        return QStringLiteral("SUM(iv.vTotal)");
    default:
        return QStringLiteral("SUM(iv.qtde)");
    }
}

// The returned value of finished sales of the period (dates): of one seller's sales or of all.
QString UGraficoRanking_Devolvido(bool doVendedor)
{
    return QStringLiteral("COALESCE((SELECT SUM(COALESCE(i.qtdeDevolvida, 0) * COALESCE(i.valUn, 0))"
                          " FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao"
                          " JOIN vendas vd ON vd.idVenda = m.idVenda"
                          " WHERE vd.status = 'F' AND vd.dtVenda BETWEEN :inicio AND :fim") +
           (doVendedor ? QStringLiteral(" AND vd.idVendedor = v.idVendedor") : QString()) + QStringLiteral("), 0)");
}

void UGraficoRanking_Mensalista(QStringList &s, const TFiltroGrafico &f, TSqlRelatorio &r, const QString &alias)
{
    if (f.Tipo == 1 || f.Tipo == 2) {
        s << QStringLiteral(" AND ") + alias + QStringLiteral(".mensalista = :mensalista");
        r.Parametros.insert(QStringLiteral("mensalista"), f.Tipo == 1 ? QStringLiteral("S") : QStringLiteral("N"));
    }
}

int UGraficoRanking_Limite(TGraficoRanking g, const TFiltroGrafico &f)
{
    if (g == TGraficoRanking::Produtos || g == TGraficoRanking::ClientesVendas) {
        return qMax(0, f.N);
    }
    return 10;
}

Currency UGraficoRanking_Valor(const QVariant &v)
{
    return v.isNull() ? Currency() : DinheiroDoBanco(v);
}

QSqlQuery UGraficoRanking_Abrir(TConexao &conexao, const TSqlRelatorio &sql)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecNamedSQL(q, sql.SQL.join(QLatin1Char('\n')),
                 [&sql](const QString &nome) { return sql.Parametros.value(nome); });
    return q;
}

} // namespace

TSqlRelatorio SqlRanking(TGraficoRanking g, const TFiltroGrafico &f)
{
    TSqlRelatorio r;
    switch (g) {
    case TGraficoRanking::Produtos:
        r.SQL << QStringLiteral("SELECT iv.idProduto AS id, MAX(iv.nome) AS nome, MAX(p.un) AS un, ") +
                     UGraficoRanking_Medida(f) + QStringLiteral(" AS medida");
        r.SQL << UGraficoRanking_Corpo(g, f, r) << QStringLiteral(" GROUP BY iv.idProduto");
        r.SQL << QStringLiteral(" ORDER BY medida DESC, iv.idProduto");
        break;
    case TGraficoRanking::ClientesVendas:
        r.SQL << QStringLiteral(
            "SELECT v.idCliente AS id, MAX(v.razaoSocial) AS nome, '' AS un, SUM(v.vTotal) AS medida");
        r.SQL << UGraficoRanking_Corpo(g, f, r) << QStringLiteral(" GROUP BY v.idCliente");
        r.SQL << QStringLiteral(" ORDER BY medida DESC, v.idCliente");
        break;
    case TGraficoRanking::Vendedores:
        r.SQL << QStringLiteral("SELECT v.idVendedor AS id, MAX(s.razaoSocial) AS nome, '' AS un,") +
                     QStringLiteral(" SUM(v.vTotal) - ") + UGraficoRanking_Devolvido(true) +
                     QStringLiteral(" AS medida");
        r.SQL << UGraficoRanking_Corpo(g, f, r) << QStringLiteral(" GROUP BY v.idVendedor");
        r.SQL << QStringLiteral(" ORDER BY medida DESC, v.idVendedor");
        break;
    case TGraficoRanking::ClientesContas:
        r.SQL << QStringLiteral("SELECT ct.idPessoa AS id, MAX(p.razaoSocial) AS nome, '' AS un, SUM(ct.valBaixa) AS "
                                "medida");
        r.SQL << UGraficoRanking_Corpo(g, f, r) << QStringLiteral(" GROUP BY ct.idPessoa");
        r.SQL << QStringLiteral(" ORDER BY medida DESC, ct.idPessoa");
        break;
    case TGraficoRanking::Contadores: {
        QStringList contagem{QStringLiteral("(SELECT COUNT(*) FROM pessoas c WHERE c.idContador = f.idPessoa")};
        UGraficoRanking_Mensalista(contagem, f, r, QStringLiteral("c"));
        r.SQL << QStringLiteral("SELECT f.idPessoa AS id, f.razaoSocial AS nome, '' AS un, ") +
                     contagem.join(QString()) + QStringLiteral(") AS medida");
        r.SQL << QStringLiteral("  FROM pessoas f") << QStringLiteral(" WHERE f.tpCredenciada = 'S'");
        if (f.IdFirma) {
            r.SQL << QStringLiteral("   AND f.idPessoa = :idFirma");
            r.Parametros.insert(QStringLiteral("idFirma"), *f.IdFirma);
        }
        r.SQL << QStringLiteral(" ORDER BY medida DESC, f.idPessoa");
        break;
    }
    }
    if (const int limite = UGraficoRanking_Limite(g, f); limite > 0) {
        r.SQL << QStringLiteral(" LIMIT :limite");
        r.Parametros.insert(QStringLiteral("limite"), limite);
    }
    return r;
}

TSqlRelatorio SqlTotalRanking(TGraficoRanking g, const TFiltroGrafico &f)
{
    TSqlRelatorio r;
    switch (g) {
    case TGraficoRanking::Produtos:
        r.SQL << QStringLiteral("SELECT ") + UGraficoRanking_Medida(f) + QStringLiteral(" AS medida");
        break;
    case TGraficoRanking::ClientesVendas:
        r.SQL << QStringLiteral("SELECT SUM(v.vTotal) AS medida");
        break;
    case TGraficoRanking::Vendedores:
        r.SQL << QStringLiteral("SELECT COALESCE(SUM(v.vTotal), 0) - ") + UGraficoRanking_Devolvido(false) +
                     QStringLiteral(" AS medida");
        break;
    case TGraficoRanking::ClientesContas:
        r.SQL << QStringLiteral("SELECT SUM(ct.valBaixa) AS medida");
        break;
    case TGraficoRanking::Contadores: {
        // Every person, so that "Outros" also counts those without an accountant.
        QStringList s{QStringLiteral("SELECT COUNT(*) AS medida FROM pessoas c WHERE 1 = 1")};
        UGraficoRanking_Mensalista(s, f, r, QStringLiteral("c"));
        r.SQL << s.join(QString());
        return r;
    }
    }
    r.SQL << UGraficoRanking_Corpo(g, f, r);
    return r;
}

Currency PercentualRanking(Currency medida, Currency total)
{
    if (total.isZero()) {
        return Currency();
    }
    // medida.raw / total.raw x 100 as ten-thousandths: raw x 1 000 000 / total.raw.
    const __int128 num = __int128(medida.raw()) * 1000000;
    const __int128 den = total.raw();
    __int128 q = num / den;
    const __int128 resto = num % den;
    const __int128 r2 = (resto < 0 ? -resto : resto) * 2;
    if (r2 >= (den < 0 ? -den : den)) {
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    return Currency::fromRaw(qint64(q));
}

QList<TLinhaRanking> MontarRanking(const QList<TLinhaRanking> &ranking, Currency total, bool comPercentuais,
                                   bool comOutros, const QString &unOutros)
{
    QList<TLinhaRanking> linhas;
    Currency soma;
    Currency acumulado;
    const auto acrescentar = [&](TLinhaRanking l) {
        const Currency medida = l.Medida.rounded(4);
        if (comPercentuais) {
            const Currency p = PercentualRanking(medida, total);
            acumulado += p;
            l.pSimples = p.rounded(2);
            l.pAcumulado = acumulado.rounded(2);
        }
        l.Medida = medida.rounded(2);
        linhas << l;
    };
    for (const TLinhaRanking &l : ranking) {
        soma += l.Medida.rounded(4);
        acrescentar(l);
    }
    if (comOutros) {
        TLinhaRanking outros;
        outros.Nome = QStringLiteral("Outros");
        outros.UN = unOutros;
        const Currency resto = total - soma;
        outros.Medida = resto < Currency() ? Currency() : resto;
        acrescentar(outros);
    }
    return linhas;
}

bool RankingComOutros(TGraficoRanking g, int n)
{
    if (g == TGraficoRanking::Produtos || g == TGraficoRanking::ClientesVendas) {
        return n > 0;
    }
    return true;
}

bool RankingComPercentuais(TGraficoRanking g)
{
    return g == TGraficoRanking::Produtos || g == TGraficoRanking::ClientesVendas;
}

QList<TLinhaRanking> CalcularRanking(TConexao &conexao, TGraficoRanking g, const TFiltroGrafico &f)
{
    QList<TLinhaRanking> ranking;
    {
        QSqlQuery q = UGraficoRanking_Abrir(conexao, SqlRanking(g, f));
        while (q.next()) {
            TLinhaRanking l;
            l.Id = q.value(0).toLongLong();
            l.Nome = q.value(1).toString();
            l.UN = q.value(2).toString().left(3);
            l.Medida = UGraficoRanking_Valor(q.value(3));
            ranking << l;
        }
    }
    Currency total;
    {
        QSqlQuery q = UGraficoRanking_Abrir(conexao, SqlTotalRanking(g, f));
        if (q.next()) {
            total = UGraficoRanking_Valor(q.value(0)).rounded(4);
        }
    }
    return MontarRanking(ranking, total, RankingComPercentuais(g), RankingComOutros(g, f.N),
                         g == TGraficoRanking::Produtos ? QStringLiteral("UN") : QString());
}

QString TituloRanking(int n, const QString &resto, const QString &todos)
{
    if (n <= 0) {
        return todos;
    }
    QString extenso = ValueInWords(Currency(n), false).trimmed();
    if (!extenso.isEmpty()) {
        extenso[0] = extenso.at(0).toUpper();
    }
    return QStringLiteral("Top ") + extenso + QLatin1Char(' ') + resto;
}

TSqlRelatorio SqlEmDiaAtrazados(const QDate &inicio, const QDate &fim, std::optional<qint64> codCidade, int diasAtrazo)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT SUM(CASE WHEN ct.dtBaixa <= DATE_ADD(ct.dtVencimento, INTERVAL :dias DAY)"
                            " THEN ct.valBaixa ELSE 0 END) AS emDia,")
          << QStringLiteral("       SUM(CASE WHEN ct.dtBaixa <= DATE_ADD(ct.dtVencimento, INTERVAL :dias DAY)"
                            " THEN 0 ELSE ct.valBaixa END) AS atrazados")
          << QStringLiteral("  FROM contas ct") << QStringLiteral("  JOIN pessoas p ON p.idPessoa = ct.idPessoa")
          << QStringLiteral(" WHERE ct.tipo = 'C' AND ct.status = 'P'")
          << QStringLiteral("   AND ct.dtVencimento BETWEEN :inicio AND :fim");
    r.Parametros.insert(QStringLiteral("dias"), 1 + qMax(0, diasAtrazo));
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    if (codCidade) {
        r.SQL << QStringLiteral("   AND p.codCidade = :codCidade");
        r.Parametros.insert(QStringLiteral("codCidade"), UGraficoRanking_Cidade(*codCidade));
    }
    return r;
}

TEmDiaAtrazados CalcularEmDiaAtrazados(TConexao &conexao, const QDate &inicio, const QDate &fim,
                                       std::optional<qint64> codCidade, int diasAtrazo)
{
    TEmDiaAtrazados r;
    QSqlQuery q = UGraficoRanking_Abrir(conexao, SqlEmDiaAtrazados(inicio, fim, codCidade, diasAtrazo));
    if (q.next()) {
        r.EmDia = UGraficoRanking_Valor(q.value(0)).rounded(4);
        r.Atrazados = UGraficoRanking_Valor(q.value(1)).rounded(4);
    }
    return r;
}

int DiasAtrazo(TConexao &conexao)
{
    bool ok = false;
    const int n = GetConfig(QStringLiteral("contas"), QStringLiteral("DiasAtrazo"), QStringLiteral("0"), conexao)
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : 0;
}
