/*
 * Holds one payment line of a sale on top of its payment type, and finds lines by type code. The
 * date setters pass through one shared age check that raises before anything is stored. Clear and
 * Clone get around that check, the first by writing the date fields directly, the second by
 * switching the copy's check off while it is filled. Both list the members by hand, so a new
 * member has to be added to each.
 */
#include "core/uDtoFormaPgto.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"

namespace uDtoFormaPgto {

// Called from a constructor, this runs the Clear of this class even while a derived object is
// being built.
TFormaPgtoDto::TFormaPgtoDto()
{
    Clear();
}

void TFormaPgtoDto::Clear()
{
    TTipoPg::Clear();
    fModoClone = false;
    Comissao = Currency();
    Valor = Currency();
    QtdeParcelas = 0;
    TipoIntegracao = 0;
    CodigoBandeira = 0;
    fLancamento = Datas::ZeroDateTime();
    fPagamento = Datas::ZeroDate();
    fVencimento = Datas::ZeroDate();
    Tipo = tfpSem;
    TEF = false;
    TrasacaoEfetuada = false;
    PosIntegrado = false;
    NumeroAutorizacaoRede.clear();
    CNPJRedeAdquirente.clear();
    NumeroControle.clear();
    BinCartao.clear();
    IdPagamento.clear();
    InstituicaoFinanceira.clear();
    DonoCartao.clear();
    DataExpiracao.clear();
    UltimosQuatroDigitos.clear();
    RatearComissao = true;
}

void TFormaPgtoDto::checarData(const QDate &aData, const char *aMensagem) const
{
    if (fModoClone) {
        return;
    }
    // With today 2024-05-31 the limit is 2014-05-31, which still passes, while 2014-05-30 raises.
    // A day the target month lacks becomes its last day: 2024-02-29 gives 2014-02-28.
    const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
    // An invalid date counts as older than any limit.
    if (!aData.isValid() || aData < hoje.addMonths(-120)) {
        throw EParamError(QString::fromUtf8(aMensagem));
    }
}

void TFormaPgtoDto::SetLancamento(const QDateTime &aValue)
{
    // Only the date part is checked; the time is stored with it.
    checarData(aValue.date(), "A data de lançamento é muito antiga.");
    fLancamento = aValue;
}

void TFormaPgtoDto::SetPagamento(const QDate &aValue)
{
    checarData(aValue, "A data de pagamento é muito antiga.");
    fPagamento = aValue;
}

void TFormaPgtoDto::SetVencimento(const QDate &aValue)
{
    // The check depends on Tipo at the moment of the call, so Tipo has to be set before the due
    // date. Changing Tipo later does not check the stored date again.
    if (Tipo == tfpParcela) {
        checarData(aValue, "A data de vencimento é muito antiga.");
    }
    fVencimento = aValue;
}

std::unique_ptr<TFormaPgtoDto> TFormaPgtoDto::Clone() const
{
    auto copia = std::make_unique<TFormaPgtoDto>();
    copia->Hoje = Hoje;
    // Must come before the dates are copied: a line may hold dates the setters would refuse, and
    // copying it must not raise.
    copia->fModoClone = true;
    copia->SetCodTipoPg(CodTipoPg());
    copia->SetDescricao(Descricao());
    copia->SetIdFinanceira(IdFinanceira());
    copia->SetParcelado(Parcelado());
    copia->SetTaxa(Taxa());
    copia->SetTipoNFCe(TipoNFCe());
    copia->Comissao = Comissao;
    copia->SetLancamento(fLancamento);
    copia->SetPagamento(fPagamento);
    copia->Tipo = Tipo;
    copia->QtdeParcelas = QtdeParcelas;
    copia->Valor = Valor;
    copia->SetVencimento(fVencimento);
    copia->TEF = TEF;
    copia->TrasacaoEfetuada = TrasacaoEfetuada;
    copia->TipoIntegracao = TipoIntegracao;
    copia->NumeroControle = NumeroControle;
    copia->CNPJRedeAdquirente = CNPJRedeAdquirente;
    copia->CodigoBandeira = CodigoBandeira;
    copia->NumeroAutorizacaoRede = NumeroAutorizacaoRede;
    copia->IdPagamento = IdPagamento;
    copia->BinCartao = BinCartao;
    copia->DonoCartao = DonoCartao;
    copia->DataExpiracao = DataExpiracao;
    copia->InstituicaoFinanceira = InstituicaoFinanceira;
    copia->UltimosQuatroDigitos = UltimosQuatroDigitos;
    copia->RatearComissao = RatearComissao;
    copia->PosIntegrado = PosIntegrado;
    // Switches the check back on, so later changes to the copy are checked.
    copia->fModoClone = false;
    return copia;
}

// Several lines may share a code; the one added earliest in list order is returned and remains
// owned by the list.
TFormaPgtoDto *TListaFormaPgto::Find(const QString &CodTipoPg) const
{
    for (TFormaPgtoDto *linha : *this) {
        if (linha->CodTipoPg() == CodTipoPg) {
            return linha;
        }
    }
    return nullptr;
}

} // namespace uDtoFormaPgto
