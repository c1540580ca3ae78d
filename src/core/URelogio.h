// The moment the program takes for "now" where the moment decides where a document falls (the
// day and time of a sale, of its fiscal movement): the system clock, or the one a test sets, so
// that a sale at 23:30 of 31 December can be run on any day.
#pragma once

#include <QDateTime>
#include <functional>

namespace Relogio {

using TRelogio = std::function<QDateTime()>;

// The clock's reading, to the second (what the date and time columns keep).
QDateTime Agora();
// Sets the clock (empty: the system's) and returns the one it replaces.
TRelogio Trocar(TRelogio relogio);

} // namespace Relogio
