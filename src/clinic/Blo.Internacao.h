// Table access of the hospitalisations (rows of itens_vendas whose product is a daily rate): the
// select with the bed, the customer, the pet and the deposit account joined in, the filtered
// select of the hospitalisation list, and a list reader that brings every open stay's days up to
// the present moment. Other table-access units have a filter record of the same name, so this
// unit's names live in its own namespace.
#pragma once

#include "clinic/Dto.Internacao.h"
#include "core/uBLO.h"

#include <QDateTime>
#include <QStringList>
#include <QtGlobal>

namespace BloInternacao {

// Which date the period filter applies to.
enum class TTipoData : qint32 { Todos = 0, Checkin = 1, Checkout = 2 };

struct TFiltros
{
    TTipoData TipoData = TTipoData::Todos;
    // Both ends count; used only with a period.
    QDateTime DhInicio;
    QDateTime DhFim;
    DtoInternacao::TStatus Status = DtoInternacao::TStatus::Todos;
    DtoInternacao::TEstado Estado = DtoInternacao::TEstado::Todos;
    // 0 (or less) for any pet.
    qint32 IdPet = 0;

    TFiltros() { Clear(); }
    void Clear();
};

class TInternacaoBlo : public TBLO<DtoInternacao::TInternacaoDto>
{
public:
    using TBLO<DtoInternacao::TInternacaoDto>::TBLO;

    // The bed, the customer, the pet and the deposit account's columns ahead of the item's, and
    // the six joins; the inner join on products of kind 4 is what makes an item a stay. Callers
    // of SelectBy qualify the column ("itens_vendas.idVendaItem").
    QStringList GetDefaultSelect() override;
    // The rows of the statement, then the open (or status-less) stays recalculated up to now.
    TReturnObjLst<DtoInternacao::TInternacaoDto> GetList(const QStringList &SQL) override;
    // The stays that match the filters; the dates and numbers are bound values.
    TReturnObjLst<DtoInternacao::TInternacaoDto> Select(const TFiltros &aFiltros);

private:
    static void Recalcular(TReturnObjLst<DtoInternacao::TInternacaoDto> &aLista);
};

} // namespace BloInternacao
