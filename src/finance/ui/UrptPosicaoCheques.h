// The position of the cheques ("Relatório de Posição dos Cheques"): the filtered cheques as
// blocks grouped by the account's kind ("CRÉDITO" or "DÉBITO", a cheque without account under
// the latter), each group closed by its counts and values by state.
#pragma once

#include "finance/ui/UrptCheques.h"

class TrptPosicaoCheques : public TrptFiltroCheques
{
    Q_OBJECT
public:
    explicit TrptPosicaoCheques(QWidget *parent = nullptr);

protected:
    void Filtrar() override;
};
