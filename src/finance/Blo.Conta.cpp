/*
 * Builds the statements that read contas and the text helpers that tie a remainder instalment to
 * its parent account through the head of historico. Queries take GetDefaultSelect, append their
 * WHERE and ORDER BY entries and hand the values over as named parameters. The marker, its LIKE
 * pattern and the two SQL expressions for statements over many rows describe the same text, so a
 * change to its shape has to reach all of them.
 */
#include "finance/Blo.Conta.h"

namespace {

const QString Blo_Conta_Diverge = QStringLiteral("A quantidade de registros de contas encontrada diverge de um.");

} // namespace

QString MarcaRestoConta(qint64 idConta)
{
    return QStringLiteral("RST:") + QString::number(idConta) + QLatin1Char(' ');
}

QString PadraoRestoConta(qint64 idConta)
{
    // Account 12 gives "RST:12 %". The blank before the wildcard ends the number, so "RST:125 "
    // does not match. The present marker holds none of the escaped characters; the loop keeps the
    // pattern literal if its text changes.
    QString p;
    for (const QChar c : MarcaRestoConta(idConta)) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!')) {
            p += QLatin1Char('!');
        }
        p += c;
    }
    return p + QLatin1Char('%');
}

QString SQLRestoConta(const QString &coluna, const QString &parametro)
{
    // Both arguments go into the statement as they are: a column name and a placeholder, not a
    // value. The escape character must stay the one PadraoRestoConta writes.
    return coluna + QStringLiteral(" LIKE ") + parametro + QStringLiteral(" ESCAPE '!'");
}

QString SQLEhResto(const QString &coluna)
{
    return QStringLiteral("LEFT(%1, 4) = 'RST:'").arg(coluna);
}

QString SQLContaPaiResto(const QString &coluna)
{
    // Position 5 skips the four characters of "RST:", so "RST:12 abc" gives 12. Use it together
    // with SQLEhResto: a history "ABC 12" would also give 12.
    return QStringLiteral("CAST(SUBSTRING_INDEX(SUBSTRING(%1, 5), ' ', 1) AS UNSIGNED)").arg(coluna);
}

TContaBlo::TContaBlo(TConector *aConector) : TBLO<TContaDto>(aConector)
{
    CreateRegistro();
}

QStringList TContaBlo::GetDefaultSelect()
{
    QStringList l = TBLO<TContaDto>::GetDefaultSelect();
    // Goes in right after the first entry of the base list; the trailing comma lets the other
    // columns follow.
    l.insert(1, QStringLiteral("  p.razaoSocial,"));
    // The left join keeps accounts without a matching person, with a null razaoSocial.
    l << QStringLiteral("  LEFT JOIN pessoas AS p ON (p.idPessoa = contas.idPessoa)");
    return l;
}

TReturnObjLst<TContaDto> TContaBlo::GetDebitosEmAberto(qint32 idPessoa)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  contas.tipo = 'C'")
        << QStringLiteral("  AND contas.`status` = 'A'") << QStringLiteral("  AND contas.idPessoa = :idPessoa")
        << QStringLiteral("ORDER BY contas.dtVencimento");
    return GetListParams(sql, {{QStringLiteral(":idPessoa"), idPessoa}});
}

TReturnObjLst<TContaDto> TContaBlo::Vinculadas(const QString &status)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  contas.`status` = :status")
        << QStringLiteral("  AND ") + SQLRestoConta(QStringLiteral("contas.historico"), QStringLiteral(":resto"))
        << QStringLiteral("ORDER BY contas.idConta");
    // Without a current object the search runs for account 0.
    const qint64 id = Registro() ? Registro()->IdConta.Value() : 0;
    return GetListParams(sql, {{QStringLiteral(":status"), status}, {QStringLiteral(":resto"), PadraoRestoConta(id)}});
}

TReturnObjLst<TContaDto> TContaBlo::GetContasVinculasEmAberto()
{
    return Vinculadas(QStringLiteral("A"));
}

TReturnObjLst<TContaDto> TContaBlo::GetContasVinculasBaixadas()
{
    return Vinculadas(QStringLiteral("P"));
}

TReturnCustom<TContaDto> TContaBlo::SelectById(qint64 idConta)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE contas.idConta = :idConta");
    TReturnCustom<TContaDto> r = GetOneParams(sql, {{QStringLiteral(":idConta"), idConta}});
    // A query that ran but found no account becomes an error here, while a failed query keeps its
    // own message.
    if (!r.HasError && !r.Value) {
        r.HasError = true;
        r.Mensage = Blo_Conta_Diverge;
    }
    return r;
}

TReturnObjLst<TContaDto> TContaBlo::SelectByOrigem(const QString &tpOrigem, qint64 idOrigem)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE contas.tpOrigem = :tpOrigem") << QStringLiteral("  AND contas.idOrigem = :idOrigem")
        << QStringLiteral("ORDER BY contas.idConta");
    return GetListParams(sql, {{QStringLiteral(":tpOrigem"), tpOrigem}, {QStringLiteral(":idOrigem"), idOrigem}});
}
