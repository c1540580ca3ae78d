/*
 * Turns the cash book's filter into SQL text plus named values, and computes the figures and texts
 * that go with it. One private helper writes the register, payment type and period restrictions,
 * and the list, the print and the search all pass through it, so they agree on which entries
 * belong. The period goes through the same two functions in the queries, the balances and the
 * label, which keeps the printed label in step with the rows. Nothing here keeps state between
 * calls; a malformed register key surfaces as an exception wherever the key is parsed.
 */
#include "finance/RegrasLivroCaixa.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "finance/SQLFinanceiro.h"
#include "finance/UFinanceiro.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace RegrasLivroCaixa {

namespace {

// The restrictions the list, the print and the search share, over `livro_caixa l`.
void RegrasLivroCaixa_Restricoes(const TFiltro &f, TConsulta &c)
{
    // Parsed before any text is added, so a bad key raises while the statement is still untouched.
    // A key of "1, 3" yields "AND l.idCaixa IN (:lcCaixa0, :lcCaixa1)" with the values 1 and 3; an
    // empty key adds no clause, since "IN ()" is not valid SQL.
    const QList<qint64> caixas = Caixas(f.Chave);
    if (!caixas.isEmpty()) {
        QStringList nomes;
        for (qsizetype i = 0; i < caixas.size(); ++i) {
            const QString nome = QStringLiteral("lcCaixa%1").arg(i);
            nomes << QLatin1Char(':') + nome;
            c.Parametros.insert(nome, caixas.at(i));
        }
        c.SQL << QStringLiteral("  AND l.idCaixa IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!f.CodTipoPg.isEmpty()) {
        c.SQL << QStringLiteral("  AND l.codTipoPg = :lcTipoPg");
        c.Parametros.insert(QStringLiteral("lcTipoPg"), f.CodTipoPg);
    }
    // Added whatever the filter holds, because missing ends are replaced by today's. BETWEEN takes
    // in both ends, so the last second supplied by FimDoPeriodo counts too.
    c.SQL << QStringLiteral("  AND l.dtLancamento BETWEEN :lcInicio AND :lcFim");
    c.Parametros.insert(QStringLiteral("lcInicio"), Datas::ToYMDHMS(InicioDoPeriodo(f.Inicio)));
    c.Parametros.insert(QStringLiteral("lcFim"), Datas::ToYMDHMS(FimDoPeriodo(f.Fim)));
}

} // namespace

QList<qint64> Caixas(const QString &chave)
{
    QList<qint64> ids;
    // Only a wholly blank key means "no restriction". A blank between commas, as in "1,,3",
    // reaches the loop and is refused.
    if (chave.trimmed().isEmpty()) {
        return ids;
    }
    for (const QString &parte : chave.split(QLatin1Char(','))) {
        const QString p = parte.trimmed();
        // Eighteen digits stay below the largest qint64, which has nineteen, so toLongLong cannot
        // overflow below. Signs fail the digit test, hence "-1" is refused as well.
        bool ok = !p.isEmpty() && p.size() <= 18;
        for (const QChar ch : p) {
            ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        }
        if (!ok) {
            throw Exception(
                QStringLiteral("O conjunto de caixas \"%1\" não é uma lista de números inteiros.").arg(chave));
        }
        ids << p.toLongLong();
    }
    return ids;
}

QDateTime InicioDoPeriodo(const QDateTime &inicio)
{
    // A valid start keeps its time of day; only an invalid one falls back to today's midnight.
    return inicio.isValid() ? inicio : QDateTime(QDate::currentDate(), QTime(0, 0));
}

QDateTime FimDoPeriodo(const QDateTime &fim)
{
    if (!fim.isValid()) {
        return QDateTime(QDate::currentDate(), QTime(23, 59, 59));
    }
    // Midnight is taken as "no time given": an end of the 10th at 00:00:00 becomes the 10th at
    // 23:59:59, while the 10th at 12:30:00 stays as it is. An end of exactly midnight therefore
    // cannot be asked for.
    if (fim.time() == QTime(0, 0)) {
        return QDateTime(fim.date(), QTime(23, 59, 59));
    }
    return fim;
}

QString Literal(const QDateTime &momento)
{
    // The quotes are for display in the label; the queries bind their moments as parameters
    // instead.
    return QLatin1Char('\'') + Datas::ToYMDHMS(momento) + QLatin1Char('\'');
}

TConsulta Condicao(const TFiltro &f)
{
    TConsulta c;
    // Answered before the key is looked at, so no parameters are produced and even a malformed key
    // raises nothing.
    if (f.SemCaixas) {
        c.SQL << QStringLiteral("(1=2)");
        return c;
    }
    // Gives the restrictions something to follow, as each of them starts with AND.
    c.SQL << QStringLiteral("(1=1)");
    RegrasLivroCaixa_Restricoes(f, c);
    return c;
}

bool AplicarFiltro(TDataSet &query, const TFiltro &f)
{
    // Condicao can throw on a bad key, and does so before the query has been touched.
    const TConsulta c = Condicao(f);
    // The values go in first because adding the condition reopens the query, which needs them by
    // then.
    for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
        query.SetParam(it.key(), it.value());
    }
    return AddSQLCondition(query, c.SQL.join(QLatin1Char(' ')));
}

