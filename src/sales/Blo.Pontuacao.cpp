/*
 * Keeps a points row for each sale or exchange movement and adds the rows up into a customer's
 * balance. AddCredito and AddDebito share one path: clear Registro, load the row already written
 * for that origin under a lock, set the fields and let gravar choose insert or update. What
 * Registro holds after the lookup therefore decides which row is written. The locks last only as
 * long as the caller's transaction, which has to be open before either is called.
 */
#include "sales/Blo.Pontuacao.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfiguracoes.h"
#include "core/uCalculo.h"
#include "core/uObjList.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A factor setting or column as an amount; anything that is not a number reads as 0.
Currency BloPontuacao_Fator(const QVariant &aValor)
{
    if (aValor.isNull()) {
        return Currency();
    }
    bool ok = false;
    const Currency c = Currency::fromSql(aValor.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? c : Currency();
}

} // namespace

TPontuacaoBlo::TPontuacaoBlo(TConector *conector) : TBLO<TPontuacaoDto>(conector)
{
    CreateRegistro();
}

// The statement runs for its lock and the row is not read, so an id without a row raises nothing.
// aSql must hold exactly one placeholder.
void TPontuacaoBlo::travar(const QString &aSql, qint64 aId)
{
    QSqlQuery q(Conector()->Db());
    if (!q.prepare(aSql)) {
        throw Exception(QStringLiteral("TPontuacaoBlo: ") + BLO::ErrorText(q));
    }
    q.bindValue(0, aId);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TPontuacaoBlo: ") + BLO::ErrorText(q));
    }
}

QDate TPontuacaoBlo::hoje()
{
    QSqlQuery q(Conector()->Db());
    if (!q.exec(QStringLiteral("SELECT CURDATE()")) || !q.next()) {
        throw Exception(QStringLiteral("TPontuacaoBlo: ") + BLO::ErrorText(q));
    }
    return q.value(0).toDate();
}

// A row found by a lookup brings its IdPontuacao and is updated; a cleared Registro has 0 there
// and is inserted.
TReturnBoolean TPontuacaoBlo::gravar()
{
    return Registro()->IdPontuacao.Value() != 0 ? Update() : Insert();
}

