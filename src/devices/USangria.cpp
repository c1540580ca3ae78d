#include "devices/USangria.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "devices/UControleCaixa.h"

QString TSangria::Codigo(const QString &item)
{
    return Todos(item) ? QString() : BracketCode(item);
}

Currency TSangria::Limite(const QString &item, int caixa)
{
    return TControleCaixa::GetInstance()->LimiteSangriaDespesa(Codigo(item), caixa);
}

TRespostaSangria TSangria::Confirmar(TConexao &conexao, const TPedidoSangria &pedido, const QString &caption)
{
    TRespostaSangria r;
    const auto recusa = [&](const QString &texto, TFocoSangria foco, int flags = MsgFlags::Error) {
        ShowMessageBox(texto, caption, flags);
        r.Foco = foco;
        return r;
    };
    try {
        // During a closing the withdrawal is part of the closing's work (no screen of its own):
        // kept, it waits for the closing, and the closing's undo takes it too.
        TUnidadeTrabalho unidade(conexao, pedido.Fechamento ? nullptr : TUnidadeTrabalho::DonoAtual());
        const int reserva = CfgInt(conexao, Cfg::InfoGeral_idCaixaSuprimentoSangria);
        if (reserva == 0) {
            return recusa(QStringLiteral("Selecione o Caixa de Destino."), TFocoSangria::Nenhum);
        }
        if (CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSangria).isEmpty()) {
            return recusa(QStringLiteral("Selecione o Cod. de Conta do Caixa para Sangria."), TFocoSangria::Nenhum);
        }
        if (CfgCode(conexao, Cfg::InfoGeral_codContasCaixaSuprimento).isEmpty()) {
            return recusa(QStringLiteral("Selecione o Cod. de Conta do Caixa para Suprimento."), TFocoSangria::Nenhum);
        }
        if (pedido.Valor <= Currency()) {
            return recusa(QStringLiteral("O valor da sangria deve ser maior que zero."), TFocoSangria::Valor);
        }
        if (pedido.Valor > pedido.Limite) {
            return recusa(QStringLiteral("O valor da sangria não deve exceder %1.").arg(CurrencyToText(pedido.Limite)),
                          TFocoSangria::Valor);
        }
        if (pedido.Item.isEmpty()) {
            return recusa(QStringLiteral("Selecione uma forma da sangria"), TFocoSangria::Forma);
        }
        QString descricao = BracketTextPart(pedido.Item, 0);
        if (descricao.isEmpty()) {
            descricao = pedido.Item;
        }
        if (reserva == pedido.Caixa) {
            return recusa(QStringLiteral("O caixa para suprimento/sangria NÃO pode ser iqual ao caixa padrão."),
                          TFocoSangria::Nenhum, MsgFlags::Warning);
        }
        if (TControleCaixa::GetInstance()->LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, Codigo(pedido.Item),
                                                                  pedido.Valor, pedido.Caixa, reserva, pedido.Operador,
                                                                  pedido.Login, descricao)) {
            unidade.Confirmar();
            r.Resultado = Todos(pedido.Item) || pedido.Valor == pedido.ValorTotal ? mrSangriaTotal : mrSangriaParcial;
        }
        return r;
    } catch (const std::exception &e) {
        const auto *nossa = dynamic_cast<const Exception *>(&e);
        const QString msg = nossa ? nossa->message() : QString::fromUtf8(e.what());
        throw Exception(QStringLiteral("TfrmSangria.BtnOkClick\r") + msg);
    }
}
