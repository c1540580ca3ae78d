#include "clinic/Blo.SinaisVitais.h"

#include <QStringList>
#include <cmath>
#include <exception>

namespace BloSinaisVitais {

QString ConferirPressoes(double aSistolica, double aDiastolica)
{
    // DECIMAL(4,1): 999,9 is the most the columns hold.
    constexpr double maximo = 999.9;
    const auto fora = [](double v) { return !std::isfinite(v) || v < 0 || v > maximo + 1e-9; };
    if (fora(aSistolica)) {
        return QStringLiteral("A pressão sistólica deve estar entre 0 e 999,9.");
    }
    if (fora(aDiastolica)) {
        return QStringLiteral("A pressão diastólica deve estar entre 0 e 999,9.");
    }
    if (aSistolica > 0 && aDiastolica > aSistolica) {
        return QStringLiteral("A pressão diastólica não pode ser maior que a sistólica.");
    }
    return QString();
}

using DtoSinaisVitais::TSinaisVitaisDto;

TReturnCustom<TSinaisVitaisDto> TSinaisVitaisBlo::SelectById(qint32 aId)
{
    TReturnCustom<TSinaisVitaisDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE")
            << QStringLiteral("  %1.idSinalVital = :id").arg(TSinaisVitaisDto().GetTableName());
        return GetOneParams(sql, {TFilterPair(QStringLiteral(":id"), aId)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloSinaisVitais
