// The service ticket screen ("Ficha do RAP"): one pet-shop work order of a customer, a sale of
// kind "PET" whose items are the services on the customer's pets. It stores the ticket, its items,
// their schedule rows and the deposits (committing after each service item), reverses a deposit
// when its item goes, prints the ticket and hands it to the counter-sale window for payment.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"
#include "shell/ui/Base.MestreDetalhe.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class TButtonEditEx;
class TEditEx;
class TlstAuxiliar;
class TUnidadeTrabalho;

class TfmdRap : public TbaseMestreDetalhe
{
    Q_OBJECT
public:
    using TItem = DtoItensVendas::TItemVendaDto;
    using TRap = DtoVendas::TVendasDto;
    using TListaRap = TObjLst<TRap>;

    explicit TfmdRap(QWidget *parent = nullptr);
    ~TfmdRap() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows a copy of ticket aDto (a new, empty object for a new ticket), which the screen owns and
    // edits (aDto stays the caller's and may be freed at once), and loads its items. After a save
    // that committed anything RapGravado tells the ticket's key, so that a list reads its rows
    // again. Raises EParamError "Informe o Dto".
    void Execute(const TRap *aDto);
    // Whether something was typed or changed on the ticket or its items since it was shown or
    // last saved.
    bool Alterada() const { return m_alterada; }
    // Before the screen is put on another ticket: true when nothing typed would be lost, or the
    // operator, with the screen brought to the front, agrees to drop it.
    bool PodeDescartar(const QString &aTitulo);
    // The touch-layout hook; nothing to do here.
    void ConfigForTouch() {}

    TRap *Dto() const { return fDto; }
    TObjLst<TItem> *ListaItens() const { return fListaItens.get(); }
    bool VendaAberta() const;

    // The hand-over of a stored ticket (or any stored sale) to the counter-sale window for
    // payment: refused with a message while that window holds a sale it started; otherwise the
    // window loads the sale (AbrirVenda), takes the ticket's fields (no service fee, commission
    // by item, no sale list, cancel or item cancel, closes itself when paid), and once the sale is
    // finished the ticket objects of the open ticket screens show "F". Any petshop screen may call it.
    static TReturnBoolean PagarNoCaixa(qint64 aIdVenda);
    // Marks every open ticket object of sale aIdVenda (this screen's and the ticket list's) "F".
    static void MarcarFinalizado(qint64 aIdVenda);

    // The table of screens sets these: the counter-sale window's side of the hand-over (with the
    // function the window calls when the sale is finished), and the sale printout (false) or the
    // delivery receipt (true) of a stored sale with the heading "Descrição dos Serviços".
    static inline std::function<TReturnBoolean(qint64 aIdVenda, std::function<void()> aFinalizada)> AbrirNoCaixa;
    static inline std::function<void(QWidget *aDono, qint64 aIdVenda, bool aComprovante)> ImprimirVenda;

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The steps of the save and of the removal; each result starts as a failure.
    TReturnBoolean ValidarRap();
    TReturnBoolean SalvarRap();
    TReturnBoolean SalvarVenda();
    TReturnBoolean SalvarItens();
    TReturnInt64 LancarCalcao(TItem &aItem);
    TReturnBoolean SalvarAgendaItem(TItem &aItem);
    TReturnBoolean EstornarItem(TItem &aItem);
    TReturnBoolean FinalizarVenda();
    void AtualizarTotal();

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void BtnPrintClick();
    void btnComprovanteEntregaClick();
    void edtVendedorPropertiesButtonClick();
    void edtClientePropertiesButtonClick();

    TEditEx *edtStatus;
    TEditEx *edtDtVenda;
    TButtonEditEx *edtVendedor;
    TButtonEditEx *edtCliente;
    TEditEx *edtTotal;
    QPushButton *btnComprovanteEntrega;

signals:
    // A save committed the ticket (or part of it) under this key.
    void RapGravado(qint64 aIdVenda);

protected:
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormActivate() override;

private:
    void AbrirItem(TItem *aItem);
    void FecharItem();
    void Imprimir(bool aComprovante);
    // After a commit: what is stored now is what a failed save goes back to, and a new ticket
    // joins the list it was opened from.
    void Confirmado(qsizetype aItensConfirmados);
    void Desfazer();
    void Refrescar();

    // The ticket shown: this screen's own copy.
    TRap *fDto = nullptr;
    std::unique_ptr<TRap> m_proprio;
    // Whether the save in progress committed anything, and whether anything is unsaved.
    bool m_confirmou = false;
    bool m_alterada = false;
    bool m_carregando = false;
    std::unique_ptr<TObjLst<TItem>> fListaItens;
    // The objects as they were at the last commit, for the undo of a failed save.
    std::unique_ptr<TDto> m_salvoRap;
    // The save's unit of work in progress: each service item's commit ends one and opens the next.
    std::unique_ptr<TUnidadeTrabalho> m_unidade;
    std::vector<std::pair<TItem *, std::unique_ptr<TDto>>> m_salvoItens;
};
