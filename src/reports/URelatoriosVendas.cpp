#include "reports/URelatoriosVendas.h"

namespace {

QStringList URelatoriosVendas_CondBonificacao(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim,
                                              QVariantMap &par)
{
    QStringList l{
        QStringLiteral(" WHERE v.idPessoaRT > 0"),
        QStringLiteral("   AND v.status = 'F'"),
        QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim"),
    };
    par.insert(QStringLiteral("inicio"), inicio);
    par.insert(QStringLiteral("fim"), fim);
    if (id) {
        l << QStringLiteral("   AND v.idPessoaRT = :idPessoaRT");
        par.insert(QStringLiteral("idPessoaRT"), *id);
    }
    return l;
}

QString URelatoriosVendas_Valor(Currency v, int largura)
{
    return v.toFixed(2, QLatin1Char(',')).rightJustified(largura, QLatin1Char(' '));
}

} // namespace

QStringList SqlBonificacaoBase()
{
    return {
        QStringLiteral("SELECT v.idVenda, v.idPessoaRT, v.nomeRT, vd.razaoSocial AS vendedor, v.vTotal,"),
        QStringLiteral("       pl.nome AS plano, v.status, v.razaoSocial AS cliente, v.vRT, v.dtVenda"),
        QStringLiteral("  FROM vendas v"),
        QStringLiteral("  JOIN pessoas vd ON vd.idPessoa = v.idVendedor"),
        QStringLiteral("  JOIN plano_vendas pl ON pl.idPlanoVenda = v.idPlanoVenda"),
    };
}

TSqlRelatorio SqlBonificacaoCondicoes(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    r.SQL = URelatoriosVendas_CondBonificacao(id, inicio, fim, r.Parametros);
    r.SQL << QStringLiteral(" ORDER BY v.idPessoaRT, v.idVenda");
    return r;
}

TSqlRelatorio SqlBonificacaoResumo(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT v.idPessoaRT, MAX(v.nomeRT) AS nomeRT, SUM(COALESCE(v.vTotal, 0)) AS vendas,")
          << QStringLiteral("       SUM(COALESCE(v.vRT, 0)) AS comissao")
          << QStringLiteral("  FROM vendas v");
    r.SQL << URelatoriosVendas_CondBonificacao(id, inicio, fim, r.Parametros);
    r.SQL << QStringLiteral(" GROUP BY v.idPessoaRT") << QStringLiteral(" ORDER BY v.idPessoaRT");
    return r;
}

QStringList LinhasResumoBonificacao(const QList<TResumoBeneficiario> &linhas)
{
    const QString regua(81, QLatin1Char('='));
    QStringList r{
        QStringLiteral("BENEFICIARIO") + QString(43, QLatin1Char(' ')) + QStringLiteral("VENDAS") +
            QString(12, QLatin1Char(' ')) + QStringLiteral("COMISSAO"),
        regua,
    };
    Currency vendas;
    Currency comissao;
    for (const TResumoBeneficiario &l : linhas) {
        r << QString::number(l.IdPessoaRT).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') +
                 l.NomeRT.leftJustified(45, QLatin1Char(' ')) + QStringLiteral("  ") +
                 URelatoriosVendas_Valor(l.Vendas, 8) + QString(5, QLatin1Char(' ')) +
                 URelatoriosVendas_Valor(l.Comissao, 14) + QLatin1Char('$');
        vendas += l.Vendas;
        comissao += l.Comissao;
    }
    r << regua;
    r << QString(53, QLatin1Char(' ')) + URelatoriosVendas_Valor(vendas, 8) + QString(12, QLatin1Char(' ')) +
             URelatoriosVendas_Valor(comissao, 8);
    return r;
}

QString StatusVendaTexto(const QString &status)
{
    if (status == QLatin1String("A")) {
        return QStringLiteral("ABERTO");
    }
    if (status == QLatin1String("F")) {
        return QStringLiteral("FINALIZADO");
    }
    if (status == QLatin1String("C")) {
        return QStringLiteral("CENCALADO");
    }
    return status;
}
