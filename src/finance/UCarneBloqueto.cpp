#include "finance/UCarneBloqueto.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

Currency UCarneBloqueto_Dinheiro(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

} // namespace

QList<qint64> TCarneBloqueto::Ids(const QString &texto)
{
    QList<qint64> ids;
    for (const QString &parte : texto.split(QLatin1Char(','))) {
        const QString t = parte.trimmed();
        bool digitos = !t.isEmpty();
        for (const QChar c : t) {
            digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }
        bool ok = false;
        const qint64 id = digitos ? t.toLongLong(&ok) : 0;
        if (!ok || id <= 0) {
            throw Exception(QStringLiteral("TrptCarneBloqueto.Imprimir: \rCódigo de conta inválido: \"%1\".").arg(t));
        }
        ids << id;
    }
    return ids;
}

QList<TParcelaCarne> TCarneBloqueto::Ler(TConexao &conexao, TTipoOrigem origem, const QString &idOrigem)
{
    static const QString SQLBase = QStringLiteral(
        "SELECT c.idConta, c.parcela, c.qtdeParcelas, c.dtVencimento, "
        "CONCAT(IFNULL(p.idPessoa, ''), '-', IFNULL(p.razaoSocial, '')) AS Sacado, c.valor, c.valDesconto, "
        "(IFNULL(c.valMulta, 0) + IFNULL(c.valJuros, 0)) AS Acrescimo, c.valBaixa, c.dtBaixa "
        "FROM contas c LEFT JOIN pessoas p ON (p.idPessoa = c.idPessoa) "
        "LEFT JOIN movimentacao m ON (m.idMovimentacao = c.idOrigem) ");
    const QList<qint64> ids = Ids(idOrigem);
    QString condicao;
    if (origem == toSem) {
        QStringList marcas;
        for (int i = 0; i < ids.size(); ++i) {
            marcas << QStringLiteral("?");
        }
        condicao = QStringLiteral("WHERE c.idConta IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        if (ids.size() != 1) {
            throw Exception(QStringLiteral("TrptCarneBloqueto.Imprimir: \rCódigo de venda inválido: \"%1\".")
                                .arg(idOrigem.trimmed()));
        }
        condicao = QStringLiteral("WHERE c.tpOrigem = 'MOV' AND c.tipo = 'C' AND IFNULL(c.status, '') <> 'C' "
                                  "AND m.idVenda = ?");
    }
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(SQLBase + condicao + QStringLiteral(" ORDER BY c.qtdeParcelas, c.parcela, c.idConta"));
    for (const qint64 id : ids) {
        q.addBindValue(id);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("TrptCarneBloqueto.Imprimir: \r") + q.lastError().text());
    }
    QList<TParcelaCarne> r;
    while (q.next()) {
        TParcelaCarne p;
        p.IdConta = q.value(0).toLongLong();
        p.Parcela = q.value(1).toInt();
        p.QtdeParcelas = q.value(2).toInt();
        p.DtVencimento = q.value(3).toDate();
        p.Sacado = q.value(4).toString();
        p.Valor = UCarneBloqueto_Dinheiro(q.value(5));
        p.ValDesconto = UCarneBloqueto_Dinheiro(q.value(6));
        p.Acrescimo = UCarneBloqueto_Dinheiro(q.value(7));
        p.ValBaixa = UCarneBloqueto_Dinheiro(q.value(8));
        p.DtBaixa = q.value(9).isNull() ? QDateTime() : q.value(9).toDateTime();
        r << p;
    }
    return r;
}

QString TCarneBloqueto::Codigo(const TParcelaCarne &p)
{
    return QStringLiteral("%1").arg(p.IdConta, 8, 10, QLatin1Char('0'));
}

QString TCarneBloqueto::Parcela(const TParcelaCarne &p)
{
    return QStringLiteral("%1/%2").arg(p.Parcela, 3, 10, QLatin1Char('0')).arg(p.QtdeParcelas, 3, 10, QLatin1Char('0'));
}

QString TCarneBloqueto::Vencimento(const TParcelaCarne &p)
{
    return p.DtVencimento.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TCarneBloqueto::Valor(Currency valor)
{
    return CurrencyToTextF(valor, ffFixed, 2);
}

QString TCarneBloqueto::ValorSeMaiorQueZero(Currency valor)
{
    return valor > Currency() ? Valor(valor) : QString();
}

QString TCarneBloqueto::DataPagamento(const TParcelaCarne &p)
{
    return p.DtBaixa.isValid() && p.DtBaixa.date() > QDate(1899, 12, 30)
               ? p.DtBaixa.toString(QStringLiteral("dd/MM/yyyy"))
               : QString();
}
