/*
 * Turns one request into accounts entries: it refuses incomplete requests, fills a launcher with
 * the shared fields, then makes the down payment and the instalments inside one unit of work. The
 * same launcher object serves both launches, so the value is set again before the second. The unit
 * is committed or rolled back before the accounts list is refreshed, and the answer carries either
 * the success flag or the field to focus.
 */
#include "finance/ULancaContas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QTime>

namespace {

// The cast yields null for an exception of another type; its what() is then read as UTF-8.
QString ULancaContas_Mensagem(const std::exception &e)
{
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

// Failures are swallowed here because this runs after the commit or the rollback: a list that
// can't be refreshed must not turn a saved launch into an error.
void ULancaContas_Atualizar(TDM1 &dm)
{
    try {
        if (dm.zqContas && dm.zqContas->Active()) {
            dm.zqContas->Refresh();
        }
    } catch (const std::exception &) {
        // The list is read again when it is next shown.
    }
}

} // namespace

TRespostaLancaContas TLancaContas::Lancar(TDM1 &dm, TLancamento &lancamento, const TPedidoLancaContas &pedido,
                                          const QString &caption)
{
    TRespostaLancaContas r;
    if (pedido.IdPessoa <= 0) {
        ShowMessageBox(QStringLiteral("Escolha um cliente."), caption, MsgFlags::Error);
        r.Foco = TFocoLancaContas::Pessoa;
        return r;
    }
    if (pedido.CodContasCaixa.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o Cod. de Conta do Caixa!"), caption, MsgFlags::Error);
        r.Foco = TFocoLancaContas::ContaCaixa;
        return r;
    }
    // Any text other than exactly "D" counts as a receivable, an empty one included.
    const bool receber = pedido.Tipo != QLatin1String("D");
    lancamento.SetTipo(receber ? tcCredito : tcDebito);
    lancamento.SetDiaVencimento(receber ? pedido.DiaVencimento : 0);
    lancamento.SetOrigem(toSem);
    lancamento.SetIdOrigem(0);
    lancamento.SetIdOperador(IdOperadorLogado.toInt());
    lancamento.SetIdPessoa(pedido.IdPessoa);
    lancamento.SetQtdeParcelas(pedido.QtdeParcelas);
    lancamento.SetHistorico(pedido.Historico);
    lancamento.SetDtLancamento(QDateTime::currentDateTime());
    lancamento.SetCodContasCaixa(pedido.CodContasCaixa);
    lancamento.SetCodTipoPg(pedido.CodTipoPg);

    TConexao &conexao = *dm.ZConnection;
    bool ultimo = false;
    TUnidadeTrabalho unidade(conexao);
    try {
        if (pedido.Entrada > Currency()) {
            // The down payment falls due today (on the customer's due day when there is one).
            lancamento.SetValor(pedido.Entrada);
            // Number 0 sets the down payment apart from the instalments, which count from 1.
            lancamento.SetParcela(0);
            lancamento.SetDtVencimento(QDate());
            ultimo = lancamento.Lancar(scAberto, false);
        }
        if (pedido.ValorParcela > Currency() && pedido.QtdeParcelas > 0) {
            lancamento.SetValor(pedido.ValorParcela);
            // The result replaces that of the down payment. With 100 down and 3 instalments of 50,
            // Lancado follows this second launch; if neither branch runs, it stays false.
            ultimo = lancamento.LancarParcelas(QDateTime(pedido.DataBase, QTime(0, 0)), pedido.Intervalo, true);
        }
        unidade.Confirmar();
    } catch (const std::exception &e) {
        // Nothing of a failed launch stays: the rollback comes before the message.
        try {
            unidade.Desfazer();
        } catch (const std::exception &) {
            // The failure that matters is the first one.
        }
        ULancaContas_Atualizar(dm);
        ShowMessageBox(ULancaContas_Mensagem(e), caption, MsgFlags::Error);
        return r;
    }
    ULancaContas_Atualizar(dm);
    r.Lancado = ultimo;
    return r;
}
