#include "clinic/Blo.SinaisVitais.h"

#include "core/Currency.h"

#include <QStringList>
#include <cmath>
#include <exception>

namespace BloSinaisVitais {

const QList<TFaixaSinal> &FaixasSinaisVitais()
{
    static const QList<TFaixaSinal> faixas{
        {TSinal::Peso, 0.005, 200, 3,
         QStringLiteral("O peso deve estar entre 0,005 e 200,000 kg (0 quando não medido).")},
        {TSinal::Temp, 15, 45, 1,
         QStringLiteral("A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida).")},
        {TSinal::FC, 5, 1000, 0,
         QStringLiteral("A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida).")},
        {TSinal::PressaoSis, 4, 300, 1,
         QStringLiteral("A pressão sistólica deve estar entre 4,0 e 300,0 (0 quando não medida).")},
        {TSinal::PressaoDia, 2, 250, 1,
         QStringLiteral("A pressão diastólica deve estar entre 2,0 e 250,0 (0 quando não medida).")},
    };
    return faixas;
}

namespace {

double SinaisVitais_Valor(const TSinaisMedidos &aSinais, TSinal aSinal)
{
    switch (aSinal) {
    case TSinal::Peso:
        return aSinais.Peso;
    case TSinal::Temp:
        return aSinais.Temp;
    case TSinal::FC:
        return aSinais.FC;
    case TSinal::PressaoSis:
        return aSinais.PressaoSis;
    case TSinal::PressaoDia:
        return aSinais.PressaoDia;
    case TSinal::Nenhum:
        break;
    }
    return 0;
}

// Compared in ten-thousandths, as the value will be kept: no binary fraction lets 0,005 slip
// below its own edge.
bool SinaisVitais_Dentro(double aValor, const TFaixaSinal &aFaixa)
{
    if (!std::isfinite(aValor) || aValor < 0 || aValor > 1e9) {
        return false;
    }
    if (aValor == 0) {
        return true;
    }
    const Currency v = Currency::fromDouble(aValor);
    return v >= Currency::fromDouble(aFaixa.Minimo) && v <= Currency::fromDouble(aFaixa.Maximo);
}

} // namespace

TConferenciaSinais ConferirSinaisVitais(const TSinaisMedidos &aSinais)
{
    TConferenciaSinais r;
    for (const TFaixaSinal &f : FaixasSinaisVitais()) {
        if (!SinaisVitais_Dentro(SinaisVitais_Valor(aSinais, f.Sinal), f)) {
            r.Mensagem = f.Mensagem;
            r.Sinal = f.Sinal;
            return r;
        }
    }
    // A diastolic above the systolic is a typing slip (the two boxes swapped).
    if (aSinais.PressaoSis > 0 && aSinais.PressaoDia > aSinais.PressaoSis) {
        r.Mensagem = QStringLiteral("A pressão diastólica não pode ser maior que a sistólica.");
        r.Sinal = TSinal::PressaoDia;
    }
    return r;
}

TConferenciaSinais ConferirSinaisVitais(const DtoSinaisVitais::TSinaisVitaisDto &aSinais)
{
    TSinaisMedidos m;
    m.Peso = aSinais.Peso.IsNull() ? 0 : aSinais.Peso.Value().toDouble();
    m.Temp = aSinais.Temp.IsNull() ? 0 : aSinais.Temp.Value().toDouble();
    m.FC = aSinais.FC.IsNull() ? 0 : aSinais.FC.Value();
    m.PressaoSis = aSinais.PressaoSis.IsNull() ? 0 : aSinais.PressaoSis.Value().toDouble();
    m.PressaoDia = aSinais.PressaoDia.IsNull() ? 0 : aSinais.PressaoDia.Value().toDouble();
    return ConferirSinaisVitais(m);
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
