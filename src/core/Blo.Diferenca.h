// Table access of the customers' credit ledger (table diferenca): "C" rows give credit, "D" rows
// use or refund it; the balance is their difference.
#pragma once

#include "core/Dto.Diferenca.h"
#include "core/uBLO.h"

class TDiferencaBlo : public TBLO<TDiferencaDto>
{
public:
    explicit TDiferencaBlo(TConector *aConector);

    // The sum of the person's "C" amounts minus all their other amounts; 0 without rows.
    // Raises "TDiferencaBlo.GetSaldo: \r" + the server's message when the query fails.
    Currency GetSaldo(qint32 idPessoa);
    // Deletes every row, of any person, whose history equals aValue exactly (as stored: cut to
    // the column's size). A text no row has deletes nothing and succeeds.
    TReturnBoolean DeleteByHistorico(const QString &aValue);
};
