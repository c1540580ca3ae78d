#include "reports/UFichaCliente.h"

#include "reports/UFormatosRelatorio.h"

namespace {

QString UFichaCliente_Num(Currency v, int decimais, int largura)
{
    return v.toFixed(decimais, QLatin1Char(',')).rightJustified(largura, QLatin1Char(' '));
}

QString UFichaCliente_Data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, QLatin1Char(' '));
}

QString UFichaCliente_Total(const QString &rotulo, Currency v)
{
    return rotulo.rightJustified(113, QLatin1Char(' ')) +
           (QStringLiteral("R$ ") + v.toFixed(2, QLatin1Char(','))).rightJustified(10, QLatin1Char(' '));
}

QStringList UFichaCliente_Rodape(Currency total)
{
    return {QString(22, QLatin1Char('_')).rightJustified(128, QLatin1Char(' ')),
            QStringLiteral("Valor: ").rightJustified(117, QLatin1Char(' ')) + QStringLiteral("R$ ") +
                total.toFixed(2, QLatin1Char(','))};
}

} // namespace

TSqlRelatorio SqlFichaCliente(qint64 idPessoa)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT p.*, ci.cidade, ci.uf,")
          << QStringLiteral("       (SELECT MAX(m.dtMovimentacao) FROM movimentacao m")
          << QStringLiteral(
                 "         WHERE m.idPessoa = p.idPessoa AND m.modoMov = 'S' AND m.stMov = 'E') AS ultimaCompra")
          << QStringLiteral("  FROM pessoas p") << QStringLiteral("  JOIN cidades ci ON ci.codCidade = p.codCidade")
          << QStringLiteral(" WHERE p.idPessoa = :idPessoa");
    r.Parametros.insert(QStringLiteral("idPessoa"), idPessoa);
    return r;
}

TSqlRelatorio SqlFichaCompras(qint64 idPessoa, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT m.idMovimentacao, m.dtMovimentacao, m.idPessoa, m.totalLiquido, m.totalBruto,")
          << QStringLiteral("       i.idItem, i.qtde, i.valUn, i.subTotal, i.valDesconto AS desconto, pr.nome")
          << QStringLiteral("  FROM itens i")
          << QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao")
          << QStringLiteral("  JOIN produtos pr ON pr.idProduto = i.idProduto")
          << QStringLiteral("  LEFT JOIN cfops cf ON cf.codCfop = i.codCfop")
          << QStringLiteral(" WHERE m.idPessoa = :idPessoa")
          << QStringLiteral("   AND m.dtMovimentacao BETWEEN :inicio AND :fim")
          << QStringLiteral("   AND m.stMov = 'E'") << QStringLiteral("   AND COALESCE(i.cancelado, 'N') <> 'S'")
          << QStringLiteral("   AND (cf.estoque = 0 OR COALESCE(i.codCfop, '') = '')")
          << QStringLiteral("   AND m.modoMov = 'S'")
          << QStringLiteral("   AND COALESCE(m.tpNota, '') NOT IN ('AJU', 'AVA', 'TRA')")
          << QStringLiteral(" ORDER BY m.idMovimentacao, i.idItem");
    r.Parametros.insert(QStringLiteral("idPessoa"), idPessoa);
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    return r;
}

TSqlRelatorio SqlFichaContas(qint64 idPessoa, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT c.idConta, c.historico, c.status, c.dtVencimento, c.valor, c.dtBaixa, c.valBaixa")
          << QStringLiteral("  FROM contas c") << QStringLiteral(" WHERE c.idPessoa = :idPessoa")
          << QStringLiteral("   AND c.tipo = 'C'") << QStringLiteral("   AND c.status <> 'C'")
          << QStringLiteral("   AND c.dtVencimento BETWEEN :inicio AND :fim") << QStringLiteral(" ORDER BY c.idConta");
    r.Parametros.insert(QStringLiteral("idPessoa"), idPessoa);
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    return r;
}

QStringList SqlBuscaClientes(bool porNome)
{
    return {
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("       p.cpfCnpj AS `CPF/CNPJ`, c.cidade AS Cidade, c.uf AS UF, p.bairro AS Bairro,"),
        QStringLiteral("       p.logradouro AS Logradouro, p.numero AS Numero, p.complemento AS Complemento,"),
        QStringLiteral("       p.tel AS Telefone, p.cel AS Celular"),
        QStringLiteral("  FROM pessoas p"),
        QStringLiteral("  LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral(" WHERE p.tpCliente = 'S'"),
        QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
        QStringLiteral("     OR p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR p.bairro LIKE '%%'"),
        QStringLiteral("     OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%'"),
        QStringLiteral("     OR p.tel LIKE '%%' OR p.cel LIKE '%%')"),
        porNome ? QStringLiteral(" ORDER BY p.razaoSocial") : QStringLiteral(" ORDER BY p.idPessoa"),
    };
}

QStringList LinhasComprasFicha(const QList<TCompraFicha> &compras)
{
    const QString seis(6, QLatin1Char(' '));
    QStringList l;
    Currency saida;
    Currency desconto;
    for (const TCompraFicha &c : compras) {
        l << Zeros(c.IdMovimentacao, 10) + seis + UFichaCliente_Data(c.Data) + seis +
                 c.Produto.left(50).leftJustified(50, QLatin1Char(' ')) + seis + UFichaCliente_Num(c.Qtde, 3, 9) +
                 seis + UFichaCliente_Num(c.ValUn, 3, 9) + seis + UFichaCliente_Num(c.SubTotal, 2, 10);
        saida += c.SubTotal.rounded(4);
        desconto += c.Desconto.rounded(4);
    }
    l << QString(24, QLatin1Char('_')).rightJustified(124, QLatin1Char(' '));
    l << UFichaCliente_Total(QStringLiteral("Total:       "), saida);
    l << UFichaCliente_Total(QStringLiteral("Desconto:    "), desconto);
    l << UFichaCliente_Total(QStringLiteral("Total Geral: "), saida - desconto);
    return l;
}

QStringList LinhasContasAbertasFicha(const QList<TContaFicha> &contas)
{
    const QString cinco(5, QLatin1Char(' '));
    QStringList l;
    Currency total;
    for (const TContaFicha &c : contas) {
        if (c.Status != QLatin1String("A")) {
            continue;
        }
        l << Zeros(c.IdConta, 10) + cinco + c.Historico.left(84).leftJustified(84, QLatin1Char(' ')) + cinco +
                 UFichaCliente_Data(c.Vencimento) + cinco + UFichaCliente_Num(c.Valor, 3, 8);
        total += c.Valor;
    }
    return l << UFichaCliente_Rodape(total);
}

QStringList LinhasContasRecebidasFicha(const QList<TContaFicha> &contas)
{
    const QString cinco(5, QLatin1Char(' '));
    QStringList l;
    Currency total;
    for (const TContaFicha &c : contas) {
        if (c.Status == QLatin1String("A")) {
            continue;
        }
        l << Zeros(c.IdConta, 10) + cinco + c.Historico.left(70).leftJustified(70, QLatin1Char(' ')) + cinco +
                 UFichaCliente_Data(c.Vencimento) + cinco + UFichaCliente_Data(c.Baixa) + cinco +
                 UFichaCliente_Num(c.ValBaixa, 3, 8);
        total += c.ValBaixa;
    }
    return l << UFichaCliente_Rodape(total);
}
