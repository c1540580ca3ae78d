#include "finance/UTransferencia.h"

#include "core/CodedItems.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"

#include <QVariant>
#include <exception>

namespace {

// The history column's size.
constexpr int UTransferencia_TamanhoHistorico = 100;

TRespostaTransferencia UTransferencia_Recusa(const QString &texto, TFocoTransferencia foco, const QString &caption)
{
    ShowMessageBox(texto, caption, MsgFlags::Information);
    TRespostaTransferencia r;
    r.Foco = foco;
    return r;
}

int UTransferencia_Caixa(const QString &item)
{
    bool ok = false;
    const int id = BracketCode(item).trimmed().toInt(&ok);
    return ok ? id : 0;
}

struct UTransferencia_Linha
{
    QString tipo;
    int caixa = 0;
    QString conta;
    QString historico;
};

void UTransferencia_Postar(TDataSet &livro, const UTransferencia_Linha &l, const QDateTime &agora, Currency valor,
                           const QString &codTipoPg, int operador)
{
    livro.Append();
    livro.FieldByName(QStringLiteral("dtLancamento"))->SetValue(Datas::ToYMDHMS(agora));
    livro.FieldByName(QStringLiteral("dtCadastro"))->SetValue(Datas::ToYMDHMS(agora));
    livro.FieldByName(QStringLiteral("tipo"))->SetAsString(l.tipo);
    livro.FieldByName(QStringLiteral("valor"))->SetAsCurrency(valor);
    livro.FieldByName(QStringLiteral("caixa"))->SetAsInteger(operador);
    livro.FieldByName(QStringLiteral("idCaixa"))->SetAsInteger(l.caixa);
    livro.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(l.conta);
    livro.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(codTipoPg);
    livro.FieldByName(QStringLiteral("historico"))->SetAsString(l.historico);
    // The insert names every column: the reading gets the column's own default, which no
    // transfer has.
    if (TField *leitura = livro.FindField(QStringLiteral("leitura"))) {
        leitura->SetAsCurrency(Currency());
    }
    livro.Post();
}

QString UTransferencia_Texto(const std::exception &e)
{
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

} // namespace

Currency TTransferencia::ValorLancado(Currency valor)
{
    return TCalculo::Arredondamento(valor, -2);
}

QString TTransferencia::HistoricoOrigem(const QString &nomeDestino)
{
    return (QStringLiteral("Sangria para ") + nomeDestino).left(UTransferencia_TamanhoHistorico);
}

QString TTransferencia::HistoricoDestino(const QString &nomeOrigem)
{
    return (QStringLiteral("Suprimento vindo de ") + nomeOrigem).left(UTransferencia_TamanhoHistorico);
}

QString TTransferencia::NomeCaixa(const QString &item)
{
    return BracketTextPart(item, 0);
}

QString TTransferencia::Pergunta(Currency valor, const QString &nomeOrigem, const QString &nomeDestino)
{
    return QStringLiteral("Esta opção irá transferir ") + CurrencyToTextF(valor, ffCurrency, 2) +
           QStringLiteral("\r\nORIGEM:  ") + nomeOrigem + QStringLiteral("\r\nDESTINO: ") + nomeDestino +
           QStringLiteral("\r\n\r\ndeseja continuar?");
}

TRespostaTransferencia TTransferencia::Validar(const TPedidoTransferencia &pedido, const QString &caption)
{
    if (pedido.CaixaOrigem.isEmpty()) {
        return UTransferencia_Recusa(QStringLiteral("Selecione um caixa de Origem"), TFocoTransferencia::CaixaOrigem,
                                     caption);
    }
    if (pedido.ContaOrigem.isEmpty()) {
        return UTransferencia_Recusa(QStringLiteral("Selecione uma conta do caixa de Origem."),
                                     TFocoTransferencia::ContaOrigem, caption);
    }
    if (pedido.CaixaDestino.isEmpty()) {
        return UTransferencia_Recusa(QStringLiteral("Selecione um caixa de Destino."),
                                     TFocoTransferencia::CaixaDestino, caption);
    }
    if (pedido.ContaDestino.isEmpty()) {
        return UTransferencia_Recusa(QStringLiteral("Selecione uma conta do caixa de Destino."),
                                     TFocoTransferencia::ContaDestino, caption);
    }
    if (pedido.CodTipoPg.isEmpty()) {
        return UTransferencia_Recusa(QStringLiteral("Selecione um tipo de pagamento."), TFocoTransferencia::TipoPg,
                                     caption);
    }
    if (BracketCode(pedido.CaixaOrigem).trimmed() == BracketCode(pedido.CaixaDestino).trimmed()) {
        return UTransferencia_Recusa(QStringLiteral("O caixa de Origem e Destino devem ser diferentes."),
                                     TFocoTransferencia::CaixaDestino, caption);
    }
    // Checked as it will be written: 0,005 rounds to 0,00 and would post two empty rows.
    if (ValorLancado(pedido.Valor) <= Currency()) {
        return UTransferencia_Recusa(QStringLiteral("O valor transferido deve ser maior que zero."),
                                     TFocoTransferencia::CaixaOrigem, caption);
    }
    TRespostaTransferencia r;
    r.Ok = true;
    return r;
}

TRespostaTransferencia TTransferencia::Transferir(TDM1 &dm, const TPedidoTransferencia &pedido, int operador,
                                                  const QString &caption, const QDateTime &agora)
{
    TRespostaTransferencia r = Validar(pedido, caption);
    if (!r.Ok) {
        return r;
    }
    r.Ok = false;
    const int origem = UTransferencia_Caixa(pedido.CaixaOrigem);
    const int destino = UTransferencia_Caixa(pedido.CaixaDestino);
    TControleCaixa *controle = TControleCaixa::GetInstance(dm.ZConnection);
    if (!controle->VerificarCaixa(origem, -1, true) || !controle->VerificarCaixa(destino, -1, true)) {
        return r;
    }
    const QString nomeOrigem = NomeCaixa(pedido.CaixaOrigem);
    const QString nomeDestino = NomeCaixa(pedido.CaixaDestino);
    // Both rows carry the same amount, rounded once to the cash book's two decimals.
    const Currency valor = ValorLancado(pedido.Valor);
    if (ShowMessageBox(Pergunta(valor, nomeOrigem, nomeDestino), caption, MsgFlags::Question) != MsgResult::Yes) {
        return r;
    }
    const QDateTime momento = (agora.isValid() ? agora : QDateTime::currentDateTime());
    TDataSet *livro = dm.zqLivroCaixa;
    QString erro;
    try {
        if (!livro || !dm.ZConnection) {
            throw Exception(QStringLiteral("O livro caixa do módulo de dados não foi criado."));
        }
        TUnidadeTrabalho unidade(*dm.ZConnection);
        // Both registers again, locked inside this unit and after the question: another
        // workstation may have closed one while the dialog waited.
        const QString recusa = controle->RecusaCaixasTravados({origem, destino});
        if (!recusa.isEmpty()) {
            unidade.Desfazer();
            TControleCaixa::MostrarRecusaCaixa(recusa);
            return r;
        }
        // A closed cash book is opened without rows for the appends and closed again after.
        const bool fechado = !livro->Active();
        if (fechado && !AddSQLCondition(*livro, QStringLiteral("(1=2)"), true)) {
            throw Exception(QStringLiteral("Não foi possível abrir o livro caixa."));
        }
        const TDataSet::TSnapshot antes = livro->Snapshot();
        try {
            UTransferencia_Postar(*livro, {QStringLiteral("D"), origem, pedido.ContaOrigem, HistoricoOrigem(nomeDestino)},
                                  momento, valor, pedido.CodTipoPg, operador);
            UTransferencia_Postar(*livro,
                                  {QStringLiteral("C"), destino, pedido.ContaDestino, HistoricoDestino(nomeOrigem)},
                                  momento, valor, pedido.CodTipoPg, operador);
            unidade.Confirmar();
        } catch (...) {
            // The unit's destructor undoes both rows on the server; the dataset shows neither again
            // and keeps no pending row.
            livro->Restore(antes);
            if (livro->State() == TDataSetState::dsInsert || livro->State() == TDataSetState::dsEdit) {
                livro->Cancel();
            }
            if (fechado) {
                SQLRemoveWhere(*livro, false);
            }
            throw;
        }
        if (fechado) {
            SQLRemoveWhere(*livro, false);
        }
        r.Ok = true;
        return r;
    } catch (const EAbort &) {
        return r;
    } catch (const std::exception &e) {
        erro = UTransferencia_Texto(e);
    }
    ShowMessageBox(erro, caption, MsgFlags::Error);
    return r;
}
