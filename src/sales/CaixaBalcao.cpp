/*
 * Decides what the counter's cash dialogs may do and carries out their OK. ConfirmarSuprimento and
 * ConfirmarDespesa run inside CaixaBalcao_Guardado, which opens a unit of work: the checks stop at
 * the first refusal, then the posting goes to an installed function or to TControleCaixa, and only
 * a successful posting reaches Confirmar. Other ways out leave the unit unconfirmed, and the
 * answer tells the dialog whether to close and what to focus. The installed postings are one set
 * for the whole process.
 */
#include "sales/CaixaBalcao.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "devices/UControleCaixa.h"

#include <exception>
#include <utility>

namespace {

CaixaBalcao::TLancamentosCaixa &CaixaBalcao_Lancamentos()
{
    static CaixaBalcao::TLancamentosCaixa l;
    return l;
}

// The key of a coded item; a coded entry without a key or with the key 0 is not chosen.
QString CaixaBalcao_Codigo(const QString &item)
{
    // Only the exact text 0 is dropped; a key that reads 00 here stays and counts as chosen.
    const QString c = BracketCode(item).trimmed();
    return c == QLatin1String("0") ? QString() : c;
}

QString CaixaBalcao_Texto(const QString &item)
{
    return BracketTextPart(item, 0);
}

QString CaixaBalcao_Mensagem(const std::exception &e)
{
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

// Runs an OK in a unit of its own: a failure goes back (the unit's destructor undoes only what
// the OK wrote) and is raised with the dialogs' prefix.
template <class F> CaixaBalcao::TRespostaCaixa CaixaBalcao_Guardado(TConexao &conexao, F &&trabalho)
{
    // The unit lives inside the try block, so its destructor has already run when the handler
    // builds the message. An exception not derived from std::exception passes through without the
    // prefix.
    try {
        TUnidadeTrabalho unidade(conexao);
        return trabalho(unidade);
    } catch (const std::exception &e) {
        const QString msg = CaixaBalcao_Mensagem(e);
        throw Exception(QStringLiteral("TfrmSangria.BtnOkClick\r") + msg);
    }
}

} // namespace

namespace CaixaBalcao {

TVisibilidadeADM VisibilidadeADM(bool controleDoCaixa, bool nfce, bool sat)
{
    TVisibilidadeADM v;
    v.Reimprimir = nfce || sat;
    v.Caixa = controleDoCaixa;
    // With nfce alone the button shows and offers just the reprint; with all three arguments false
    // it is hidden.
    v.Botao = controleDoCaixa || v.Reimprimir;
    return v;
}

QString RecusaFechamento(TControleCaixa &controle, int caixa)
{
    if (!controle.VerificarCaixa(caixa, -1, false)) {
        return QStringLiteral("O Caixa já está fechado.");
    }
    // This register is known to be open here, so a count of 1 means it is the last. With two open,
    // this one may close although sales are open, and GetVendaEmAberto is not even asked.
    if (controle.GetQtdeCaixaAberto(-1) == 1 && controle.GetVendaEmAberto()) {
        return QStringLiteral("O Caixa não pode ser fechado porque ainda há vendas em aberto.");
    }
    return QString();
}

// Returns the set that was active, so the caller can put it back with a second call; a default
// TLancamentosCaixa leads both postings to TControleCaixa again.
TLancamentosCaixa SetLancamentosCaixa(TLancamentosCaixa lancamentos)
{
    return std::exchange(CaixaBalcao_Lancamentos(), std::move(lancamentos));
}

TRespostaCaixa ConfirmarSuprimento(TConexao &conexao, const TPedidoSuprimento &pedido, const QString &caption)
{
    return CaixaBalcao_Guardado(conexao, [&](TUnidadeTrabalho &unidade) {
        TRespostaCaixa r;
        // Returns r with Fechar still false, so the dialog stays open for a correction.
        const auto recusa = [&](const QString &texto, TFocoCaixa foco, int flags = MsgFlags::Error) {
            ShowMessageBox(texto, caption, flags);
            r.Foco = foco;
            return r;
        };
        const Currency valor = TextToCurrency(pedido.Valor);
        // The three settings are checked before the operator's input, since nothing typed in the
        // dialog can make up for them.
        const int origem = CfgInt(conexao, Cfg::InfoGeral_idCaixaSuprimentoSangria);
        if (origem == 0) {
            return recusa(QStringLiteral("Selecione o Caixa de Origem."), TFocoCaixa::Nenhum);
        }
        if (CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSangria).isEmpty()) {
            return recusa(QStringLiteral("Selecione o Cod. de Conta do Caixa para Sangria."), TFocoCaixa::Nenhum);
        }
        if (CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSuprimento).isEmpty()) {
            return recusa(QStringLiteral("Selecione o Cod. de Conta do Caixa para Suprimento."), TFocoCaixa::Nenhum);
        }
        if (valor <= Currency()) {
            return recusa(QStringLiteral("O valor suprimento deve ser maior que zero."), TFocoCaixa::Valor);
        }
        const QString forma = CaixaBalcao_Codigo(pedido.Item);
        if (forma.isEmpty()) {
            return recusa(QStringLiteral("Selecione uma forma do suprimento"), TFocoCaixa::Forma);
        }
        // The money moves from origem to pedido.Caixa, so with register 5 on both sides it would
        // be a transfer to itself.
        if (origem == pedido.Caixa) {
            return recusa(QStringLiteral("O caixa para suprimento/sangria NÃO pode ser iqual ao caixa padrão."),
                          TFocoCaixa::Nenhum, MsgFlags::Warning);
        }
        const TLancamentosCaixa &l = CaixaBalcao_Lancamentos();
        const QString descricao = CaixaBalcao_Texto(pedido.Item);
        const bool lancado =
            l.Suprimento ? l.Suprimento(forma, valor, origem, pedido.Caixa, pedido.Operador, pedido.Login, descricao)
                         : TControleCaixa::GetInstance(&conexao)->LancaSuprimentoSangria(
                               TSuprimentoSangria::ssSuprimento, forma, valor, origem, pedido.Caixa, pedido.Operador,
                               pedido.Login, descricao);
        // From here the dialog closes in both outcomes; Lancado alone tells whether the money was
        // posted.
        r.Fechar = true;
        if (!lancado) {
            // Nothing of a refused posting waits on the shared connection.
            unidade.Desfazer();
            return r;
        }
        // Written before Confirmar so that the remembered amount and the posting are committed
        // together or not at all.
        SetCfgDecimal(conexao, Cfg::InfoGeral_valorCaixaSuprimento, valor);
        unidade.Confirmar();
        r.Lancado = true;
        return r;
    });
}

