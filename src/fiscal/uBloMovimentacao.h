// The movement writer: holds one fiscal movement header over the shared connection, builds it
// from a sale or lets a screen fill it, adds items with their taxes worked out from the
// product's tax columns, and keeps the header totals. Building writes nothing to the database
// and nothing here commits. Another table access of the same class name lives in unit
// Blo.Movimentacao: each sits in the namespace of its unit.
#pragma once

#include "core/UConstantes.h"
#include "core/uReturnCustom.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoVenda.h"

#include <memory>
#include <optional>

class TConexao;

namespace uBloMovimentacao {

class TMovimentacaoBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TMovimentacaoBlo(TConexao *conector);
    // As above, then SetVenda; a failure is raised as Exception with its message.
    TMovimentacaoBlo(TConexao *conector, TTipoNota tipo, const TVendaDto *venda);
    TMovimentacaoBlo(const TMovimentacaoBlo &) = delete;
    TMovimentacaoBlo &operator=(const TMovimentacaoBlo &) = delete;

    TMovimentacao *Registro() const { return fRegistro; }
    // Clears the current header, then writes `registro` (which stays its caller's) from now on.
    void SetRegistro(TMovimentacao *registro);
    // The header, its items and referenced documents cleared.
    void Clear();

    // The member whose code is TpNota; none for a code outside the table.
    std::optional<TTipoNota> Tipo() const;
    void SetTipo(TTipoNota tipo);
    std::optional<TModoMov> Modo() const;
    void SetModo(TModoMov modo);
    void SetFinalidade(TFinNFe finalidade);

    // The whole header and its items from a sale: services and cancelled items skipped. On a
    // failing item the header is cleared and that item's failure returned. EParamError
    // "Informe a venda" without a sale; the calculator's EParamError passes out.
    TReturnBoolean SetVenda(const TVendaDto *venda, TTipoNota tipo);
    // Completes the item's taxes from its product (read with a bound key) and appends it (the
    // header owns it from then on); Value is its index. On a refused CST or CFOP nothing is
    // appended and the caller still owns the item.
    TReturnInteger AddItem(TItemMovimentacaoDto *item);
    // The header totals again from the items that are not cancelled.
    void CalcularTotais();

private:
    TConexao *fConector;
    std::unique_ptr<TMovimentacao> fProprio;
    TMovimentacao *fRegistro;
};

} // namespace uBloMovimentacao
