#include "fiscal/DuplicarNFe.h"

#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/Blo.Item.h"
#include "fiscal/Blo.Movimentacao.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <exception>

namespace {

const QString DuplicarNFe_Titulo = QStringLiteral("Duplicar NFe");

void DuplicarNFe_Erro(const QString &aMensagem)
{
    ShowMessageBox(aMensagem, DuplicarNFe_Titulo, MsgFlags::Error);
}

} // namespace

TDuplicacaoNFe DuplicarNFe(TConexao &conexao, qint64 idMovimentacao, const QString &tpNota, const QString &modoLista)
{
    using DtoMovimentacao::TMovimentacaoDto;
    TDuplicacaoNFe result;
    if (tpNota != QLatin1String("NFe")) {
        ShowMessageBox(QStringLiteral("Nota não é uma NFe."), DuplicarNFe_Titulo, MsgFlags::Warning);
        return result;
    }
    if (ShowMessageBox(QStringLiteral("Deseja duplicar essa NFe?"), DuplicarNFe_Titulo, MsgFlags::Question) !=
        MsgResult::Yes) {
        return result;
    }
    // "Não" is the default: a duplicate keeps its direction unless the user says otherwise.
    result.Invertida = ShowMessageBox(QStringLiteral("Deseja inverter a operação da NFe?"), DuplicarNFe_Titulo,
                                      MsgFlags::Question, false) == MsgResult::Yes;

    BloMovimentacao::TMovimentacaoBlo movBlo(&conexao);
    const TReturnObjLst<TMovimentacaoDto> movs = movBlo.SelectBy(QStringLiteral("idMovimentacao"), idMovimentacao);
    if (movs.HasError) {
        DuplicarNFe_Erro(movs.Mensage);
        return result;
    }
    TMovimentacaoDto *mov = movs.Value->First();
    if (mov == nullptr) {
        DuplicarNFe_Erro(QStringLiteral("Erro ao recuperar NFe."));
        return result;
    }
    movBlo.SetDto(mov);

    TItensBlo itensBlo(&conexao);
    const TReturnObjLst<TItensDto> itens = itensBlo.SelectBy(QStringLiteral("idMovimentacao"), idMovimentacao);
    if (itens.HasError) {
        DuplicarNFe_Erro(itens.Mensage);
        return result;
    }

    if (result.Invertida) {
        if (modoLista == QLatin1String("E")) {
            mov->ModoMov.SetValue(QStringLiteral("S"));
            mov->DocProprio.SetValue(QStringLiteral("S"));
        } else {
            mov->ModoMov.SetValue(QStringLiteral("E"));
        }
        mov->IdNatOp.SetIsNull();
    }
    const QDateTime agora = QDateTime::currentDateTime();
    mov->StMov.SetValue(QStringLiteral("M"));
    mov->DtMovimentacao.SetValue(agora.date());
    mov->DtEmissao.SetValue(agora.date());
    mov->HrMovimentacao.SetValue(agora.time());
    mov->HrEmissao.SetValue(agora.time());
    mov->NumNF.SetIsNull();
    mov->ChaveNFe.SetValue(QString());
    mov->TextoCCe.SetValue(QString());
    mov->NumCCe.SetValue(0);
    // A copied uuId would tie the source's composition rows to the copy, and a copied idVenda
    // would let the next finalisation of that sale cancel the copy.
    try {
        mov->UuId.SetValue(GetUUID(conexao));
    } catch (const std::exception &e) {
        DuplicarNFe_Erro(QString::fromUtf8(e.what()));
        return result;
    }
    mov->IdVenda.SetIsNull();
    mov->MotivoCancelamento.SetValue(QString());

    TUnidadeTrabalho unidade(conexao);
    const TReturnBoolean cabecalho = movBlo.Insert();
    if (cabecalho.HasError) {
        unidade.Desfazer();
        DuplicarNFe_Erro(cabecalho.Mensage);
        return result;
    }
    const qint64 novoId = mov->IdMovimentacao.Value();
    for (qsizetype i = 0; i < itens.Value->Count(); ++i) {
        TItensDto *item = itens.Value->Items(i);
        item->IdMovimentacao.SetValue(novoId);
        itensBlo.SetDto(item);
        const TReturnBoolean gravado = itensBlo.Insert();
        if (gravado.HasError) {
            unidade.Desfazer();
            DuplicarNFe_Erro(gravado.Mensage);
            return result;
        }
    }
    unidade.Confirmar();
    result.Duplicada = true;
    result.IdMovimentacao = novoId;
    ShowMessageBox(QStringLiteral("NFe duplicada com sucesso."), DuplicarNFe_Titulo, MsgFlags::Information);
    return result;
}
