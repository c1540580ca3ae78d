#include "finance/UDevolucaoCredito.h"

#include "core/Blo.Diferenca.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

TRespostaDevolucao UDevolucaoCredito_Recusa(const QString &texto, TFocoDevolucao foco, const QString &caption)
{
    ShowMessageBox(texto, caption, MsgFlags::Error);
    TRespostaDevolucao r;
    r.Foco = foco;
    return r;
}

// Locks the customer's row until the transaction ends, so that a second refund of the same
// credit waits for this one and then reads the balance it left.
void UDevolucaoCredito_TravarPessoa(TConexao &conexao, qint32 idPessoa)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = ? FOR UPDATE"));
    q.addBindValue(idPessoa);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (!q.next()) {
        throw Exception(QStringLiteral("O cliente %1 não foi encontrado.").arg(idPessoa));
    }
}

} // namespace

const QString &TDevolucaoCredito::Historico()
{
    static const QString h = QStringLiteral("Devolução de crédito para o cliente.");
    return h;
}

TRespostaDevolucao TDevolucaoCredito::Validar(const TPedidoDevolucao &pedido, const QString &caption)
{
    if (pedido.IdPessoa <= 0) {
        return UDevolucaoCredito_Recusa(QStringLiteral("Selectione um cliente."), TFocoDevolucao::Cliente, caption);
    }
    if (pedido.IdCaixa <= 0) {
        return UDevolucaoCredito_Recusa(QStringLiteral("Selectione um caixa."), TFocoDevolucao::Caixa, caption);
    }
    if (pedido.CodContasCaixa.isEmpty()) {
        return UDevolucaoCredito_Recusa(QStringLiteral("Selectione uma conta do caixa."), TFocoDevolucao::ContaCaixa,
                                        caption);
    }
    if (pedido.CodTipoPg.isEmpty()) {
        return UDevolucaoCredito_Recusa(QStringLiteral("Selecione um tipo de pagamento."), TFocoDevolucao::TipoPg,
                                        caption);
    }
    if (pedido.Credito <= Currency()) {
        return UDevolucaoCredito_Recusa(QStringLiteral("O cliente não possui saldo a devolver."),
                                        TFocoDevolucao::Cliente, caption);
    }
    if (pedido.Valor <= Currency()) {
        return UDevolucaoCredito_Recusa(QStringLiteral("O valor a devolver deve ser maior que zero."),
                                        TFocoDevolucao::Valor, caption);
    }
    if (pedido.Valor > pedido.Credito) {
        return UDevolucaoCredito_Recusa(
            QStringLiteral("O valor informado não pode ser maior que o crédito disponível."), TFocoDevolucao::Valor,
            caption);
    }
    TRespostaDevolucao r;
    r.Ok = true;
    return r;
}

TRespostaDevolucao TDevolucaoCredito::Lancar(TDM1 &dm, const TPedidoDevolucao &pedido, const QString &caption)
{
    if (IdOperadorLogado.isEmpty()) {
        return UDevolucaoCredito_Recusa(QStringLiteral("Não Existe nenhum Operador Cadastrado!"),
                                        TFocoDevolucao::Nenhum, caption);
    }
    TRespostaDevolucao r = Validar(pedido, caption);
    if (!r.Ok) {
        return r;
    }
    r.Ok = false;
    TConexao &conexao = *dm.ZConnection;
    try {
        // The check shows its own warning; nothing has been written yet.
        if (!TControleCaixa::GetInstance()->VerificarCaixa(IdCaixaAtual, -1, true)) {
            throw Exception(QStringLiteral("A devolução não foi lançada: o caixa desta estação não está aberto."));
        }
        // What follows is undone alone when it fails (the unit's destructor on the way out).
        TUnidadeTrabalho unidade(conexao);
        // The register the refund leaves from, locked inside this unit: it must be open now.
        const QString recusa = TControleCaixa::GetInstance(&conexao)->RecusaCaixaTravado(pedido.IdCaixa);
        if (!recusa.isEmpty()) {
            throw Exception(recusa);
        }
        UDevolucaoCredito_TravarPessoa(conexao, pedido.IdPessoa);
        TDiferencaBlo diferencas(&conexao);
        const Currency saldo = diferencas.GetSaldo(pedido.IdPessoa);
        if (pedido.Valor > saldo) {
            throw Exception(QStringLiteral("O crédito do cliente mudou desde que foi consultado e não cobre mais o "
                                           "valor informado. Crédito disponível agora: %1.")
                                .arg(CurrencyToTextF(saldo, ffCurrency, 2)));
        }

        TLancamento lancamento(&dm);
        lancamento.SetIdOperador(IdOperadorLogado.toInt());
        lancamento.SetIdCaixa(pedido.IdCaixa);
        lancamento.SetCodContasCaixa(pedido.CodContasCaixa);
        lancamento.SetOrigem(toSem);
        lancamento.SetTipo(tcDebito);
        lancamento.SetIdOrigem(0);
        lancamento.SetIdPessoa(pedido.IdPessoa);
        lancamento.SetHistorico(Historico());
        lancamento.SetDtLancamento(QDateTime::currentDateTime());
        lancamento.SetValor(pedido.Valor);
        lancamento.SetCodTipoPg(pedido.CodTipoPg);
        lancamento.SetDtVencimento(QDate::currentDate());
        lancamento.SetQtdeParcelas(0);
        lancamento.SetParcela(0);
        lancamento.Lancar(scPago, false);
        if (lancamento.IdConta() < 1) {
            throw Exception(QStringLiteral("A conta da devolução não foi gerada."));
        }

        TDiferencaDto linha;
        linha.IdPessoa.SetValue(pedido.IdPessoa);
        linha.DtBase.SetValue(QDate::currentDate());
        linha.Tipo.SetValue(QStringLiteral("D"));
        linha.VValor.SetValue(pedido.Valor);
        linha.Historico.SetValue(Historico());
        diferencas.SetDto(&linha);
        const TReturnBoolean gravado = diferencas.Insert();
        if (gravado.HasError) {
            throw Exception(gravado.Mensage);
        }
        unidade.Confirmar();
    } catch (const std::exception &e) {
        const auto *nossa = dynamic_cast<const Exception *>(&e);
        const QString msg = nossa ? nossa->message() : QString::fromUtf8(e.what());
        ShowMessageBox(msg, caption, MsgFlags::Error);
        return r;
    }
    ShowMessageBox(QStringLiteral("Operação realizada con sucesso."), caption, MsgFlags::Information);
    r.Ok = true;
    return r;
}
