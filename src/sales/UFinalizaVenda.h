// The close of a counter sale without its widgets: the texts of the close-sale dialog's boxes,
// the sums, change and term split worked out from them, the refill of the first cash box, the
// supervised surcharge and discount, the payment lines built from the boxes, the card operation
// of each card line (through the card dialogs the screen hands in) and the hand-over to the sale
// object. The dialog shows these texts and states; tests drive the same object without a screen.
#pragma once

#include "core/Currency.h"
#include "core/uDtoFormaPgto.h"
#include "devices/UTEF.h"
#include "sales/uVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class TConexao;

// The outcome of one card operation: the amount charged, the discount the card network granted.
struct TResultadoCartao
{
    Currency Valor;
    Currency Desconto;
    bool Ok = false;
};

// What the POS card dialog answers: the brand code and, for an MF-e sale, the typed codes.
struct TDadosPOS
{
    int Bandeira = 0;
    QString NSU;
    QString CodigoAutorizacao;
};

class TFinalizaVenda
{
public:
    static constexpr int QtdeCaixas = 10;
    static constexpr int QtdePrazos = 3;

    // The box being edited, as AtualizaTotais' sender: cash boxes 0..9, the credit box, the
    // three term value boxes.
    enum TCaixa : int {
        cxNenhuma = -1,
        cxValRec1 = 0,
        cxCredito = QtdeCaixas,
        cxPrazo1 = QtdeCaixas + 1,
    };
    enum TCampoAD { adPAcrescimo, adVAcrescimo, adPDesconto, adVDesconto };
    // Editing; retry-only after a failed card operation (only confirming or cancelling); editing
    // the rest (the lines paid by card locked).
    enum TModo { mEdicao, mSomenteRepetir, mEditarResto };
    // How a confirmation ended: handed over (OK), the dialog stays open (optionally with the
    // first cash box focused), or closed with Cancel after an error.
    enum TFimConfirmacao { fcOk, fcAberto, fcAbertoFocoValRec1, fcCancelado };

    struct TPrazo
    {
        bool Habilitado = false;
        int Tipo = -1; // entry of TiposPrazo chosen in the row's combo; -1 none
        int Qtde = 1;
        QDate Vencimento;
        QString Valor = QStringLiteral("*");
    };

    // The connection the settings, the seller and credit lookups and the password use (not owned).
    explicit TFinalizaVenda(TConexao &conector);
    ~TFinalizaVenda();
    TFinalizaVenda(const TFinalizaVenda &) = delete;
    TFinalizaVenda &operator=(const TFinalizaVenda &) = delete;

    // Set by the caller before SetVenda.
    int IdEntregador = 0;
    Currency PercentTaxa;
    Currency ValorTaxa;
    bool TaxaServico = false;
    TTipoComissao TipoComissao = TTipoComissao::Normal;
    bool MFe = false;

    // The whole preparation on the database: the default counter-sale customer when the sale
    // has none, the payment types of tipo_pg and the customer's credit balance.
    void SetVenda(TVenda &venda);
    // The preparation itself, on the given payment types (taken over) and available credit.
    void Preparar(TVenda &venda, std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> tipos, Currency creditoDisp);
    // The screen's reset: every box "*", rows disabled, the four surcharge and discount boxes "0".
    void LimpaTela();

    // The box texts the screen shows and edits ("*" a free slot).
    std::array<QString, QtdeCaixas> ValRec;
    QString ValCredito = QStringLiteral("0,00");
    std::array<TPrazo, QtdePrazos> Prazo;
    QString pAcrescimo, vAcrescimo, pDesconto, vDesconto;
    bool bValRec1Informado = false;
    bool bDeliveryVFPe = false;
    bool ImprimirPromissoria = false;

    // Results of AtualizaTotais.
    Currency Acrecimo, Desconto, avista, vCredito, aPrazo, Troco, Total, vCreditoDisp;
    // The discounts the card network granted in this close, part of Desconto.
    Currency DescontoTEF;
    TModo Modo = mEdicao;

    // The sale total with commission, interest and freight.
    Currency TotalVenda() const;
    void AtualizaTotais(int sender);
    // A cash box other than the first, or the credit box, changed: refills box 1 while it is not
    // typed, then recomputes with that box as sender.
    void AlteradaCaixa(int caixa);
    void AtualizaValRec1();
    // Key release in box 1: typed while it holds more than zero.
    void DigitadoValRec1();
    // Leaving a term value box with a value enables the next row.
    void SaiuPrazo(int n);
    // Leaving one of the four surcharge and discount boxes.
    void SairAcrescimoDesconto(TCampoAD campo, const QString &titulo);
    // Whether the lines' box `caixa` is locked because its card transaction is done.
    bool CaixaBloqueada(int caixa) const;
    // Whether the check behind Enter passes: everything paid, one cent allowed.
    bool PodeConfirmarComEnter();

    // The confirmation (Pagar, F12, Enter); messages carry `titulo`.
    TFimConfirmacao Confirmar(const QString &titulo);
    // Cancel: the question about the card operations done, and their undoing; true when the
    // dialog may close (it always may; the result says whether the operations were undone).
    bool Cancelar(const QString &titulo);
    // Undoes the card operations not confirmed; the list and its file are emptied only when the
    // client undid them, so that an approved transaction is never dropped without that.
    void CancelaTef();

    // The payment types read at preparation, in code order (pristine copies for new lines).
    const uDtoFormaPgto::TListaFormaPgto &Tipos() const { return *fTipos; }
    // The entries of the term combos: indexes into Tipos (vouchers left out).
    QList<int> TiposPrazo;
    std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> fLstFormaPgto;
    TVenda *Venda() const { return fVenda; }
    int QtdeCaixasUsadas() const;

    // The card dialogs, set by the screen: the TEF dialog answers true on OK with the discount
    // granted; the POS dialog true on OK with its data. Unset, a card operation fails.
    std::function<bool(const uDtoFormaPgto::TFormaPgtoDto &linha, TTipoTransacao tipo, int parcelas,
                       Currency &desconto)>
        DialogoTEF;
    std::function<bool(const uDtoFormaPgto::TFormaPgtoDto &linha, TTipoTransacao tipo, bool mfe, TDadosPOS &dados)>
        DialogoPOS;
    // The supervisor's release of a surcharge or discount; by default the shop's password prompt.
    std::function<bool(const QString &titulo)> LiberaOperacao;
    // The TEF client in use, when the settings file's TEF section has it on; null otherwise. By
    // default the workstation's client.
    std::function<ATEF *()> ClienteTEF;

    TResultadoCartao PagaComTEF(uDtoFormaPgto::TFormaPgtoDto &linha);
    TResultadoCartao PagaComPOS(uDtoFormaPgto::TFormaPgtoDto &linha, const QString &titulo);

    // Card kind of a payment code (tPag): 3 credit, 4 debit, 10 to 13 voucher.
    static TTipoTransacao TipoCartao(int tipoNFCe);
    // The amount of a box: 0 for "*" and for text that is no number.
    static Currency ValorCaixa(const QString &texto);
    static QString Texto2(Currency valor); // "1234,50"
    static QString Moeda(Currency valor);  // "R$ 1.234,50"

private:
    struct TEstadoVenda;
    bool liberaPadrao(const QString &titulo);
    ATEF *tef() const;
    bool cearaCurto() const;
    TFimConfirmacao confirmar(const QString &titulo);
    std::unique_ptr<uDtoFormaPgto::TFormaPgtoDto> copiaTipo(int indice) const;
    QString &caixaTexto(int caixa);

    TConexao &fConector;
    TVenda *fVenda = nullptr;
    std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> fTipos;
};
