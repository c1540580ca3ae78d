#include "reports/UMapaVenda.h"

#include "reports/UFormatosRelatorio.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QSqlQuery UMapaVenda_Abrir(TConexao &conexao, const TSqlRelatorio &sql)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecNamedSQL(q, sql.SQL.join(QLatin1Char('\n')),
                 [&sql](const QString &nome) { return sql.Parametros.value(nome); });
    return q;
}

Currency UMapaVenda_Valor(const QVariant &v)
{
    return v.isNull() ? Currency() : DinheiroDoBanco(v).rounded(4);
}

} // namespace

TDiaMapaVenda MedidasMapaVenda(const QDate &dia, Currency totalVendas, qint64 atendimentos, qint64 vendas,
                               Currency totalItens)
{
    TDiaMapaVenda d;
    d.Data = dia;
    d.totalVendas = totalVendas;
    d.numeroAtendimentos = atendimentos;
    d.numeroVendas = vendas;
    d.totalItens = totalItens;
    if (vendas >= 1) {
        d.ticketMedio = Currency::fromRaw(Currency::roundedQuotient(__int128(totalVendas.raw()), vendas));
        d.ItensAdicionados = Currency::fromRaw(Currency::roundedQuotient(__int128(totalItens.raw()), vendas));
    }
    if (atendimentos >= 1) {
        d.taxaConversao = Currency::fromRaw(Currency::roundedQuotient(__int128(vendas) * 100 * 10000, atendimentos));
    }
    if (totalItens > Currency()) {
        d.PrecoMedio = totalVendas / totalItens;
    }
    return d;
}

void ConferirPeriodoMapa(const QDate &inicio, const QDate &fim)
{
    if (!inicio.isValid() || !fim.isValid() || fim < inicio) {
        throw Exception(QStringLiteral("A data final não pode ser anterior à data inicial."));
    }
}

TSqlRelatorio SqlDiaMapaVenda(const QDate &dia, std::optional<qint64> idVendedor)
{
    const QString v = idVendedor ? QStringLiteral(" AND v.idVendedor = :idVendedor") : QString();
    const QString p = idVendedor ? QStringLiteral(" AND p.idVendedor = :idVendedor") : QString();
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT (SELECT COALESCE(SUM(v.vTotal), 0) FROM vendas v WHERE v.status = 'F' AND "
                            "v.dtVenda = :dia") +
                 v + QStringLiteral(") AS totalVendas,")
          << QStringLiteral("       (SELECT COUNT(*) FROM vendas v WHERE v.dtVenda = :dia") + v +
                 QStringLiteral(") + (SELECT COUNT(*) FROM prospeccao p WHERE COALESCE(p.status, '') <> 'F' AND "
                                "p.dtProspeccao = :dia") +
                 p + QStringLiteral(") AS numeroAtendimentos,")
          << QStringLiteral("       (SELECT COUNT(*) FROM vendas v WHERE v.status = 'F' AND v.dtVenda = :dia") + v +
                 QStringLiteral(") AS numeroVendas,")
          // A cancelled item was not sold: it counts in no average.
          << QStringLiteral("       (SELECT COALESCE(SUM(iv.qtde), 0) FROM itens_vendas iv JOIN vendas v ON v.idVenda "
                            "= iv.idVenda WHERE v.status = 'F' AND v.dtVenda = :dia AND COALESCE(iv.cancelado, 'N') <> 'S'") +
                 v + QStringLiteral(") AS totalItens");
    r.Parametros.insert(QStringLiteral("dia"), dia);
    if (idVendedor) {
        r.Parametros.insert(QStringLiteral("idVendedor"), *idVendedor);
    }
    return r;
}

