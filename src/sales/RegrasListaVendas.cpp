/*
 * Reads stored sales for a promissory note and for the list's filter and totals, and cancels or
 * reopens a sale together with its documents. NotaDaVenda builds on UltimoVencimento and
 * ValorNota, Totais on Condicao, and MudarStatus runs CancelaMovimentacao, then CancelaServico,
 * and writes the sale's own status last. The SQL written here goes through one bound-query helper
 * on the caller's connection. No transaction is opened or closed, so a caller of MudarStatus needs
 * one around it to undo a failure halfway.
 */
#include "sales/RegrasListaVendas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QList>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace RegrasListaVendas {

namespace {

// Decimals read exactly.
QSqlQuery RegrasListaVendas_Consulta(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    // The keys of parametros are the placeholder names without their colon: "idVenda" fills
    // :idVenda.
    return ExecBoundQuery(conexao, sql, parametros, true);
}

// A settled account that cannot be reversed stops the whole cancellation (the caller rolls back).
QString RegrasListaVendas_ContasNaoCanceladas()
{
    return QStringLiteral("As contas baixadas da venda não puderam ser estornadas; o cancelamento não foi feito.");
}

Currency RegrasListaVendas_Dinheiro(const QVariant &v)
{
    // SUM over no rows gives null, which becomes zero here. Going through text keeps the amount
    // out of floating point.
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

} // namespace

std::optional<QDate> UltimoVencimento(TConexao &conexao, qint64 idVenda)
{
    // Accounts point to movements, not to the sale, hence the subquery; a sale may have several
    // movements and the latest date among all their accounts wins.
    QSqlQuery q = RegrasListaVendas_Consulta(
        conexao,
        QStringLiteral("SELECT MAX(c.dtVencimento) FROM contas c WHERE c.tpOrigem = :origem AND c.idOrigem IN "
                       "(SELECT m.idMovimentacao FROM movimentacao m WHERE m.idVenda = :idVenda)"),
        {{QStringLiteral("origem"), TipoOrigemToStr(toMovimentacao)}, {QStringLiteral("idVenda"), idVenda}});
    // MAX without GROUP BY returns a row even when no account matches, so the null test is what
    // detects a sale without receivables.
    if (!q.next() || q.value(0).isNull()) {
        return std::nullopt;
    }
    const QDate d = q.value(0).toDateTime().date();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

Currency ValorNota(Currency total, Currency entrada, Currency parcela)
{
    // Total 1000 with a down payment of 200 and instalments of 100 gives 800; with an instalment
    // value of 0 the note is for the full 1000.
    return parcela > Currency() ? total - entrada : total;
}

TPessoaNota EmitenteDaVenda(TConexao &conexao, qint64 idVenda)
{
    // Name and document come from the sale row itself, the address from the customer's current
    // record. The left joins keep the sale when that record or its city is absent, leaving those
    // fields empty.
    QSqlQuery q = RegrasListaVendas_Consulta(
        conexao,
        QStringLiteral("SELECT v.idCliente, v.razaoSocial, v.cpfCnpj, c.uf, c.cidade, p.bairro, p.logradouro, "
                       "p.numero FROM vendas v LEFT JOIN pessoas p ON p.idPessoa = v.idCliente "
                       "LEFT JOIN cidades c ON c.codCidade = p.codCidade WHERE v.idVenda = :idVenda"),
        {{QStringLiteral("idVenda"), idVenda}});
    // An unknown sale yields this blank person rather than an error.
    TPessoaNota p;
    if (q.next()) {
        p.Nome = q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
        p.CpfCnpj = q.value(2).toString();
        p.Estado = q.value(3).toString();
        p.Cidade = q.value(4).toString();
        p.Bairro = q.value(5).toString();
        p.Logradouro = q.value(6).toString();
        p.Numero = q.value(7).toString();
    }
    return p;
}

std::optional<TNota> NotaDaVenda(TConexao &conexao, qint64 idVenda)
{
    const std::optional<QDate> vencimento = UltimoVencimento(conexao, idVenda);
    // Without a due date there is no note, so the sale itself isn't even read.
    if (!vencimento) {
        return std::nullopt;
    }
    QSqlQuery q = RegrasListaVendas_Consulta(
        conexao, QStringLiteral("SELECT dtVenda, vTotal, vEntrada, vParcela FROM vendas WHERE idVenda = :idVenda"),
        {{QStringLiteral("idVenda"), idVenda}});
    if (!q.next()) {
        return std::nullopt;
    }
    TNota n;
    n.Numero = idVenda;
    n.Emissao = q.value(0).toDate();
    n.Vencimento = *vencimento;
    n.Valor = ValorNota(RegrasListaVendas_Dinheiro(q.value(1)), RegrasListaVendas_Dinheiro(q.value(2)),
                        RegrasListaVendas_Dinheiro(q.value(3)));
    return n;
}

TPessoaNota CredorEmpresa()
{
    TPessoaNota p;
    p.Nome = Empresa.RazaoSocial;
    p.CpfCnpj = Empresa.CNPJ;
    p.Estado = Empresa.UF;
    p.Cidade = Empresa.Cidade;
    p.Bairro = Empresa.Bairro;
    p.Logradouro = Empresa.Logradouro;
    p.Numero = Empresa.Numero;
    return p;
}

// --- Filter and totals ---------------------------------------------------------------------------

QStringList Situacoes()
{
    return {QStringLiteral("Todos"), QStringLiteral("Aberto"), QStringLiteral("Reservado"),
            QStringLiteral("Finalizado"), QStringLiteral("Cancelado")};
}

QString LetraSituacao(int indice)
{
    // Runs parallel to Situacoes: index 3 is "Finalizado" there and "F" here, so both lists must
    // change together. An index outside 0 to 4, such as -1 for no selection, gives an empty text,
    // which Condicao takes as no status filter.
    static const char *const letras[] = {"", "A", "R", "F", "C"};
    return indice >= 0 && indice < 5 ? QString::fromLatin1(letras[indice]) : QString();
}

qint64 IdEntreColchetes(const QString &texto)
{
    // Eighteen digits at most always fit a qint64, so the conversion can't overflow. "[25] Ana"
    // gives 25; "Ana [25]" gives 0 because the bracket must come first.
    static const QRegularExpression re(QStringLiteral("^\\s*\\[(\\d{1,18})\\]"));
    const QRegularExpressionMatch m = re.match(texto);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

TCondicao Condicao(const TFiltro &f)
{
    TCondicao c;
    // One of these two branches always supplies the first line, without AND; the later lines start
    // with AND and rely on that. In customer mode the period is ignored.
    if (f.ModoCliente) {
        c.Linhas << QStringLiteral("v.idCliente = :fCliente");
        c.Parametros.insert(QStringLiteral("fCliente"), f.IdCliente);
    } else {
        // The days as a plain range (the index), the moment inside them.
        c.Linhas << QStringLiteral("v.dtVenda >= :fDiaInicio AND v.dtVenda < :fDiaSeguinte AND "
                                   "ADDTIME(v.dtVenda, v.hrVenda) BETWEEN :fInicio AND :fFim");
        // From 1 March 08:00 to 2 March 18:00 the day range is 1 March up to but excluding 3
        // March; BETWEEN then trims the hours, with both ends included.
        c.Parametros.insert(QStringLiteral("fDiaInicio"), f.Inicio.date().toString(Qt::ISODate));
        c.Parametros.insert(QStringLiteral("fDiaSeguinte"), f.Fim.date().addDays(1).toString(Qt::ISODate));
        c.Parametros.insert(QStringLiteral("fInicio"), f.Inicio.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        c.Parametros.insert(QStringLiteral("fFim"), f.Fim.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    if (f.IdVendedor > 0) {
        c.Linhas << QStringLiteral("AND v.idVendedor = :fVendedor");
        c.Parametros.insert(QStringLiteral("fVendedor"), f.IdVendedor);
    }
    if (!f.Status.isEmpty()) {
        c.Linhas << QStringLiteral("AND v.status = :fStatus");
        c.Parametros.insert(QStringLiteral("fStatus"), f.Status);
    }
    return c;
}

TTotais Totais(TConexao &conexao, const TFiltro &f)
{
    const TCondicao c = Condicao(f);
    // The table must carry the alias v, which the lines of Condicao use. Sales of 100 open, 50
    // finalised and 30 cancelled give EmAberto 100, Concluidas 50, Total 150 and Canceladas 30:
    // cancelled sales stay out of Total. A status in the filter leaves the sums of the other
    // situations at zero.
    QSqlQuery q = RegrasListaVendas_Consulta(
        conexao,
        QStringLiteral("SELECT SUM(CASE WHEN v.status IN ('A', 'R') THEN v.vTotal ELSE 0 END), "
                       "SUM(CASE WHEN v.status = 'F' THEN v.vTotal ELSE 0 END), "
                       "SUM(CASE WHEN v.status IN ('A', 'R', 'F') THEN v.vTotal ELSE 0 END), "
                       "SUM(CASE WHEN v.status = 'C' THEN v.vTotal ELSE 0 END) FROM vendas v WHERE ") +
            c.Linhas.join(QLatin1Char('\n')),
        c.Parametros);
    TTotais t;
    if (q.next()) {
        t.EmAberto = RegrasListaVendas_Dinheiro(q.value(0));
        t.Concluidas = RegrasListaVendas_Dinheiro(q.value(1));
        t.Total = RegrasListaVendas_Dinheiro(q.value(2));
        t.Canceladas = RegrasListaVendas_Dinheiro(q.value(3));
    }
    return t;
}

// --- Cancelling ---------------------------------------------------------------------------------

namespace {

// Ids 7 and 9 produce "IN (:id0, :id1)" with one bound value each. Table and column names can't be
// bound, so they are inserted as text and must stay literals of this code. An empty list would
// produce "IN ()", which is invalid SQL; both callers return before that.
void RegrasListaVendas_MarcarCancelados(TConexao &conexao, const QString &tabela, const QString &chave,
                                        const QString &coluna, const QList<qint64> &ids)
{
    QStringList marcas;
    QVariantMap parametros;
    for (int i = 0; i < ids.size(); ++i) {
        marcas << QStringLiteral(":id%1").arg(i);
        parametros.insert(QStringLiteral("id%1").arg(i), ids.at(i));
    }
    RegrasListaVendas_Consulta(conexao,
                               QStringLiteral("UPDATE %1 SET %2 = 'C' WHERE %3 IN (%4)")
                                   .arg(tabela, coluna, chave, marcas.join(QStringLiteral(", "))),
                               parametros);
}

} // namespace

bool CancelaMovimentacao(TConexao &conexao, qint64 idVenda, const TAviso &aviso)
{
    try {
        // COALESCE makes a movement with a null stMov count as live; a plain comparison with null
        // would drop it.
        QSqlQuery q = RegrasListaVendas_Consulta(
            conexao,
            QStringLiteral("SELECT idMovimentacao, uuid, tpNota FROM movimentacao WHERE idVenda = :idVenda AND "
                           "COALESCE(stMov, '') <> 'C' ORDER BY idMovimentacao"),
            {{QStringLiteral("idVenda"), idVenda}});
        // The rows are copied out first, so the query has been read to its end before the accounts
        // are changed.
        QList<QPair<qint64, QString>> linhas;
        while (q.next()) {
            linhas.append({q.value(0).toLongLong(), q.value(2).toString()});
        }
        // Having nothing to cancel counts as success, which lets MudarStatus change a sale that
        // has no live movement.
        if (linhas.isEmpty()) {
            return true;
        }
        QList<qint64> ids;
        for (const auto &l : linhas) {
            if (l.second.toUpper() == QLatin1String("NFE")) {
                if (aviso) {
                    aviso(QStringLiteral("A movimentação ") + QString::number(l.first) +
                          QStringLiteral(" não foi cancelada pois já foi convertida em NFe"));
                }
                continue;
            }
            ids << l.first;
            // Accounts are cancelled one movement at a time, before any movement is marked. A
            // refusal throws, and the accounts already cancelled in this loop are undone only by
            // the caller's rollback.
            if (!CancelarContasPorOrigem(toMovimentacao, false, l.first)) {
                throw Exception(RegrasListaVendas_ContasNaoCanceladas());
            }
        }
        // Reached when every live movement was an NF-e: nothing has been changed.
        if (ids.isEmpty()) {
            return false;
        }
        RegrasListaVendas_MarcarCancelados(conexao, QStringLiteral("movimentacao"), QStringLiteral("idMovimentacao"),
                                           QStringLiteral("stMov"), ids);
        return true;
    } catch (const Exception &e) {
        // No return follows, so the function relies on this call throwing.
        Exception::raiseWithPrefix(QStringLiteral("UlstVendas.CancelaMovimentacao"), e.message());
    }
}

bool CancelaServico(TConexao &conexao, qint64 idVenda, const TAviso &aviso)
{
    try {
        QSqlQuery q = RegrasListaVendas_Consulta(
            conexao,
            QStringLiteral("SELECT idServico, statusRps FROM servicos WHERE idVenda = :idVenda AND "
                           "COALESCE(statusRps, '') <> 'C' ORDER BY idServico"),
            {{QStringLiteral("idVenda"), idVenda}});
        QList<QPair<qint64, QString>> linhas;
        while (q.next()) {
            linhas.append({q.value(0).toLongLong(), q.value(1).toString()});
        }
        QList<qint64> ids;
        for (const auto &l : linhas) {
            // Only "A" may be cancelled; other documents are reported and left as they are,
            // without stopping the loop.
            if (l.second != QLatin1String("A")) {
                if (aviso) {
                    aviso(QStringLiteral("O Serviço ") + QString::number(l.first) +
                          QStringLiteral(" não foi cancelada pois já foi Emitido."));
                }
                continue;
            }
            ids << l.first;
            if (!CancelarContasPorOrigem(toServico, false, l.first)) {
                throw Exception(RegrasListaVendas_ContasNaoCanceladas());
            }
        }
        // Covers both no live document and all of them skipped. Unlike in CancelaMovimentacao,
        // having none is false here, so a sale without services depends on the result for its
        // movements.
        if (ids.isEmpty()) {
            return false;
        }
        RegrasListaVendas_MarcarCancelados(conexao, QStringLiteral("servicos"), QStringLiteral("idServico"),
                                           QStringLiteral("statusRps"), ids);
        return true;
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("UlstVendas.CancelaServico"), e.message());
    }
}

bool MudarStatus(TConexao &conexao, qint64 idVenda, const QString &status, const TAviso &aviso)
{
    // Both results are stored before the test so that success with the movements doesn't
    // short-circuit the services.
    const bool movimentos = CancelaMovimentacao(conexao, idVenda, aviso);
    const bool servicos = CancelaServico(conexao, idVenda, aviso);
    // A sale with no documents gives true and false and goes on; one whose only movement is an
    // NF-e, with no services, gives false twice and keeps its status. In that case no document or
    // account was touched either.
    if (!movimentos && !servicos) {
        return false;
    }
    // The new status goes to the sale only: reopening with "A" still leaves the documents
    // cancelled above at "C".
    RegrasListaVendas_Consulta(conexao, QStringLiteral("UPDATE vendas SET status = :status WHERE idVenda = :idVenda"),
                               {{QStringLiteral("status"), status}, {QStringLiteral("idVenda"), idVenda}});
    return true;
}

} // namespace RegrasListaVendas