TConsulta SQLImpressao(const TFiltro &f)
{
    TConsulta c;
    // l.idCaixa is the register, whereas l.caixa holds the operator's id, hence the two different
    // joins. An entry without a known operator still prints, with an empty login. A credit of
    // 50.00 gives valCredito 50.00 and valDebito NULL, so each amount stands in one column only.
    c.SQL << QStringLiteral("SELECT l.idLivroCaixa, l.dtLancamento, l.tipo, l.historico, l.idCaixa,")
          << QStringLiteral("  c.descricao AS Caixa, o.login, l.codContasCaixa, l.valor,")
          << QStringLiteral("  IF(l.tipo = 'C', l.valor, NULL) AS valCredito,")
          << QStringLiteral("  IF(l.tipo = 'D', l.valor, NULL) AS valDebito") << QStringLiteral("FROM livro_caixa l")
          << QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = l.caixa")
          << QStringLiteral("INNER JOIN caixas c ON c.idCaixa = l.idCaixa") << QStringLiteral("WHERE (1=1)");
    // Must come straight after the WHERE line and before ORDER BY, since it appends bare AND
    // clauses.
    RegrasLivroCaixa_Restricoes(f, c);
    // In the list's order, so that two prints of one period read alike.
    c.SQL << QStringLiteral("ORDER BY l.idLivroCaixa");
    return c;
}

TConsulta SQLBusca(const TFiltro &f)
{
    TConsulta c;
    // The register is joined with LEFT JOIN here, so an entry whose register is not found still
    // appears, unlike in the print.
    c.SQL << QStringLiteral("SELECT l.idLivroCaixa AS `ID`, l.dtLancamento AS `Dt. Lançamento`, l.tipo AS `Tipo`,")
          << QStringLiteral("  cx.descricao AS `Nome Caixa`, o.login AS `Operador`, l.valor AS `Valor`,")
          << QStringLiteral("  l.codTipoPg AS `Tipo Pg`, l.docGerador AS `Doc. Gerador`, l.historico AS `Histórico`,")
          << QStringLiteral("  cc.descricao AS `Conta Caixa`") << QStringLiteral("FROM livro_caixa l")
          << QStringLiteral("LEFT JOIN contas_caixa cc ON cc.codContasCaixa = l.codContasCaixa")
          << QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = l.caixa")
          << QStringLiteral("LEFT JOIN caixas cx ON cx.idCaixa = l.idCaixa") << QStringLiteral("WHERE (1=1)");
    RegrasLivroCaixa_Restricoes(f, c);
    // The parentheses around the OR chain are essential: AND binds tighter than OR, so without
    // them a match in one of the later columns would let in entries of other registers and
    // periods.
    c.SQL << QStringLiteral("  AND (l.idLivroCaixa LIKE '%%' OR l.dtLancamento LIKE '%%' OR l.tipo LIKE '%%'")
          << QStringLiteral("  OR cx.descricao LIKE '%%' OR o.login LIKE '%%' OR l.valor LIKE '%%'")
          << QStringLiteral("  OR l.codTipoPg LIKE '%%' OR l.docGerador LIKE '%%' OR l.historico LIKE '%%'")
          << QStringLiteral("  OR cc.descricao LIKE '%%')") << QStringLiteral("ORDER BY l.idLivroCaixa");
    return c;
}

