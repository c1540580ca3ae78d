// Table access of the service schedule (table agenda_serv): the select that joins each
// appointment's item, sale, service, employee, customer and pet, the appointments of a span of
// days, whether an employee is free for a slot, and the writing of a booking without sale item,
// whose booking lines are rebuilt from the object's names each time it is saved.
#pragma once

#include "core/uBLO.h"
#include "petshop/Dto.AgendaServ.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

class TAgendaServBlo : public TBLO<TAgendaServDto>
{
public:
    using TBLO<TAgendaServDto>::TBLO;

    // The joined values after SELECT, the four columns, and the six left joins.
    QStringList GetDefaultSelect() override;
    // The appointments from 00:00:00 of aDtInicio through 23:59:59 of aDtFim, by time, but those
    // of cancelled sales; bookings without sale item are kept. The bounds are bound values.
    TReturnObjLst<TAgendaServDto> SelectByData(const QDate &aDtInicio, const QDate &aDtFim);
    // Value true when employee aIdFuncionario is free for the half-hour slot starting at aData
    // aHora (VerificadorAgenda: appointments less than 30 minutes apart collide, bookings without
    // sale item count for the employee their lines name, cancelled items and sales free their
    // slot, the rows of item aIdVendaItem do not count). When busy, Mensage names the first
    // appointment in the way. Inside an open unit of work the employee is locked first, until the
    // unit's transaction ends. A database error raises.
    TReturnBoolean ChecaDisponibilidade(const QDate &aData, const QTime &aHora, qint32 aIdFuncionario,
                                        qint64 aIdVendaItem = 0);
    // Without sale item: Obs becomes the booking lines (and a key of 0 is written as NULL), then
    // the generic write. With one, Obs is left as it is.
    TReturnBoolean Insert() override;
    TReturnBoolean Update() override;

private:
    void PrepararAgendamento();
};
