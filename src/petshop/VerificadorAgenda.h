// The one check of a professional's time on the service schedule, used by the booking dialog and
// by the service ticket's item: every appointment takes one half-hour slot from its time, so two
// of one professional collide when their times are less than 30 minutes apart. Appointments of
// cancelled items or sales free their slot; a booking without sale item counts for the
// professional its booking lines name. Inside a saving unit the professional is locked first, so
// that two workstations booking the same slot at once are served one after the other.
#pragma once

#include "core/uBLO.h"
#include "core/uReturnCustom.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class TAgendaServDto;

namespace VerificadorAgenda {

// The time an appointment takes: one slot of the schedule.
inline constexpr int DuracaoSegundos = 1800;

struct TConflito
{
    qint32 IdAgenda = 0;
    qint64 IdVendaItem = 0; // 0 for a booking without sale item
    QDateTime DataHora;
    QString Servico;
    QString Profissional;
    QString Pet;
    QString Cliente;
};

// Locks the professional's row (pessoas, SELECT ... FOR UPDATE) until the transaction ends: the
// lock every booking of that professional takes before it looks at the schedule. Raises
// Exception on a database error.
void TravarProfissional(TConector &aConector, qint32 aIdFuncionario);

// The appointments of professional aIdFuncionario whose slot overlaps the one starting at
// aMomento (seconds count, milliseconds do not), by time; leaving out those of cancelled items
// or sales, the rows of sale item aIgnorarItem and the appointment aIgnorarAgenda (an item or a
// booking saved again does not collide with itself). Raises Exception on a database error.
QList<TConflito> Conflitos(TConector &aConector, const QDateTime &aMomento, qint32 aIdFuncionario,
                           qint64 aIgnorarItem = 0, qint32 aIgnorarAgenda = 0);

// "agendamento [12] de 06/03/2024 08:00 (BANHO, REX)": the appointment for a message.
QString Descrever(const TConflito &aConflito);

// Books aAgenda, a booking without sale item with its fields set, for its professional
// (IdVendedor), inside the caller's unit of work: locks the professional, then, unless
// aAssimMesmo, looks for collisions; with one or more nothing is written, they are left in
// aConflitos and the result's Value is false (no error). Otherwise the booking is posted and the
// result is the post's (Value true when written).
TReturnBoolean Agendar(TConector &aConector, TAgendaServDto &aAgenda, bool aAssimMesmo,
                       QList<TConflito> *aConflitos = nullptr);

} // namespace VerificadorAgenda
