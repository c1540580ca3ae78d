#include "petshop/CalcaoRap.h"

#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/uBLO.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <exception>

namespace CalcaoRap {

TReturnInt64 Lancar(TConexao *aConector, const DtoVendas::TVendasDto &aRap, const DtoItensVendas::TItemVendaDto &aItem,
                    TDM1 *aDM)
{
    TReturnInt64 r;
    r.Clear();
    // The check comes first, also for a deposit posted before.
    if (!TControleCaixa::GetInstance(aConector)->VerificarCaixa(IdCaixaAtual, -1, true)) {
        return r;
    }
    if (aItem.IdConta.Value() > 0) {
        r.HasError = false;
        r.Value = aItem.IdConta.Value();
        return r;
    }
    const QString codVenda = CfgCode(*aConector, Cfg::InfoGeral_codContasCaixaVenda);
    const QString codTaxa = CfgCode(*aConector, Cfg::InfoGeral_codContasCaixaTaxaCartao);
    if (codVenda.trimmed().isEmpty()) {
        r.Mensage = QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> "
                                   "Vendas >> Conta Caixa padrão.");
        return r;
    }
    if (IdCaixaAtual == 0) {
        r.Mensage =
            QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão.");
        return r;
    }
    // Again under the register's lock inside the caller's save: another workstation may be
    // closing it.
    if (const QString recusa = TControleCaixa::GetInstance(aConector)->RecusaCaixaTravado(IdCaixaAtual);
        !recusa.isEmpty()) {
        r.Mensage = recusa;
        return r;
    }
    try {
        TLancamento lanc(aDM);
        lanc.SetIdOperador(IdOperadorLogado.toInt());
        lanc.SetIdVendedor(aRap.IdVendedor.Value());
        lanc.SetIdCaixa(IdCaixaAtual);
        lanc.SetCodContasCaixa(codVenda);
        lanc.SetCodContasCaixaTaxa(codTaxa);
        lanc.SetOrigem(toVenda);
        lanc.SetTipo(tcCredito);
        lanc.SetIdOrigem(aRap.IdVenda.Value());
        lanc.SetIdPessoa(aRap.IdCliente.Value());
        lanc.SetHistorico(QStringLiteral("Calção de internação RAP ") + QString::number(aRap.IdVenda.Value()));
        lanc.SetDtLancamento(QDateTime::currentDateTime());
        lanc.SetValor(aItem.VCalcao.Value());
        lanc.SetCodTipoPg(aItem.CodTipoPg.Value());
        lanc.SetDtVencimento(QDate::currentDate());
        lanc.SetQtdeParcelas(0);
        lanc.SetParcela(0);
        lanc.Lancar(scPago, false);
        r.HasError = false;
        r.Value = lanc.IdConta();
    } catch (const std::exception &) {
        r.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return r;
}

} // namespace CalcaoRap
