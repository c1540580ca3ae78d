// The sale object every sales screen drives: it owns the sale store with the sale record, the
// movement writer, the service-document writer and the CF-e record of one sale at a time, and
// keeps the items, the sale-level discount and surcharge, the sales plan, the payment lines,
// the receivables and the commissions of that sale consistent. Arguments and states it refuses
// are raised (EParamError, EPropertyError) before anything changes; nothing here commits.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"
#include "core/uDtoFormaPgto.h"
#include "core/uReturnCustom.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoPlanoVendas.h"
#include "fiscal/uDtoVenda.h"

#include <QtGlobal>
#include <memory>

class TConexao;
class TLancamento;
class TListaComissaoDto;
class TSATDto;
class TServicoBlo;
class TVendaBlo;
namespace uBloMovimentacao {
class TMovimentacaoBlo;
}

// A counter sale, or a sale order (whose plan figures follow every change).
enum class TModoVenda : quint8 { VendaBalcao, Pedidos };
// The document a finalisation emits.
enum class TTipoEmissaoDocumento : quint8 { dNaoFiscal, NFe, NFCe, CFe, CF };
// How the sale's commission is computed and posted.
enum class TTipoComissao : quint8 { Normal, Mesa, Item, Compartilhada, ParcelaUnica };
// A discount on the whole sale or on one item (for the screens).
enum class TTipoDesconto : quint8 { VendaGeral, ItemVenda };

class TVenda
{
public:
    // Creates the sale store, the CF-e record, the movement writer and the service-document
    // writer on `conector` (not owned), then Clear. No payment list exists yet. The accounts of
    // LancarContasVenda and the payables are written through the data module's datasets, so
    // `conector` is the data module's connection wherever those are used.
    TVenda(TConexao *conector, TModoVenda pTipoVenda);
    virtual ~TVenda();
    TVenda(const TVenda &) = delete;
    TVenda &operator=(const TVenda &) = delete;

    // The sale store, the CF-e record and both writers cleared; change, ids and courier 0,
    // service-fee mode off, commission mode Normal, every flag false; the payment list (when
    // there is one) emptied, the same list object staying.
    virtual void Clear();
    // Clear, then a new payment list of the sale's own; true.
    bool NewVenda();

    TVendaDto *GetDados() const;
    TVendaBlo *GetVendaBlo() const { return fVendaBlo.get(); }
    uBloMovimentacao::TMovimentacaoBlo *GetMovimentancaoBlo() const { return fMovimentacaoBlo.get(); }
    TServicoBlo *GetServicoBlo() const { return fServicoBlo.get(); }
    TSATDto *GetSAT() const { return fSatDto.get(); }
    // Shared: a list handed in by SetPagamento stays alive for its caller and for the sale.
    const std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> &GetListaFormaPgto() const { return fLstFormaPgto; }
    qint64 GetIdMovimentacao() const { return fIdMov; }
    int GetIdServico() const { return fIdServ; }
    Currency GetTroco() const { return fVTroco; }
    // Whether a payment line of a value other than 0 carries the card-payment validator's id.
    bool GetVFPe() const;

    // The customer's or seller's snapshot loaded for `id` (0: none); a negative id is refused.
    void SetCliente(int id);
    void SetVendedor(int id);
    void SetTaxaServico(bool TaxaServico) { bTaxaServico = TaxaServico; }
    bool TaxaServico() const { return bTaxaServico; }
    // Only in service-fee mode: the sale's commission, and the courier who earns it.
    void SetComissaoTaxa(Currency valor);
    void SetEntregador(int id);
    int GetEntregador() const { return fIdEntregador; }
    void SetTipoComissao(TTipoComissao TipoComissao) { fTipoComissao = TipoComissao; }
    TTipoComissao GetTipoComissao() const { return fTipoComissao; }

