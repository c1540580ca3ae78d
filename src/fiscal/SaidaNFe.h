// The exit time an NF-e proposes: an hour after its moment (the time the goods take to be
// loaded and leave), but on the note's own day. A note of 23:30 leaves at 23:59:59 of that day,
// never at 00:30 of the next (a movement, a stock position and a tax file of another day), nor at
// 00:30 of the same day (before its emission).
#pragma once

#include <QDateTime>
#include <QTime>

inline QTime HoraSaidaNFe(const QDateTime &momento)
{
    const QDateTime adiante = momento.addSecs(60 * 60);
    return adiante.date() == momento.date() ? adiante.time() : QTime(23, 59, 59);
}
