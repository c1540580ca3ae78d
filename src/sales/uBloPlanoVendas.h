// The sales-plan store: reads one plan of plano_vendas into a record and inserts a new plan.
// It works on the shared connection and never commits.
#pragma once

#include "fiscal/uDtoPlanoVendas.h"

#include <memory>

class TConexao;

class TplanoVendasBlo
{
public:
    explicit TplanoVendasBlo(TConexao *conector);
    TplanoVendasBlo(const TplanoVendasBlo &) = delete;
    TplanoVendasBlo &operator=(const TplanoVendasBlo &) = delete;

    // Shared: a sale that takes the plan keeps it alive.
    const std::shared_ptr<TPlanoVendasDto> &Registro() const { return fRegistro; }

    void Clear();
    // Plan `id` into a new record when Novo is true (the caller's), otherwise into the store's
    // own record, cleared first. A key no plan has gives a record with every field empty or 0.
    // A database error reaches the caller.
    std::shared_ptr<TPlanoVendasDto> SelectPlanoVenda(int id, bool Novo);
    // Inserts the record as a new plan under a key from getId. On failure the record's key goes
    // back to 0 and Exception "TplanoVendasBlo.Gravar: Erro ao Gravar plano de venda.\r" + the
    // cause is raised.
    void Gravar();
    // The current record is cleared, then the given plan (or a new empty one) becomes the
    // store's record. The given plan itself is never cleared, even when it is the current one.
    void NewPlanoVenda(std::shared_ptr<TPlanoVendasDto> planoVenda);

private:
    TConexao *fConector;
    std::shared_ptr<TPlanoVendasDto> fRegistro;
};
