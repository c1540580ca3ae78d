#include "clinic/Blo.SinaisVitais.h"

#include <QStringList>
#include <exception>

namespace BloSinaisVitais {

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
