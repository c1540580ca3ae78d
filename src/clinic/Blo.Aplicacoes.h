// Table access of the dose applications: the select with the responsible, the customer, the pet
// and the route of the linked prescription, the applications of one sale, and every dose due.
#pragma once

#include "clinic/Dto.Aplicacoes.h"
#include "core/uBLO.h"

#include <QStringList>
#include <QtGlobal>

namespace BloAplicacoes {

class TAplicacoesBlo : public TBLO<DtoAplicacoes::TAplicacoesDto>
{
public:
    using TBLO<DtoAplicacoes::TAplicacoesDto>::TBLO;

    // Left joins of the responsible, the sale, its customer, the pet and the prescription; the
    // inner join on products of the kind Aplicação is what makes every select of this class
    // return applications only (the kind of the sale is not looked at).
    QStringList GetDefaultSelect() override;
    // The applications of the sale, in the server's order. A key of 0 or less runs nothing: an
    // empty list and no error.
    TReturnObjLst<DtoAplicacoes::TAplicacoesDto> SelectIdVenda(qint64 aIdVenda);
    // Every due application of the database (Pendente, item not cancelled), earliest first,
    // whatever its sale's own status.
    TReturnObjLst<DtoAplicacoes::TAplicacoesDto> SelectPendentes();
};

} // namespace BloAplicacoes
