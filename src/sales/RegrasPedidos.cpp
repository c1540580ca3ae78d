#include "sales/RegrasPedidos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/uCalculo.h"
#include "fiscal/uDtoVenda.h"
#include "sales/uVenda.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace {

// A statement with its values bound in order; raises the server's message.
QSqlQuery RegrasPedidos_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(q.lastError().text());
    }
    for (int i = 0; i < valores.size(); ++i) {
        q.bindValue(i, valores.at(i));
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

Currency RegrasPedidos_Decimal(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

} // namespace

namespace RegrasPedidos {

Currency EntradaAPagar(Currency frete, Currency entrada)
{
    return TCalculo::Arredondamento(frete + entrada, -2);
}

TSinalTroco SinalTroco(Currency troco)
{
    if (troco < Currency()) {
        return TSinalTroco::Negativo;
    }
    return troco > Currency() ? TSinalTroco::Positivo : TSinalTroco::Zero;
}

Currency ValorDigitado(const QString &texto)
{
    bool ok = false;
    const Currency v = Currency::fromBrazilian(texto.trimmed(), &ok);
    return ok ? v : Currency();
}

Currency ValorRT(Currency pRT, Currency valorVenda)
{
    // pRT x valor / 100 in one exact step: raw(pRT) x raw(valor) / (10000 x 100) ten-thousandths.
    return Currency::fromRaw(
        Currency::roundedQuotient(__int128(pRT.raw()) * valorVenda.raw(), __int128(Currency::Scale) * 100));
}

TBeneficiario BuscarBeneficiario(TConexao &conexao, int idPessoa)
{
    TBeneficiario b;
    QSqlQuery q = RegrasPedidos_Executar(
        conexao, QStringLiteral("SELECT razaoSocial, pRT FROM pessoas WHERE idPessoa = ?"), {idPessoa});
    if (q.next()) {
        b.Nome = q.value(0).toString();
        b.PRT = RegrasPedidos_Decimal(q.value(1));
        b.Encontrado = !b.Nome.isEmpty();
    }
    if (!b.Encontrado) {
        b = TBeneficiario();
    }
    return b;
}

QStringList SqlBeneficiarios()
{
    return {
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS Nome, c.Cidade, c.UF, p.Bairro, p.pRT,"),
        QStringLiteral("  p.tel AS Telefone, p.cel AS Celular"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpBeneficiario = 'S'"),
        QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.cpfCnpj LIKE '%%'"),
        QStringLiteral("    OR c.Cidade LIKE '%%' OR c.UF LIKE '%%' OR p.Bairro LIKE '%%' OR p.tel LIKE '%%'"),
        QStringLiteral("    OR p.cel LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial"),
    };
}

bool AplicarNaVenda(TVenda &venda, TLado lado, bool percentual, Currency valor)
{
    const TVendaDto &d = *venda.GetDados();
    const bool desconto = lado == TLado::Desconto;
    const Currency outro = percentual ? (desconto ? d.GetPAcrescimoTotal() : d.GetPDescontoTotal())
                                      : (desconto ? d.GetVAcrescimoTotal() : d.GetVDescontoTotal());
    const Currency este = percentual ? (desconto ? d.GetPDescontoTotal() : d.GetPAcrescimoTotal())
                                     : (desconto ? d.GetVDescontoTotal() : d.GetVAcrescimoTotal());
    if (outro > Currency() && este.isZero()) {
        return false;
    }
    const Currency subTotal = d.GetSubTotal(true);
    // The cap is applied once, before the calculator sees the value: the step never repeats.
    const Currency limite = percentual ? Currency(100) : subTotal;
    const Currency v = qMax(Currency(), qMin(valor, limite));
    TCalcAcrescimoDesconto calc;
    calc.SetPrincipal(subTotal);
    if (percentual) {
        desconto ? calc.SetPercentualDesconto(v) : calc.SetPercentualAcrescimo(v);
        if (desconto) {
            venda.SetPerAcrescimo(calc.PercentualAcrescimo(), true);
            venda.SetPerDesconto(calc.PercentualDesconto(), true);
        } else {
            venda.SetPerDesconto(calc.PercentualDesconto(), true);
            venda.SetPerAcrescimo(calc.PercentualAcrescimo(), true);
        }
    } else {
        desconto ? calc.SetValorDesconto(v) : calc.SetValorAcrescimo(v);
        if (desconto) {
            venda.SetValAcrescimo(calc.ValorAcrescimo(), true);
            venda.SetValDesconto(calc.ValorDesconto(), true);
        } else {
            venda.SetValDesconto(calc.ValorDesconto(), true);
            venda.SetValAcrescimo(calc.ValorAcrescimo(), true);
        }
    }
    return true;
}

std::optional<Currency> PercentualEntrada(Currency entrada, Currency total)
{
    if (total <= Currency()) {
        return std::nullopt;
    }
    const Currency fracao = entrada / total; // four decimals
    return TCalculo::Arredondamento(fracao * Currency(100), -2);
}

bool EntradaAbaixoDoMinimo(Currency entradaMin, Currency entrada, Currency total)
{
    const std::optional<Currency> p = PercentualEntrada(entrada, total);
    return p && entradaMin - *p > Currency::fromRaw(100);
}

TCredito CarregarCredito(TConexao &conexao, int idPessoa)
{
    QSqlQuery q = RegrasPedidos_Executar(
        conexao,
        QStringLiteral("SELECT p.limiteCredito, COALESCE(SUM(c.valor), 0),"
                       " COALESCE(SUM(CASE WHEN c.dtVencimento < CURDATE() THEN c.valor ELSE 0 END), 0)"
                       " FROM pessoas p LEFT JOIN contas c ON c.idPessoa = p.idPessoa AND c.status = 'A'"
                       " WHERE p.idPessoa = ? GROUP BY p.idPessoa, p.limiteCredito"),
        {idPessoa});
    TCredito r;
    if (q.next()) {
        r.Limite = RegrasPedidos_Decimal(q.value(0));
        r.Disponivel = r.Limite - RegrasPedidos_Decimal(q.value(1));
        r.EmAtraso = RegrasPedidos_Decimal(q.value(2));
    }
    return r;
}

QString TextoStatusVenda(TStatusVenda status)
{
    static const char *const textos[] = {"",           "Disponível",  "Inativo",    "Montando", "Aberto",   "Cancelado",
                                         "Finalizado", "Transferido", "Emitido NF", "Aferição", "Reservado"};
    const int i = int(status);
    return i >= 0 && i < int(std::size(textos)) ? QString::fromUtf8(textos[i]) : QString();
}

std::optional<QString> StatusGravado(TConexao &conexao, qint64 idVenda)
{
    if (idVenda <= 0) {
        return std::nullopt;
    }
    QSqlQuery q =
        RegrasPedidos_Executar(conexao, QStringLiteral("SELECT status FROM vendas WHERE idVenda = ?"), {idVenda});
    if (!q.next()) {
        return std::nullopt;
    }
    return q.value(0).toString();
}

bool StatusConfere(const std::optional<QString> &gravado, QString &ultimoStatus)
{
    if (!gravado) {
        return true;
    }
    if (ultimoStatus.isEmpty()) {
        ultimoStatus = *gravado;
    }
    return gravado->isEmpty() || *gravado == ultimoStatus;
}

int VendedorDoOperador(TConexao &conexao, int idOperador)
{
    QSqlQuery q = RegrasPedidos_Executar(conexao,
                                         QStringLiteral("SELECT p.idPessoa FROM setores_por_operador s"
                                                        " JOIN pessoas p ON p.idPessoa = s.idPessoa"
                                                        " WHERE p.tpVendedor = 'S' AND s.idOperador = ? LIMIT 1"),
                                         {idOperador});
    return q.next() ? q.value(0).toInt() : 0;
}

QStringList SqlVendedores()
{
    return {
        QStringLiteral("SELECT idPessoa AS ID, razaoSocial AS Nome"),
        QStringLiteral("FROM pessoas"),
        QStringLiteral("WHERE tpVendedor = 'S'"),
        QStringLiteral("  AND (idPessoa LIKE '%%' OR razaoSocial LIKE '%%')"),
        QStringLiteral("ORDER BY idPessoa"),
    };
}

QStringList SqlClientes()
{
    return {
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`, p.rgIe AS `RG/IE`, c.Cidade, c.UF, p.Bairro, p.Logradouro,"),
        QStringLiteral("  p.Numero, p.Complemento, p.Cep, p.tel AS Telefone, p.cel AS Celular, p.email AS Email,"),
        QStringLiteral("  p.limiteCredito AS `Limite Crédito`, p.idPlanoVenda, p.idClassificacao, cl.corLetra"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao"),
        QStringLiteral("WHERE p.tpCliente = 'S'"),
        QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
        QStringLiteral("    OR p.cpfCnpj LIKE '%%' OR c.Cidade LIKE '%%' OR c.UF LIKE '%%' OR p.Bairro LIKE '%%'"),
        QStringLiteral("    OR p.Logradouro LIKE '%%' OR p.Numero LIKE '%%' OR p.Complemento LIKE '%%'"),
        QStringLiteral("    OR p.tel LIKE '%%' OR p.cel LIKE '%%' OR p.email LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa"),
    };
}

QStringList SqlPlanos()
{
    return {
        QStringLiteral("SELECT idPlanoVenda AS ID, nome AS Nome, entradaMin AS `Entrada Min. %`,"),
        QStringLiteral("  descontoMax AS `Desconto Max. %`, acrescimoMax AS `Acrescimo Max. %`, juros AS `Juros %`,"),
        QStringLiteral("  intervalo AS Parcelamento, codTipoPgEnt, codTipoPgPar, baixarEntrada"),
        QStringLiteral("FROM plano_vendas"),
        QStringLiteral("WHERE ativo = 'S'"),
        QStringLiteral("  AND (idPlanoVenda LIKE '%%' OR nome LIKE '%%' OR entradaMin LIKE '%%'"),
        QStringLiteral("    OR descontoMax LIKE '%%' OR acrescimoMax LIKE '%%' OR juros LIKE '%%'"),
        QStringLiteral("    OR intervalo LIKE '%%')"),
        QStringLiteral("ORDER BY idPlanoVenda"),
    };
}

} // namespace RegrasPedidos
