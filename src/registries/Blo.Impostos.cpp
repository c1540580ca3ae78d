#include "registries/Blo.Impostos.h"

#include <QVariant>
#include <optional>

namespace {

QString BloImpostosQuantidade(const QString &aTabela, const QString &aQuantos)
{
    return QStringLiteral("A quantidade de registros de ") + aTabela + QStringLiteral(" encontrada diverge de ") +
           aQuantos + QLatin1Char('.');
}

} // namespace

TImpostosBlo::TImpostosBlo(TConector *aConector) : TBLO<TImpostosDto>(aConector)
{
    CreateRegistro();
}

QStringList TImpostosBlo::SelectPorCodigo(const QString &aColumn, const QString &aCodigo, QString &aMensage)
{
    // Always a text literal (quotes and backslashes escaped by the field classes): a code is
    // matched as written, and an empty one finds no rule instead of the rules of the other kind.
    const std::optional<QString> condition =
        BLO::Condition(QStringLiteral("impostos.") + aColumn, QVariant(aCodigo), aMensage);
    if (!condition) {
        return {};
    }
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  ") + *condition;
    return sql;
}

TReturnCustom<TImpostosDto> TImpostosBlo::SelectByCfop(const QString &aCodCfop)
{
    TReturnCustom<TImpostosDto> result;
    result.Clear();
    const QStringList sql = SelectPorCodigo(QStringLiteral("codCfop"), aCodCfop, result.Mensage);
    if (sql.isEmpty()) {
        return result;
    }
    TReturnObjLst<TImpostosDto> lista = GetList(sql);
    if (lista.HasError) {
        result.Mensage = lista.Mensage;
        return result;
    }
    if (lista.Value->Count() != 1) {
        result.Mensage = BloImpostosQuantidade(TImpostosDto().GetTableName(), QStringLiteral("um"));
        return result;
    }
    // Taken out of the list alive, so that releasing the list leaves the rule to the caller.
    result.Value.reset(lista.Value->Extract(lista.Value->First()));
    result.HasError = false;
    return result;
}

TReturnObjLst<TImpostosDto> TImpostosBlo::SelectByNcm(const QString &aCodNcm)
{
    TReturnObjLst<TImpostosDto> result;
    result.Clear();
    QStringList sql = SelectPorCodigo(QStringLiteral("codNcm"), aCodNcm, result.Mensage);
    if (sql.isEmpty()) {
        return result;
    }
    sql << QStringLiteral("ORDER BY impostos.operacao");
    TReturnObjLst<TImpostosDto> lista = GetList(sql);
    if (lista.HasError) {
        result.Mensage = lista.Mensage;
        return result;
    }
    if (lista.Value->Count() > 2) {
        result.Mensage = BloImpostosQuantidade(TImpostosDto().GetTableName(), QStringLiteral("dois"));
        return result;
    }
    result.Value = lista.Value;
    result.HasError = false;
    return result;
}
