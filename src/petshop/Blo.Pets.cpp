#include "petshop/Blo.Pets.h"

#include "core/Exception.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs a one-column grouped select and gives its values in upper case.
QStringList BloPets_Valores(TConector *aConector, const QStringList &aSql, const QVariantMap &aParams,
                            const QString &aMetodo)
{
    QSqlQuery q(aConector->Db());
    q.setForwardOnly(true);
    if (!q.prepare(aSql.join(QLatin1Char('\n')))) {
        Exception::raiseWithPrefix(aMetodo, BLO::ErrorText(q));
    }
    for (auto it = aParams.cbegin(); it != aParams.cend(); ++it) {
        q.bindValue(it.key(), it.value());
    }
    if (!q.exec()) {
        Exception::raiseWithPrefix(aMetodo, BLO::ErrorText(q));
    }
    const QLocale locale;
    QStringList valores;
    while (q.next()) {
        valores << locale.toUpper(q.value(0).toString());
    }
    return valores;
}

} // namespace

TPetsBlo::TPetsBlo(TConector *aConector) : TBLO<TPetsDto>(aConector) {}

QStringList TPetsBlo::GetEspecies()
{
    return BloPets_Valores(
        Conector(), {QStringLiteral("SELECT especie"), QStringLiteral("FROM pets"), QStringLiteral("GROUP BY especie")},
        {}, QStringLiteral("TPetsBlo.GetEspecies:"));
}

QStringList TPetsBlo::GetRacas(const QString &aEspecie)
{
    return BloPets_Valores(Conector(),
                           {QStringLiteral("SELECT raca"), QStringLiteral("FROM pets"),
                            QStringLiteral("WHERE especie = :especie"), QStringLiteral("GROUP BY raca")},
                           {{QStringLiteral(":especie"), aEspecie}}, QStringLiteral("TPetsBlo.GetRacas:"));
}