    // Items. Each operation ends, for an order, by recomputing the plan and sets RegistroAlterado.
    // The item is numbered (the highest IdItem of the list, cancelled ones included, plus 1),
    // dated today and taken over by the sale; Value is its position. On a raised error the
    // caller still owns it.
    virtual TReturnInteger AddItem(uDtoItensVenda::TItemVendaDto *item);
    // Removes (and frees) the item; its former position, -1 when it was not in the list. A
    // numbered item of a stored sale is listed in DeleteItems for the next save.
    int DeletarItem(uDtoItensVenda::TItemVendaDto *item);
    // The item of the same IdItem is replaced by `item` (taken over) at its position; the
    // list's own item handed back in after an edit in place simply stays.
    void EditarItem(uDtoItensVenda::TItemVendaDto *item);
    // The item of the same IdItem is marked cancelled ("S"); it stays in the sale.
    void CancelItem(uDtoItensVenda::TItemVendaDto *item);
    void LimparItensDeletados();
    // Whether a live item is a product (a fiscal movement is needed) or a service (a service
    // document is needed).
    bool CriarMovimentacao() const;
    bool CriarServico() const;

    // The sale-level discount and surcharge, spread over the live items in proportion to their
    // subtotals (commission-3 included): shares to 2 decimals, or to 3 with Zerar, which also
    // clears the items' own discounts and surcharges. The shares always add up to the value (or
    // to the percentage's amount); a discount replaces the surcharge shares and the other way
    // round. A value of 0 without Zerar changes nothing; a value above 0 with no live subtotal
    // to spread it over is refused.
    void SetValDesconto(Currency valor, bool Zerar);
    void SetPerDesconto(Currency valor, bool Zerar);
    void SetValAcrescimo(Currency valor, bool Zerar);
    void SetPerAcrescimo(Currency valor, bool Zerar);

    // Plans and payments.
    // Attaches the plan (shared with whoever holds it) and recomputes its figures.
    void SetPlanoVenda(std::shared_ptr<TPlanoVendasDto> plano);
    // Down payment, interest, instalment and RT value from the plan; nothing without a plan.
    void CalcularPlanoVenda(bool RecalcularEntrada);
    // The down payment, rounded to 2 decimals; a negative value is refused.
    void SetEntrada(Currency valor);
    // An order's payment lines from its plan, in a new list of the sale's own: the down payment
    // (with the freight) and the instalments. A payment type of the plan that is not registered
    // is refused before the list is replaced.
    void GerarLstFormaPgto();
    // A counter sale's payment lines (the caller's list, shared from now on) and the change.
    // The change comes off the lines paid up front: the cash down-payment lines first, then the
    // other down-payment lines, then the customer-credit lines, over several when no single one
    // covers it; never off an instalment line.
    void SetPagamento(std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> lst);

    // Receivables and commissions (steps of the finalisation).
    void CalcularComissaoVenda();
    void RatearComissaoFormasPgto();
    Currency GetValorFormasPgto() const;
    // The receivables of the payment lines; Value the id of the last account written. A line
    // the postings cannot book is refused, naming its payment type, before anything is posted.
    TReturnInt64 LancarContasVenda(TTipoOrigem origem, qint64 idOrigem);
    TReturnBoolean LancarComissaoTerceiros(TTipoOrigem origem, qint64 idOrigem);
    TReturnBoolean LancarComissaoRT(TTipoOrigem origem, qint64 idOrigem);
    TReturnBoolean LancarComissaoMesa(qint64 idConta);
    TReturnBoolean LancarComissaoItem(qint64 idConta);
    TReturnBoolean LancarComissaoCompartilhada(qint64 idConta);