TRespostaCaixa ConfirmarDespesa(TConexao &conexao, const TPedidoDespesa &pedido, const QString &caption,
                                Currency &limite)
{
    return CaixaBalcao_Guardado(conexao, [&](TUnidadeTrabalho &unidade) {
        TRespostaCaixa r;
        const auto recusa = [&](const QString &texto, TFocoCaixa foco) {
            ShowMessageBox(texto, caption, MsgFlags::Error);
            r.Foco = foco;
            return r;
        };
        const QString forma = CaixaBalcao_Codigo(pedido.Item);
        // A first reading without the lock, so that the caller has a limit to show even when a
        // check below refuses. It runs before forma is checked and may get an empty one.
        limite = TControleCaixa::GetInstance(&conexao)->LimiteSangriaDespesa(forma, pedido.Caixa);
        const Currency valor = TextToCurrency(pedido.Valor);
        const QString conta = CaixaBalcao_Codigo(pedido.Conta);
        if (conta.isEmpty()) {
            return recusa(QStringLiteral("Selecione o Cod. de Conta do Caixa para Sangria."), TFocoCaixa::Nenhum);
        }
        if (forma.isEmpty()) {
            return recusa(QStringLiteral("Selecione uma forma da despesa"), TFocoCaixa::Forma);
        }
        if (pedido.Descricao.trimmed().isEmpty()) {
            return recusa(QStringLiteral("Informe a descrição da despesa."), TFocoCaixa::Descricao);
        }
        if (valor <= Currency()) {
            return recusa(QStringLiteral("O valor da depesa deve ser maior que zero."), TFocoCaixa::Valor);
        }
        // The register's money is read again with its row locked, inside this unit: an entry of
        // another workstation into the register waits for it, so the limit checked is the one
        // the expense is written against.
        TControleCaixa *controle = TControleCaixa::GetInstance(&conexao);
        if (const QString fechado = controle->RecusaCaixaTravado(pedido.Caixa); !fechado.isEmpty()) {
            unidade.Desfazer();
            TControleCaixa::MostrarRecusaCaixa(fechado);
            r.Fechar = true;
            return r;
        }
        limite = controle->LimiteSangriaDespesa(forma, pedido.Caixa);
        // The locked reading decides. If the first gave 100.00 and another workstation then took
        // out 60.00, limite is now 40.00: an expense of 50.00 is refused, one of exactly 40.00
        // passes.
        if (valor > limite) {
            // Undone before the box is shown, so the unit is over while the operator reads the
            // message.
            unidade.Desfazer();
            return recusa(QStringLiteral("O valor da despesa não deve exceder ") + CurrencyToText(limite) +
                              QLatin1Char('.'),
                          TFocoCaixa::Valor);
        }
        const TLancamentosCaixa &l = CaixaBalcao_Lancamentos();
        const QString descricao = CaixaBalcao_Texto(pedido.Item);
        // Two descriptions go along: pedido.Descricao is the expense's own text, descricao the
        // text part of the payment type.
        const bool lancado = l.Despesa ? l.Despesa(conta, forma, valor, pedido.Descricao, pedido.Caixa, pedido.Operador,
                                                   pedido.Login, descricao)
                                       : TControleCaixa::GetInstance(&conexao)->LancaDespesa(
                                             conta, forma, valor, pedido.Descricao, pedido.Caixa, pedido.Operador,
                                             pedido.Login, descricao);
        r.Fechar = true;
        if (!lancado) {
            unidade.Desfazer();
            return r;
        }
        SetCfgCode(conexao, Cfg::InfoGeral_codContasCaixaDespesa, conta);
        unidade.Confirmar();
        r.Lancado = true;
        return r;
    });
}

} // namespace CaixaBalcao
