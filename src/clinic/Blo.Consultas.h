// Table access of the consultations (rows of itens_vendas whose product is of the kind Consulta):
// the select with the names of the veterinarian, the customer and the pet, and the select of the
// list of consultations by period, status and pet. Other table-access units have a filter record
// of the same name, so this unit's names live in its own namespace.
#pragma once

#include "clinic/Dto.Consultas.h"
#include "core/uBLO.h"

#include <QDate>
#include <QStringList>
#include <QtGlobal>

namespace BloConsultas {

struct TFiltros
{
    QDate DtInicio;
    // The last day of the period: the whole of it counts.
    QDate DtFim;
    // Sem for any status.
    DtoConsultas::TStatus Status = DtoConsultas::TStatus::Sem;
    // 0 (or less) for any pet.
    qint32 IdPet = 0;

    TFiltros() { Clear(); }
    // Both dates to the zero date, any status, any pet.
    void Clear();
};

class TConsultasBlo : public TBLO<DtoConsultas::TConsultasDto>
{
public:
    using TBLO<DtoConsultas::TConsultasDto>::TBLO;

    // The names of the veterinarian, the customer and the pet and the customer's key ahead of the
    // item columns; the inner join on products of the kind Consulta is what makes an item a
    // consultation (the kind of the sale is not looked at). Callers of SelectBy qualify the column
    // ("itens_vendas.idPet"): the joined tables have columns of the same names.
    QStringList GetDefaultSelect() override;
    // The consultations dated from the first day's 00:00 to before the day after the last, of the
    // status and the pet asked (Sem and 0 ask for any); dates and numbers are bound values.
    TReturnObjLst<DtoConsultas::TConsultasDto> Select(const TFiltros &aFiltros);
};

} // namespace BloConsultas
