#include "petshop/Dto.ItensVendas.h"

#include "core/DateHelpers.h"

#include <QtGlobal>

namespace DtoItensVendas {

const QStringList &TStatusNomes()
{
    static const QStringList nomes{QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                                   QStringLiteral("Cancelada")};
    return nomes;
}

QString TItemVendaDto::GetTableName() const
{
    return QStringLiteral("itens_vendas");
}

std::unique_ptr<TDto> TItemVendaDto::Create() const
{
    return std::make_unique<TItemVendaDto>();
}

void TItemVendaDto::Calcular()
{
    // A stay still open, or closed without a check-out time, runs up to now: counting up to the
    // zero date would charge tens of thousands of days.
    const bool semFim = DhFim.IsNull() || Datas::IsZeroDateTime(DhFim.Value());
    const QDateTime fim =
        (Status.Value() == TStatus::Pendente || semFim) ? QDateTime::currentDateTime() : DhFim.Value();
    constexpr qint64 msPorDia = 86400000;
    const qint64 dias = qAbs(DataHora.Value().msecsTo(fim)) / msPorDia;
    Qtde.SetValue(Currency(qMax<qint64>(dias, 1)));
    VSubTotal.SetValue((ValUn.Value() * Qtde.Value()).rounded(4));
    VTotal.SetValue(VSubTotal.Value());
}

} // namespace DtoItensVendas