QString RotuloFiltro(const TFiltro &f)
{
    return QStringLiteral("Movimento do Caixa no Dia: ") + Literal(InicioDoPeriodo(f.Inicio)) +
           QStringLiteral(" AND ") + Literal(FimDoPeriodo(f.Fim));
}

TSaldos Saldos(const TFiltro &f)
{
    TSaldos s;
    // Returns the zero balances without parsing the key or querying the database.
    if (f.SemCaixas) {
        return s;
    }
    // The key is parsed and written anew, so only plain numbers are handed on: " 1,03" becomes "1,
    // 3". An empty key stays empty, meaning every register.
    QStringList ids;
    for (const qint64 id : Caixas(f.Chave)) {
        ids << QString::number(id);
    }
    const QString chave = ids.join(QStringLiteral(", "));
    // Worked out once and shared by the three reads, so the opening balance stops where the
    // period's sums begin. With 100.00 before, 50.00 in credits and 30.00 in debits, Geral is
    // 120.00.
    const QDateTime inicio = InicioDoPeriodo(f.Inicio);
    const QDateTime fim = FimDoPeriodo(f.Fim);
    s.Creditos = GetCreditosPeriodo(chave, f.CodTipoPg, true, inicio, fim);
    s.Debitos = GetDebitosPeriodo(chave, f.CodTipoPg, true, inicio, fim);
    s.Anterior = GetSaldoAnterior(chave, f.CodTipoPg, inicio);
    // The period's balance is its credits less its debits: not read a second time.
    s.Geral = s.Anterior + s.Creditos - s.Debitos;
    return s;
}

Currency UltimaLeitura(TConexao &conexao, const QString &codContasCaixa)
{
    try {
        QSqlQuery q = SQLFinanceiro::Executar(
            conexao, QStringLiteral("SELECT MAX(leitura) AS Ultimo FROM livro_caixa WHERE codContasCaixa = ?"),
            {codContasCaixa});
        // MAX without GROUP BY returns one row even when no entry matches, so an account without
        // readings arrives as a NULL value rather than as a missing row.
        return q.next() ? SQLFinanceiro::Dinheiro(q.value(0)) : Currency();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao Recuperar Valor.") + SQLFinanceiro::QuebraLinha() + e.message());
    }
}

Currency ValorLancado(Currency valor)
{
    // The -2 is the power of ten of the last digit kept, that is, cents.
    return TCalculo::Arredondamento(valor, -2);
}

QString PerguntaData(const QDate &lancamento, const QDate &hoje)
{
    // An empty text tells the caller that there is nothing to ask. Earlier and later dates both
    // lead to the question, and the caller supplies today's date, so the clock is not read here.
    if (lancamento == hoje) {
        return QString();
    }
    return QStringLiteral("A data de lançamento da conta (") + Datas::ToBR(lancamento) +
           QStringLiteral(") é diferente da data atual (") + Datas::ToBR(hoje) + QStringLiteral(")") +
           SQLFinanceiro::QuebraLinha() + QStringLiteral("Deseja continuar?");
}

} // namespace RegrasLivroCaixa