TMapaVenda CalcularMapaVenda(TConexao &conexao, const QDate &inicio, const QDate &fim, std::optional<qint64> idVendedor)
{
    ConferirPeriodoMapa(inicio, fim);
    TMapaVenda m;
    Currency total;
    Currency itens;
    qint64 atendimentos = 0;
    qint64 vendas = 0;
    const qint64 dias = inicio.daysTo(fim) + 1;
    for (qint64 n = 0; n < dias; ++n) {
        const QDate dia = inicio.addDays(n);
        QSqlQuery q = UMapaVenda_Abrir(conexao, SqlDiaMapaVenda(dia, idVendedor));
        if (!q.next()) {
            continue;
        }
        const Currency t = UMapaVenda_Valor(q.value(0));
        const qint64 a = q.value(1).toLongLong();
        const qint64 v = q.value(2).toLongLong();
        const Currency i = UMapaVenda_Valor(q.value(3));
        total += t;
        itens += i;
        atendimentos += a;
        vendas += v;
        m.Dias << MedidasMapaVenda(dia, t, a, v, i);
    }
    m.Totais = MedidasMapaVenda(QDate(), total, atendimentos, vendas, itens);
    return m;
}

TIndicadorProspeccao CalcularIndicadorProspeccao(TConexao &conexao, const QDate &inicio, const QDate &fim,
                                                 std::optional<qint64> idVendedor)
{
    ConferirPeriodoMapa(inicio, fim);
    TSqlRelatorio base;
    base.Parametros.insert(QStringLiteral("inicio"), inicio);
    base.Parametros.insert(QStringLiteral("fim"), fim);
    QString vendedor;
    if (idVendedor) {
        vendedor = QStringLiteral(" AND p.idVendedor = :idVendedor");
        base.Parametros.insert(QStringLiteral("idVendedor"), *idVendedor);
    }
    TIndicadorProspeccao r;
    TSqlRelatorio prospeccoes = base;
    prospeccoes.SQL << QStringLiteral("SELECT COALESCE(SUM(p.solicitouOrcamento = 'N'), 0), "
                                      "COALESCE(SUM(p.solicitouOrcamento = 'S'), 0)")
                    << QStringLiteral("  FROM prospeccao p WHERE p.dtProspeccao BETWEEN :inicio AND :fim") + vendedor;
    QSqlQuery q = UMapaVenda_Abrir(conexao, prospeccoes);
    if (q.next()) {
        r.NaoSolicitou = q.value(0).toLongLong();
        r.Solicitou = q.value(1).toLongLong();
    }
    TSqlRelatorio propostas = base;
    propostas.SQL << QStringLiteral("SELECT COALESCE(SUM(v.status <> 'F'), 0), COALESCE(SUM(v.status = 'F'), 0)")
                  << QStringLiteral("  FROM prospeccao p JOIN vendas v ON v.idVenda = p.idVenda")
                  << QStringLiteral(" WHERE p.solicitouOrcamento = 'S' AND p.dtProspeccao BETWEEN :inicio AND :fim") +
                         vendedor;
    QSqlQuery q2 = UMapaVenda_Abrir(conexao, propostas);
    if (q2.next()) {
        r.NaoAprovou = q2.value(0).toLongLong();
        r.Aprovou = q2.value(1).toLongLong();
    }
    return r;
}

int MetaVisita(TConexao &conexao)
{
    bool ok = false;
    const int n = GetConfig(QStringLiteral("vendas"), QStringLiteral("metavisita"), QStringLiteral("20"), conexao)
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : 20;
}

int ComparaMeta(qint64 quantidade, int meta)
{
    return quantidade < meta ? -1 : (quantidade == meta ? 0 : 1);
}

QDate SegundaDaSemana(const QDate &dia)
{
    return dia.addDays(1 - dia.dayOfWeek());
}

QStringList SqlBuscaTodosVendedores()
{
    return {
        QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia,"),
        QStringLiteral("       c.cidade AS Cidade, c.uf AS UF"),
        QStringLiteral("  FROM pessoas p"),
        QStringLiteral("  LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral(" WHERE p.tpVendedor = 'S'"),
        QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
        QStringLiteral("     OR c.cidade LIKE '%%' OR c.uf LIKE '%%')"),
        QStringLiteral(" ORDER BY p.razaoSocial"),
    };
}
