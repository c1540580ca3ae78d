// Writes one commission row of comissoes on the shared connection, every value bound; it never
// commits.
#pragma once

#include "core/uReturnCustom.h"
#include "sales/uDtoComissao.h"

class TConexao;

class TComissaoBlo
{
public:
    explicit TComissaoBlo(TConexao *conector) : fConector(conector) {}

    // The row Gravar writes (not owned); null until SetComissao.
    TComissaoDto *Registro() const { return fRegistro; }
    // Points at another row; a null row changes nothing.
    void SetComissao(TComissaoDto *comissao);
    // Clears the current row.
    void Clear();
    // Updates a row with a key, inserts one without (its key taken from getId first). A
    // database error is raised as Exception "TComissaoBlo.Gravar: Erro ao Gravar Comissão.\r"
    // + the server's message; a key this call took goes back to 0. EPropertyError without a row.
    TReturnBoolean Gravar();

private:
    TConexao *fConector;
    TComissaoDto *fRegistro = nullptr;
};
