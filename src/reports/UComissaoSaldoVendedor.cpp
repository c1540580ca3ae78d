#include "reports/UComissaoSaldoVendedor.h"

#include <QStringList>

namespace {

const QString UComissaoSaldo_Liquido =
    QStringLiteral("(COALESCE(v.subtotal, 0) - COALESCE(v.vDesconto, 0) + COALESCE(v.vAcrescimo, 0))");

QString UComissaoSaldo_Data(const QDate &d)
{
    return d.isValid() && d > QDate(1899, 12, 30) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                                  : QString(10, QLatin1Char(' '));
}

QString UComissaoSaldo_Inicio(const TContaComissao &c)
{
    return QString::number(c.IdConta).rightJustified(8, QLatin1Char('0')) + QStringLiteral("  ") +
           UComissaoSaldo_Data(c.Emissao) + QStringLiteral("  ") + UComissaoSaldo_Data(c.Vencimento) +
           QStringLiteral("  ") + UComissaoSaldo_Data(c.Pagamento) + QStringLiteral("  ") +
           // The history whole from its first letter: cutting the first character dropped a letter
           // of every description.
           c.Historico.left(23).leftJustified(23, QLatin1Char(' '));
}

void UComissaoSaldo_Contas(TSqlRelatorio &r, qint64 idPessoa, const QDate &inicio, const QDate &fim)
{
    r.SQL << QStringLiteral("  FROM contas c") << QStringLiteral(" WHERE c.idPessoa = :idPessoa")
          << QStringLiteral("   AND c.dtVencimento BETWEEN :inicio AND :fim");
    r.Parametros.insert(QStringLiteral("idPessoa"), idPessoa);
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
}

const char *const UComissaoSaldo_Colunas =
    "SELECT c.idConta, DATE(c.dtLancamento) AS emissao, c.dtVencimento, DATE(c.dtBaixa) AS pagamento, c.historico,";

} // namespace

TSqlRelatorio SqlComissaoPessoas(std::optional<qint64> idPessoa)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT p.idPessoa, p.comissaoGerente, p.salarioFixo, p.tpGerente,")
          << QStringLiteral("       CONCAT(IF(p.tpGerente = 'S', 'GERENTE: ', 'VENDEDOR: '), LPAD(p.idPessoa, 6, '0'),")
          << QStringLiteral("              ' - ', COALESCE(p.razaoSocial, '')) AS label")
          << QStringLiteral("  FROM pessoas p") << QStringLiteral(" WHERE p.status = 'A'")
          << QStringLiteral("   AND (p.tpVendedor = 'S' OR p.tpGerente = 'S')");
    if (idPessoa) {
        r.SQL << QStringLiteral("   AND p.idPessoa = :idPessoa");
        r.Parametros.insert(QStringLiteral("idPessoa"), *idPessoa);
    }
    r.SQL << QStringLiteral(" ORDER BY p.idPessoa");
    return r;
}

TSqlRelatorio SqlComissaoVendas(qint64 idPessoa, bool gerente, Currency comissaoGerente, const QDate &inicio,
                                const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT CONCAT('[', pl.idPlanoVenda, '] ', COALESCE(MAX(pl.nome), '')) AS plano,")
          << QStringLiteral("       IF(MAX(pl.entradaMin) = 100, 'S', 'N') AS aVista, COUNT(*) AS qtde,")
          << QStringLiteral("       SUM(IF(v.idVendedor = :idPessoa, COALESCE(v.comissao, 0),")
          << QStringLiteral("           ") + UComissaoSaldo_Liquido +
                 QStringLiteral(" * CAST(:comissaoGerente AS DECIMAL(15, 4)) / 100)) AS comissao,")
          << QStringLiteral("       SUM(") + UComissaoSaldo_Liquido + QStringLiteral(") AS total")
          << QStringLiteral("  FROM vendas v")
          << QStringLiteral("  JOIN plano_vendas pl ON pl.idPlanoVenda = v.idPlanoVenda")
          << QStringLiteral(" WHERE v.status = 'F'") << QStringLiteral("   AND v.dtVenda BETWEEN :inicio AND :fim");
    // The team as rows of its own: the person and, for a manager, everyone he manages.
    if (gerente) {
        r.SQL << QStringLiteral("   AND (v.idVendedor = :idProprio")
              << QStringLiteral(
                     "        OR v.idVendedor IN (SELECT t.idPessoa FROM pessoas t WHERE t.idGerente = :idGerente))");
        r.Parametros.insert(QStringLiteral("idGerente"), idPessoa);
    } else {
        r.SQL << QStringLiteral("   AND v.idVendedor = :idProprio");
    }
    r.SQL << QStringLiteral(" GROUP BY pl.idPlanoVenda") << QStringLiteral(" ORDER BY pl.idPlanoVenda");
    r.Parametros.insert(QStringLiteral("idPessoa"), idPessoa);
    r.Parametros.insert(QStringLiteral("idProprio"), idPessoa);
    r.Parametros.insert(QStringLiteral("comissaoGerente"), comissaoGerente.toSql());
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    return r;
}

