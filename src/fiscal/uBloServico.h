// The service document's business object: builds the document of a sale's service items with
// their PIS, COFINS and ISS, totals it, stores it as a new document (the sale's earlier ones
// still waiting are cancelled), loads and cancels it. It never commits. A document the NFS-e
// exchange has already sent ("E") or received ("R") is never cancelled here: the municipality
// holds that invoice.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/uDtoServico.h"
#include "fiscal/uDtoVenda.h"

#include <memory>

class TConexao;

class TServicoBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TServicoBlo(TConexao *conector);
    // As above, then SetVenda; a failure is raised as Exception with its message.
    TServicoBlo(TConexao *conector, const TVendaDto *venda);
    TServicoBlo(const TServicoBlo &) = delete;
    TServicoBlo &operator=(const TServicoBlo &) = delete;

    TServico *Registro() const { return fRegistro.get(); }
    // Clears the document held and holds `registro` (owned from now on) instead.
    void SetRegistro(std::unique_ptr<TServico> registro);
    void Clear();

    // The document of the sale's service items in force; EParamError "Informe a venda" without
    // a sale; the calculator's EParamError passes out. On a failing item the document is cleared.
    TReturnBoolean SetVenda(const TVendaDto *venda);
    // The item's taxes from its product (a bound key), appended (owned from then on); Value its index.
    TReturnInteger AddItem(TServicoItemDto *item);
    void CalcularTotais();
    // Stores the document under a new key. The sale's earlier documents still waiting ("A")
    // turn "C"; when one of them was already sent or received nothing is written and the
    // result says so. Items are written with NULL numRps and numNfse while they have none.
    // Errors come back as "TServicoBlo: <message>".
    TReturnBoolean Gravar();
    // The stored document with that key (an empty one for a key nobody has); EParamError for a
    // negative key.
    TServico *Select(int id);
    // Marks the stored document "C" while it is still waiting; a document already sent or
    // received is left alone and Exception says it was emitted. Nothing for a document never
    // stored.
    void Cancelar();

private:
    TConexao *fConector;
    std::unique_ptr<TServico> fRegistro;
};
