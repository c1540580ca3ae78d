// The payment lines of a sale: which payment type pays how much, as down payment, customer
// credit or instalments, when it falls due, and what the card network answered; and the owning
// list of the lines of one sale. The card-payment validator has classes of the same short names:
// these live in namespace uDtoFormaPgto.
#pragma once

#include "core/Currency.h"
#include "core/uDtoTipoPg.h"
#include "core/uObjList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace uDtoFormaPgto {

enum TTipoFormaPgto : quint8 {
    tfpSem = 0,     // no kind (the cleared state)
    tfpEntrada = 1, // down payment, or the amount paid at the sale
    tfpCredito = 2, // customer credit
    tfpParcela = 3  // instalments
};

class TFormaPgtoDto : public TTipoPg
{
public:
    TFormaPgtoDto();

    // The payment type's fields cleared, the line's amounts 0, its dates the zero date (written
    // without the setters' check), Tipo tfpSem, the flags false, the card texts empty and
    // RatearComissao true. The clock stays.
    void Clear() override;
    // A new line with every field of this one (old dates included) and the same clock; the copy
    // checks its dates like any line afterwards.
    std::unique_ptr<TFormaPgtoDto> Clone() const;

    // The payment kind of the consumer invoice (the layout's tPag number).
    quint8 TipoNFCe() const { return fTipoNFCe; }
    void SetTipoNFCe(quint8 aValue) { fTipoNFCe = aValue; }

    // The three dates refuse a date earlier than today moved back 120 calendar months with
    // EParamError, keeping the old value ("A data de lançamento é muito antiga.", "A data de
    // pagamento é muito antiga.", "A data de vencimento é muito antiga."); a date exactly 120
    // months back is stored. The due date is checked only on an instalment line (tfpParcela).
    const QDateTime &Lancamento() const { return fLancamento; }
    void SetLancamento(const QDateTime &aValue);
    const QDate &Pagamento() const { return fPagamento; }
    void SetPagamento(const QDate &aValue);
    // For instalments, the first due date.
    const QDate &Vencimento() const { return fVencimento; }
    void SetVencimento(const QDate &aValue);

    // Today's date for the checks; the machine's date while empty.
    std::function<QDate()> Hoje;

    Currency Comissao;
    TTipoFormaPgto Tipo = tfpSem;
    Currency Valor;
    bool TEF = false; // paid by card through the card-payment client
    int QtdeParcelas = 0;
    bool TrasacaoEfetuada = false; // the card transaction was carried out (the published spelling)
    QString NumeroAutorizacaoRede;
    QString CNPJRedeAdquirente;
    QString NumeroControle;
    int TipoIntegracao = 0;
    int CodigoBandeira = 0;
    QString BinCartao;
    QString IdPagamento; // given by the card-payment validator
    QString InstituicaoFinanceira;
    QString DonoCartao;
    QString DataExpiracao;
    QString UltimosQuatroDigitos;
    bool RatearComissao = true; // the line takes part in the apportioning of commissions
    bool PosIntegrado = false;  // charged on a stand-alone POS terminal

private:
    void checarData(const QDate &aData, const char *aMensagem) const;

    // While set, the date setters store without checking (Clone's copying).
    bool fModoClone = false;
    QDateTime fLancamento;
    QDate fPagamento;
    QDate fVencimento;
};

// The lines of one sale, owned by the list.
class TListaFormaPgto : public TObjLst<TFormaPgtoDto>
{
public:
    TListaFormaPgto() : TObjLst<TFormaPgtoDto>(true) {}

    // The first line whose CodTipoPg equals the code exactly (letter case counts); null when none.
    TFormaPgtoDto *Find(const QString &CodTipoPg) const;
    // Whether a line stands at Index: false for a negative index and from Count() on.
    bool FindIndex(qsizetype Index) const { return Index >= 0 && Index < Count(); }
};

} // namespace uDtoFormaPgto
