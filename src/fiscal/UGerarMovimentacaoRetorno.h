// The return note of a remittance: a copy of the exit NF-e turned into an entry being assembled,
// with the return nature's CFOP for the same or another state and the tax codes of that CFOP's
// rule, refusing a second return of the same remittance (marked by its reference text). The
// caller stores it through the movement writer and commits.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/uDtoMovimentacao.h"

#include <QDateTime>
#include <functional>
#include <memory>

class TConexao;

class TGerarMovimentacaoRetorno
{
public:
    explicit TGerarMovimentacaoRetorno(TConexao *conector);

    // IdNaturezaOperacao -1, the remittance forgotten and the return note cleared.
    void Clear();
    // Raises EParamError "Informe uma movimentação" without a movement and "Informe uma
    // movimentação de saida" for one that is not an exit; the remittance stays its caller's.
    void SetRemessa(TMovimentacao *remessa);
    // Builds Retorno; HasError with the reason when it cannot.
    TReturnBoolean Gerar();

    TMovimentacao *Retorno() const { return fRetorno.get(); }
    int IdNaturezaOperacao = -1;
    // The clock of the return's dates and times; the system clock when empty.
    std::function<QDateTime()> Relogio;

private:
    TConexao *fConector;
    TMovimentacao *fRemessa = nullptr;
    std::unique_ptr<TMovimentacao> fRetorno;
};