TSqlRelatorio SqlComissaoCompras(qint64 idPessoa, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QString::fromLatin1(UComissaoSaldo_Colunas)
          << QStringLiteral(
                 "       CONCAT(LPAD(COALESCE(c.parcela, 0), 2, '0'), '/', LPAD(COALESCE(c.qtdeParcelas, 0), 2, "
                 "'0')) AS parcela, c.valor");
    UComissaoSaldo_Contas(r, idPessoa, inicio, fim);
    r.SQL << QStringLiteral("   AND c.tipo = 'C'") << QStringLiteral("   AND c.status <> 'C'")
          << QStringLiteral("   AND c.idOrigem IS NOT NULL") << QStringLiteral(" ORDER BY c.idConta");
    return r;
}

TSqlRelatorio SqlComissaoVales(qint64 idPessoa, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QString::fromLatin1(UComissaoSaldo_Colunas) << QStringLiteral("       '' AS parcela, c.valor");
    UComissaoSaldo_Contas(r, idPessoa, inicio, fim);
    r.SQL << QStringLiteral("   AND c.tipo = 'D'") << QStringLiteral("   AND c.status = 'A'")
          << QStringLiteral("   AND c.idOrigem IS NULL") << QStringLiteral(" ORDER BY c.idConta");
    return r;
}

QString ComissaoValor(Currency valor)
{
    return valor.toBrazilian(2, true).rightJustified(10, QLatin1Char(' '));
}

QString LinhaVendaComissao(const QString &plano, int qtde, Currency total, Currency comissao)
{
    return plano.left(57).leftJustified(57, QLatin1Char(' ')) + QStringLiteral("  ") +
           QString::number(qtde).rightJustified(4, QLatin1Char(' ')) + QStringLiteral("  ") + ComissaoValor(total) +
           QStringLiteral("  ") + ComissaoValor(comissao);
}

QString LinhaCompraComissao(const TContaComissao &c)
{
    return UComissaoSaldo_Inicio(c) + QStringLiteral("  ") + c.Parcela + QStringLiteral("  ") + ComissaoValor(c.Valor);
}

QString LinhaValeComissao(const TContaComissao &c)
{
    return UComissaoSaldo_Inicio(c) + QString(9, QLatin1Char(' ')) + ComissaoValor(c.Valor);
}

QStringList LinhasResumoComissao(const TSaldoComissao &s)
{
    const auto linha = [](const QString &rotulo, Currency v) {
        return rotulo.leftJustified(30, QLatin1Char(' ')) + ComissaoValor(v);
    };
    return {
        linha(QStringLiteral("Valor Vendido:"), s.Vendido),
        linha(QStringLiteral("+ Comissão Venda a Vista"), s.ComissaoVista),
        linha(QStringLiteral("+ Comissao Venda a Prazo"), s.ComissaoPrazo),
        linha(QStringLiteral("+ Salário Fixo"), s.SalarioFixo),
        linha(QStringLiteral("- Compras"), s.Compras),
        linha(QStringLiteral("- Vales"), s.Vales),
        linha(QStringLiteral("= TOTAL"), s.Total()),
    };
}