TReturnBoolean TPontuacaoBlo::AddCredito(qint64 idVenda, qint32 idCliente, Currency Value, bool vendaNova)
{
    // selectWhere leaves Registro untouched when nothing is found; without this Clear the id of an
    // earlier row would survive and gravar would overwrite that row.
    Registro()->Clear();
    if (!vendaNova) {
        // No unique index guards one row per sale: the sale's row, locked until the caller's
        // commit or rollback, orders the select-then-write of two workstations.
        travar(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = ? FOR UPDATE"), idVenda);
        SelectByIdVenda(idVenda);
    }

    const Currency fatorLoja = BloPontuacao_Fator(GetConfig(
        QStringLiteral("CartaoFidelidade"), QStringLiteral("PontosPorValorPago"), QStringLiteral("1"), *Conector()));
    Currency valor = Value * fatorLoja;
    Currency fatorCliente;
    QDate hj;
    {
        // The customer's factor and the server's date in one exchange.
        QSqlQuery q(Conector()->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // The factor is a subquery so that a missing customer still gives one row, with NULL and
        // the date; the NULL reads as factor 0.
        if (!q.exec(QStringLiteral("SELECT (SELECT PontosPorValorPago FROM pessoas WHERE idPessoa = %1), CURDATE()")
                        .arg(idCliente)) ||
            !q.next()) {
            throw Exception(QStringLiteral("TPontuacaoBlo.AddCredito:\r") + BLO::ErrorText(q));
        }
        fatorCliente = BloPontuacao_Fator(q.value(0));
        hj = q.value(1).toDate();
    }
    valor = valor + Value * fatorCliente;
    // The sum is rounded once, before the division drops decimals: 10.60 with factors 1 and 0
    // gives 11 points, where dividing first would give 10. A sale of 100.00 with factors 1 and 0.5
    // gives 150.
    const Currency arredondado = TCalculo::Arredondamento(valor, 0);
    const qint32 pontos = qint32(arredondado.raw() / Currency::Scale);

    // Taken only now because the lookup may have put another object behind Registro.
    TPontuacaoDto &r = *Registro();
    r.IdCliente.SetValue(idCliente);
    // With a validity of 1 month, a sale of 10/03 is dated 31/03 and still counts on 30/04, when
    // LimiteValidade is 30/03; on 01/05 the limit is 01/04 and it drops out.
    r.DtLancamento.SetValue(QDate(hj.year(), hj.month(), hj.daysInMonth()));
    r.Tipo.SetValue(TTipoPontucao::Credito);
    r.Pontos.SetValue(pontos);
    r.IdVenda.SetValue(idVenda);
    r.IdMovimentacao.SetIsNull();
    return gravar();
}

TReturnBoolean TPontuacaoBlo::AddDebito(qint64 idMovimentacao, qint32 idCliente, qint32 Value)
{
    travar(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao = ? FOR UPDATE"),
           idMovimentacao);
    Registro()->Clear();
    SelectByIdMovimentacao(idMovimentacao);
    TPontuacaoDto &r = *Registro();
    r.IdCliente.SetValue(idCliente);
    r.DtLancamento.SetValue(hoje());
    r.Tipo.SetValue(TTipoPontucao::Debito);
    r.Pontos.SetValue(Value);
    r.IdVenda.SetIsNull();
    r.IdMovimentacao.SetValue(idMovimentacao);
    return gravar();
}

TPontuacaoDto *TPontuacaoBlo::selectWhere(const QString &aCondicao)
{
    const TReturnObjLst<TPontuacaoDto> lista = GetList(
        {QStringLiteral("SELECT *"), QStringLiteral("FROM pontuacao_fidelidade"), QStringLiteral("WHERE"), aCondicao});
    if (lista.HasError) {
        throw Exception(lista.Mensage);
    }
    if (lista.Value && lista.Value->Count() > 0) {
        // Extract takes the row out of the list so that it outlives it; m_lido owns it from here.
        // The reset deletes the row loaded before, so pointers returned for that one end here.
        m_lido.reset(lista.Value->Extract(lista.Value->Items(0)));
        SetDto(m_lido.get());
    }
    return Registro();
}

TPontuacaoDto *TPontuacaoBlo::SelectByIdVenda(qint64 id)
{
    return selectWhere(QStringLiteral("  idVenda = %1").arg(id));
}

TPontuacaoDto *TPontuacaoBlo::SelectByIdMovimentacao(qint64 id)
{
    return selectWhere(QStringLiteral("  idMovimentacao = %1").arg(id));
}

qint32 TPontuacaoBlo::GetValidadeMeses()
{
    return GetConfig(QStringLiteral("CartaoFidelidade"), QStringLiteral("ValidadePontos"), 1, *Conector()).toInt();
}

QDate TPontuacaoBlo::LimiteValidade()
{
    // QDate::addMonths falls on the target month's last day when the day does not exist there.
    return hoje().addMonths(-GetValidadeMeses());
}

// The joins are outer because a credit has no movement and a debit no sale: the absent side gives
// NULL and passes its IS NULL test.
TReturnPontuacaoValores TPontuacaoBlo::GetValores(qint32 idCliente)
{
    const QString sql =
        QStringList{
            QStringLiteral("SELECT"),
            QStringLiteral("  SUM(CASE WHEN p.tipo = 1 THEN p.pontos ELSE 0 END) AS credito,"),
            QStringLiteral("  SUM(CASE WHEN p.tipo = 2 THEN p.pontos ELSE 0 END) AS debito"),
            QStringLiteral("FROM pontuacao_fidelidade p"),
            QStringLiteral("LEFT JOIN vendas v ON v.idVenda = p.idVenda"),
            QStringLiteral("LEFT JOIN movimentacao m ON m.idMovimentacao = p.idMovimentacao"),
            QStringLiteral("WHERE (v.status IS NULL OR v.status = 'F')"),
            QStringLiteral("  AND (m.stMov IS NULL OR m.stMov <> 'C')"),
            QStringLiteral("  AND p.idCliente = %1").arg(idCliente),
            QStringLiteral("  AND p.dtLancamento >= %1").arg(DateToSQL(LimiteValidade())),
        }
            .join(QLatin1Char('\n'));
    QSqlQuery q(Conector()->Db());
    if (!q.exec(sql)) {
        throw Exception(QStringLiteral("TPontuacaoBlo.GetValores:\r") + BLO::ErrorText(q));
    }
    TReturnPontuacaoValores r;
    if (q.next()) {
        r.Credito = q.value(0).isNull() ? 0 : q.value(0).toInt();
        r.Debito = q.value(1).isNull() ? 0 : q.value(1).toInt();
    }
    r.Saldo = r.Credito - r.Debito;
    return r;
}
