/*
 * Sums the banco_horas entries of a period into credit, debit, previous and overall balances, and
 * converts hours between text and whole tenths. The balance query passes its decimal sums through
 * the same parser that checks typed hours, so both obey one set of rules. From there the
 * arithmetic is on integers, and one formatter turns tenths back into text, with a comma for
 * display or a point for SQL.
 */
#include "relations/UBancoHoras.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A DECIMAL sum read with high precision ("12.5", "0", NULL) in tenths.
qint64 UBancoHoras_Decimos(const QVariant &v)
{
    // SUM gives NULL when no row meets its CASE, so a period without entries counts as zero
    // instead of failing the parse.
    if (v.isNull()) {
        return 0;
    }
    qint64 d = 0;
    if (!LerHorasBancoHoras(v.toString(), d)) {
        throw Exception(QStringLiteral("CalcularSaldosBancoHoras: valor de horas inválido: ") + v.toString());
    }
    return d;
}

} // namespace

// One query gives the four sums. The null-safe <=> makes an entry with a NULL tipo count as debit;
// a plain <> would drop it from both sides.
TSaldosBancoHoras CalcularSaldosBancoHoras(TConexao &conexao, const QDate &d1, const QDate &d2, qint64 idFuncionario)
{
    QSqlQuery q(conexao.Db());
    // Keeps the DECIMAL sums out of double, whose binary rounding could reach the tenths.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The sums stay unsigned (the column is): the signs are applied here.
    q.prepare(QStringLiteral(
        "SELECT SUM(CASE WHEN dtLancamento < :a1 AND tipo = 'C' THEN horas END), "
        "SUM(CASE WHEN dtLancamento < :b1 AND NOT (tipo <=> 'C') THEN horas END), "
        "SUM(CASE WHEN dtLancamento >= :c1 AND dtLancamento <= :c2 AND tipo = 'C' THEN horas END), "
        "SUM(CASE WHEN dtLancamento >= :e1 AND dtLancamento <= :e2 AND NOT (tipo <=> 'C') THEN horas END) "
        "FROM banco_horas WHERE dtLancamento <= :f2 AND (:g0 = 0 OR idFuncionario = :g1)"));
    q.bindValue(QStringLiteral(":a1"), d1);
    q.bindValue(QStringLiteral(":b1"), d1);
    q.bindValue(QStringLiteral(":c1"), d1);
    q.bindValue(QStringLiteral(":c2"), d2);
    q.bindValue(QStringLiteral(":e1"), d1);
    q.bindValue(QStringLiteral(":e2"), d2);
    q.bindValue(QStringLiteral(":f2"), d2);
    q.bindValue(QStringLiteral(":g0"), idFuncionario);
    q.bindValue(QStringLiteral(":g1"), idFuncionario);
    if (!q.exec()) {
        throw Exception(QStringLiteral("CalcularSaldosBancoHoras: ") + q.lastError().text());
    }
    TSaldosBancoHoras s;
    if (q.next()) {
        const qint64 antC = UBancoHoras_Decimos(q.value(0));
        const qint64 antD = UBancoHoras_Decimos(q.value(1));
        s.Credito = UBancoHoras_Decimos(q.value(2));
        s.Debito = UBancoHoras_Decimos(q.value(3));
        // With 12,0 credit and 4,5 debit before d1, Anterior is 120 - 45 = 75; 2,5 credit and 1,0
        // debit inside the period make Geral 75 + 25 - 10 = 90, or 9,0 hours.
        s.Anterior = antC - antD;
        s.Geral = s.Anterior + s.Credito - s.Debito;
    }
    return s;
}

QString TextoHorasBancoHoras(qint64 decimos)
{
    // The sign is handled apart because -5 / 10 is 0 and would lose it: -5 tenths must read
    // "-0,5".
    const qint64 a = decimos < 0 ? -decimos : decimos;
    return (decimos < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char(',') +
           QString::number(a % 10);
}

bool LerHorasBancoHoras(const QString &texto, qint64 &decimos, QString *erro)
{
    auto recusar = [erro](const QString &m) {
        if (erro) {
            *erro = m;
        }
        return false;
    };
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.startsWith(QLatin1Char('-'))) {
        return recusar(QStringLiteral("As horas não podem ser negativas."));
    }
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    QString inteiro = ponto < 0 ? t : t.left(ponto);
    QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    // Extra zeros are dropped so that "12.5000" passes the one-decimal check below, while "12.25"
    // keeps two digits and is refused.
    while (fracao.size() > 1 && fracao.endsWith(QLatin1Char('0'))) {
        fracao.chop(1);
    }
    if (inteiro.startsWith(QLatin1Char('+'))) {
        inteiro.remove(0, 1);
    }
    while (inteiro.size() > 1 && inteiro.startsWith(QLatin1Char('0'))) {
        inteiro.remove(0, 1);
    }
    // An empty part passes, which lets ",5" give 5 tenths and "3" give 30. A second separator
    // stays in the fraction and fails here.
    auto digitos = [](const QString &s) {
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        return true;
    };
    if ((inteiro.isEmpty() && fracao.isEmpty()) || !digitos(inteiro) || !digitos(fracao)) {
        return recusar(QStringLiteral("Informe um valor válido para horas."));
    }
    if (fracao.size() > 1) {
        return recusar(QStringLiteral("As horas têm uma casa decimal."));
    }
    // Checked on the length, after the leading zeros are gone and before the conversion, since
    // toLongLong gives 0 on overflow.
    if (inteiro.size() > 7) {
        return recusar(QStringLiteral("Valor de horas acima do permitido (9999999,9)."));
    }
    decimos = (inteiro.isEmpty() ? 0 : inteiro.toLongLong()) * 10 + (fracao.isEmpty() ? 0 : fracao.toLongLong());
    if (decimos > BancoHoras_MaxDecimos) {
        return recusar(QStringLiteral("Valor de horas acima do permitido (9999999,9)."));
    }
    return true;
}

QString SqlHorasBancoHoras(qint64 decimos)
{
    return TextoHorasBancoHoras(decimos).replace(QLatin1Char(','), QLatin1Char('.'));
}
