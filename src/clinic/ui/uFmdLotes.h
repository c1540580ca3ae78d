// A laboratory batch ("fmdLotes"): the sale of kind "LOT" of one customer with its samples, each
// edited in the sample window; a stored sample deleted at once, and the save of the sale, its
// samples and their exam items in one transaction, the new items numbered on from the sale's
// highest item.
//
// This screen edits a copy of the list's batch and puts it back into the list after a save. A
// batch that is no longer open ("F", "C") was charged: it opens read-only, and its samples can
// neither be deleted nor the batch saved, which would change a finished sale.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.Vendas.h"
#include "shell/ui/Base.MestreDetalhe.h"

#include <QDateTime>
#include <functional>
#include <memory>

class TButtonEditEx;
class TEditEx;
class TlstAuxiliar;

class TfmdLotes : public TbaseMestreDetalhe
{
    Q_OBJECT
public:
    using TLote = DtoVendas::TVendasDto;
    using TAmostra = DtoAmostras::TAmostrasDto;
    using TListaLotes = TObjLst<TLote>;
    using TListaAmostras = TObjLst<TAmostra>;

    explicit TfmdLotes(QWidget *parent = nullptr);
    ~TfmdLotes() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows batch aDto and loads its samples. A batch of aLista is edited on a copy; one not in it
    // (a new one) is taken over and joins aLista once saved. aLista may be absent. Raises
    // EParamError "Informe o Dto".
    void Execute(const std::shared_ptr<TListaLotes> &aLista, TLote *aDto);

    // Open for changes: status "A", or none yet (a new batch).
    static bool Aberto(const TLote &aLote);
    // Inside the caller's unit: the stored batch locked and read again. Empty when it is still
    // open and holds what aLote was read with (or aLote is new); else why it may not be
    // aAcao ("apagado", "alterado"): deleted, no longer open, or written by another workstation.
    static QString ConferirGravado(TConector *aConector, const TLote &aLote, const QString &aAcao);

    TLote *Dto() const { return fDto.get(); }
    TListaAmostras *ListaAmostras() const { return fListaAmostras.get(); }

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The clock of a new batch's date and time; the system's clock unless a test sets it.
    static inline std::function<QDateTime()> Agora;

    TReturnBoolean ValidarLote();
    TReturnBoolean SalvarLote();

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void edtVendedorPropertiesButtonClick();
    void edtClientePropertiesButtonClick();

    TEditEx *edtStatus;
    TEditEx *edtDtVenda;
    TButtonEditEx *edtVendedor;
    TButtonEditEx *edtCliente;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void AbrirAmostra(TAmostra *aAmostra);
    bool RecusarFechado();

    std::weak_ptr<TListaLotes> fLista;
    // The list's batch this screen's copy stands for; none for a new batch not yet saved.
    // The key of the stored batch the screen was opened on (0: a new one); its row in the list is
    // found again by it, never by the address of an object a reload may have freed.
    qint64 m_chaveOriginal = 0;
    std::unique_ptr<TLote> fDto;
    std::shared_ptr<TListaAmostras> fListaAmostras;
};
