#include "petshop/SinaisVitaisPet.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace {

Currency SinaisVitaisPet_Decimal(const QVariant &aValue)
{
    Currency c;
    if (!aValue.isNull()) {
        FieldValues::FromVariant(aValue, c);
    }
    return c;
}

} // namespace

TReturnList<TSinalVitalLeitura> TSinaisVitaisPet::Selecionar(TConector *aConector, qint32 aIdPet, const QDate &aInicio,
                                                             const QDate &aFim)
{
    TReturnList<TSinalVitalLeitura> result;
    result.Clear();
    const QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  DATE(dataHora) AS data,"),
        QStringLiteral("  peso,"),
        QStringLiteral("  temp,"),
        QStringLiteral("  pressaoSis,"),
        QStringLiteral("  pressaoDia,"),
        QStringLiteral("  fc"),
        QStringLiteral("FROM sinais_vitais"),
        QStringLiteral("WHERE"),
        QStringLiteral("  (DATE(dataHora) BETWEEN :inicio AND :fim)"),
        QStringLiteral("  AND idPet = :idPet"),
        QStringLiteral("ORDER BY"),
        QStringLiteral("  dataHora"),
    };
    try {
        QSqlQuery q(aConector->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(sql.join(QLatin1Char('\n')))) {
            result.Mensage = QStringLiteral("sinais_vitais: ") + BLO::ErrorText(q);
            return result;
        }
        q.bindValue(QStringLiteral(":inicio"), aInicio);
        q.bindValue(QStringLiteral(":fim"), aFim);
        q.bindValue(QStringLiteral(":idPet"), aIdPet);
        if (!q.exec()) {
            result.Mensage = QStringLiteral("sinais_vitais: ") + BLO::ErrorText(q);
            return result;
        }
        auto leituras = std::make_shared<QList<TSinalVitalLeitura>>();
        while (q.next()) {
            TSinalVitalLeitura l;
            l.Data = q.value(0).toDate();
            l.Peso = SinaisVitaisPet_Decimal(q.value(1));
            l.Temp = SinaisVitaisPet_Decimal(q.value(2));
            l.PressaoSis = SinaisVitaisPet_Decimal(q.value(3));
            l.PressaoDia = SinaisVitaisPet_Decimal(q.value(4));
            l.FC = q.value(5).toInt();
            leituras->append(l);
        }
        result.Value = leituras;
        result.HasError = false;
    } catch (...) {
        result.Mensage = QStringLiteral("sinais_vitais: ") + BLO::ExceptionText(std::current_exception());
    }
    return result;
}
