/*
 * Maps a hospitalisation to its sale item, names its statuses and clinical states, and works out
 * the days and amounts from the dates, status and daily rate already set.
 */
#include "clinic/Dto.Internacao.h"

#include "core/DateHelpers.h"

#include <QtGlobal>

namespace DtoInternacao {

const QStringList &TStatusNomes()
{
    static const QStringList nomes{QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                                   QStringLiteral("Cancelada")};
    return nomes;
}

const QStringList &TEstadoNomes()
{
    static const QStringList nomes{QStringLiteral("Todos"), QStringLiteral("Normal"),
                                   QStringLiteral("Requer_Atenção"), QStringLiteral("Grave"),
                                   QStringLiteral("Gravíssimo")};
    return nomes;
}

QString TInternacaoDto::GetTableName() const
{
    return QStringLiteral("itens_vendas");
}

std::unique_ptr<TDto> TInternacaoDto::Create() const
{
    return std::make_unique<TInternacaoDto>();
}

void TInternacaoDto::Calcular(const QDateTime &aAgora)
{
    const QDateTime fim = DhFim.Value();
    const bool semCheckout = DhFim.IsNull() || !fim.isValid() || Datas::IsZeroDateTime(fim);
    // A pending stay runs to aAgora even if a check-out is filled in.
    const QDateTime referencia = (Status.Value() == TStatus::Pendente || semCheckout) ? aAgora : fim;
    const QDateTime inicio = DataHora.Value();
    qint64 dias = 0;
    if (inicio.isValid() && referencia.isValid()) {
        // The division drops a started day: 47 hours give 1, 49 give 2. With qAbs, a check-in
        // later than the end still counts as a positive span.
        dias = qAbs(inicio.msecsTo(referencia)) / 86400000;
    }
    // Also catches an invalid date, which leaves dias at 0.
    if (dias < 1) {
        dias = 1;
    }
    Qtde.SetValue(Currency(dias));
    VSubTotal.SetValue(ValUn.Value() * Currency(dias));
    VTotal.SetValue(VSubTotal.Value());
}

} // namespace DtoInternacao
