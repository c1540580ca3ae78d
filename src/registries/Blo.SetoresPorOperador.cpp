#include "registries/Blo.SetoresPorOperador.h"

namespace {

QString BloSetoresPorOperador_Coluna(const QString &nome)
{
    const QString n = nome.trimmed();
    return n.contains(QLatin1Char('.')) || n.isEmpty() ? nome : QStringLiteral("setores_por_operador.") + n;
}

} // namespace

TSetoresPorOperadorBlo::TSetoresPorOperadorBlo(TConector *aConector) : TBLO<TSetoresPorOperadorDto>(aConector)
{
    CreateRegistro();
}

QStringList TSetoresPorOperadorBlo::GetDefaultSelect()
{
    QStringList sql = TBLO<TSetoresPorOperadorDto>::GetDefaultSelect();
    sql.insert(1, QStringLiteral("  p.razaoSocial,"));
    sql << QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = setores_por_operador.idPessoa");
    return sql;
}

TReturnObjLst<TSetoresPorOperadorDto> TSetoresPorOperadorBlo::GetList(const QStringList &SQL)
{
    QStringList sql = SQL;
    if (!sql.join(QLatin1Char(' ')).contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive)) {
        sql << QStringLiteral("ORDER BY setores_por_operador.idOperador, setores_por_operador.idSetor");
    }
    return TBLO<TSetoresPorOperadorDto>::GetList(sql);
}

TReturnObjLst<TSetoresPorOperadorDto> TSetoresPorOperadorBlo::SelectBy(const QString &aFieldName,
                                                                       const QVariant &aFieldValue)
{
    return TBLO<TSetoresPorOperadorDto>::SelectBy(BloSetoresPorOperador_Coluna(aFieldName), aFieldValue);
}

TReturnObjLst<TSetoresPorOperadorDto> TSetoresPorOperadorBlo::SelectBy(const QList<TFilterPair> &aFilters)
{
    QList<TFilterPair> filtros;
    for (const TFilterPair &f : aFilters) {
        filtros << TFilterPair(BloSetoresPorOperador_Coluna(f.first), f.second);
    }
    return TBLO<TSetoresPorOperadorDto>::SelectBy(filtros);
}
