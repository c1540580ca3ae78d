#include "core/URelogio.h"

#include <QTime>
#include <utility>

namespace {

Relogio::TRelogio &URelogio_Atual()
{
    static Relogio::TRelogio relogio;
    return relogio;
}

} // namespace

namespace Relogio {

QDateTime Agora()
{
    const QDateTime agora = URelogio_Atual() ? URelogio_Atual()() : QDateTime::currentDateTime();
    // One reading for the date and the time: no date of one day with a time of the next.
    const QTime t = agora.time();
    return QDateTime(agora.date(), QTime(t.hour(), t.minute(), t.second()));
}

TRelogio Trocar(TRelogio relogio)
{
    return std::exchange(URelogio_Atual(), std::move(relogio));
}

} // namespace Relogio