    // Storing, finalising and cancelling. Nothing here commits: the caller commits when the
    // result is a success and rolls back otherwise. The sale object rolls the connection back
    // itself only when the movement or the service document cannot be built from the sale and
    // when the CF-e data cannot be built (EParamError); other exceptions pass through.
    //
    // The sale with its current items; the store's error unchanged.
    TReturnBoolean Gravar();
    // The caller's one call to finish a sale: payment figures, status, commission, the sale
    // stored, then Finalizar. A CF-e sale is stored open with its CF-e data built: the caller
    // commits, sends it to the device, fills GetSAT() with the answer (key, number, serial) and
    // calls Finalizar(CFe). With PagamentoParcial (still short of the total) only the
    // receivables of the sale are posted; a sale not stored yet is stored first, so that they
    // name it.
    TReturnBoolean PreFinalizar(TTipoEmissaoDocumento TipoEmissao);
    // The documents of the stored sale in their fixed order: the movement, the service
    // document, the receivables, the commission-3 and RT payables, the commission rows and the
    // loyalty credit; stops at the first failure. Finalised again through the same object, the
    // accounts of its earlier movement and service document are cancelled first (not for CF-e).
    TReturnBoolean Finalizar(TTipoEmissaoDocumento TipoEmissao);
    // Clear, then the stored sale; false when there is none (the store told the operator).
    bool SelectVenda(qint64 id, bool Arredondar);
    // The stored sale cancelled with the movement and service document of this object's last
    // finalisation and their accounts; then Clear. Raises (the caller rolls back everything)
    // when a settled account cannot be reversed. `devolverNumero` false keeps the movement's note
    // number spent (the note left the shop).
    void CancelarVenda(bool devolverNumero = true);
    // The keys a finalisation hands the sale and its documents, and whether the sale is still to
    // be inserted. Taken before a finalisation and put back after its rollback, so that the next
    // attempt stores the sale as new again and never names a key that no row holds any more
    // (nor one that another workstation's sale may hold).
    struct TChavesGravacao
    {
        qint64 IdVenda = 0;
        bool NovaVenda = true;
        qint64 IdMovimentacao = 0;
        int IdServico = 0;
    };
    TChavesGravacao ChavesGravacao() const;
    void RestaurarChaves(const TChavesGravacao &chaves);
    // The sale's Obs: the workstation's register, the operator, the seller, and the name of a
    // customer without a registry record, on lines ended by a carriage return.
    void GerarOBS();

    // The screen sets these once the user (or a supervisor) allowed it; attaching a plan clears
    // the first three.
    bool AcrescimoMaior = false;
    bool DescontoMaior = false;
    bool EntradaMenor = false;
    bool PagamentoParcial = false;
    // The sale changed since it was last stored.
    bool RegistroAlterado() const { return fRegistroAlterado; }

    const TModoVenda TipoVenda;

protected:
    // Spreads the interest over the live items' VJuros (shares to 2 decimals).
    void RatearJuros(Currency valor);

private:
    enum class TCampoRateio : quint8 { Desconto, Acrescimo };
    // The sale record; EPropertyError "Selecione uma venda." without one.
    TVendaDto &dados() const;
    void ratear(Currency valor, bool Zerar, TCampoRateio campo, bool percentual);
    // After a change of the order's items, discount or surcharge.
    void alterado();
    // What the posting of one payment line needs checked before anything is written.
    QString checarFormaPgto(const uDtoFormaPgto::TFormaPgtoDto &f) const;
    void prepararCartao(TLancamento &l, const uDtoFormaPgto::TFormaPgtoDto &f) const;
    TReturnBoolean gravarComissoes(const TListaComissaoDto &lista);

    TConexao *fConector;
    std::unique_ptr<TVendaBlo> fVendaBlo;
    // While PreFinalizar finalises a sale whose row it has just inserted (a new key, in the
    // same transaction): no earlier movement can name it.
    bool fVendaInseridaAgora = false;
    std::unique_ptr<uBloMovimentacao::TMovimentacaoBlo> fMovimentacaoBlo;
    std::unique_ptr<TServicoBlo> fServicoBlo;
    qint64 fIdMov = 0;
    int fIdServ = 0;
    std::unique_ptr<TSATDto> fSatDto;
    std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> fLstFormaPgto;
    Currency fVTroco;
    bool bTaxaServico = false;
    TTipoComissao fTipoComissao = TTipoComissao::Normal;
    int fIdEntregador = 0;
    bool fRegistroAlterado = false;
};
