/*
 * Keeps the list of lost products and writes it as a single stock movement. Rows enter and change
 * through the item dialog, the grid reads them straight from Linhas, and Aplicar hands the same
 * list to GerarAvaria inside one write. The packing list follows once the write has succeeded,
 * using the key that GerarAvaria returned.
 */
#include "stock/ui/UfrmAvaria.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/ui/UModeloItensEstoque.h"
#include "stock/ui/UfrmAjusteItem.h"

// Computed at each call and not stored in the row, so it follows an edited quantity or price.
Currency TLinhaAvaria::SubTotal() const
{
    return SubTotalGravado(ValUn, Quantidade);
}

TfrmAvaria::TfrmAvaria() : TfrmAjusteBase(QStringLiteral("Perdas e Danos"), true)
{
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    // The column functions read Linhas when called, so a row index must be below its size;
    // QList::at does not handle one beyond it.
    Iniciar(new TModeloItensEstoque(
        [this] { return int(Linhas.size()); },
        {
            {QStringLiteral("ID"), [this](int i) { return QVariant(Linhas.at(i).Id); }, direita},
            {QStringLiteral("Produto"), [this](int i) { return QVariant(Linhas.at(i).Produto); }},
            {QStringLiteral("Quantidade"),
             [this](int i) { return QVariant(Linhas.at(i).Quantidade.toFixed(3, QLatin1Char(','))); }, direita},
            {QStringLiteral("Val. UN"), [this](int i) { return QVariant(Linhas.at(i).ValUn.toBrazilian(2)); }, direita},
            {QStringLiteral("Motivo"), [this](int i) { return QVariant(Linhas.at(i).Motivo); }},
            {QStringLiteral("Sub. Total"), [this](int i) { return QVariant(Linhas.at(i).SubTotal().toBrazilian(2)); },
             direita},
        },
        this));
}

void TfrmAvaria::Adicionar()
{
    TfrmAjusteItem dlg(this);
    if (dlg.Execute(ttAvaria) != QDialog::Accepted) {
        return;
    }
    // The values are matched by position to the fields of TLinhaAvaria, so their order must change
    // together. A product chosen twice makes two rows; nothing merges them.
    Linhas.append({dlg.Id(), dlg.Nome(), dlg.Quantidade(), dlg.ValCompra(), dlg.Motivo(), dlg.IdEstoque()});
}

void TfrmAvaria::Editar(int linha)
{
    TfrmAjusteItem dlg(this);
    const TLinhaAvaria atual = Linhas.at(linha);
    // Loaded before Execute, so that the dialog finds a product key and starts on the quantity.
    // The row in the list is replaced only after the dialog is accepted.
    dlg.CarregarLinha(atual.Id, atual.IdEstoque, atual.Quantidade, atual.ValUn, atual.Motivo);
    if (dlg.Execute(ttAvaria) != QDialog::Accepted) {
        return;
    }
    Linhas[linha] = {dlg.Id(), dlg.Nome(), dlg.Quantidade(), dlg.ValCompra(), dlg.Motivo(), dlg.IdEstoque()};
}

qint64 TfrmAvaria::GerarAvaria(const QString &uuid)
{
    try {
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TMovimentoEstoque mov;
        mov.TpNota = QString::fromLatin1(TpNotaAvaria);
        mov.Modo = mmSaida;
        mov.UuId = uuid;
        mov.InfAdFisco = OperadorInfAdFisco(IdOperadorLogado, NomeOperadorLogado);
        mov.Totalizar = true;
        for (const TLinhaAvaria &l : Linhas) {
            // Matched by position as well: key, quantity, unit value, location, motive. Each row
            // carries its own location, so one movement can take from several.
            mov.Itens.append({l.Id, l.Quantidade, l.ValUn, l.IdEstoque, l.Motivo});
        }
        return GravarMovimentoEstoque(*DM1, mov, Agora());
    } catch (const Exception &e) {
        // Adds the method's name to the message and raises again, so the error leaves this method
        // and reaches the caller's transaction. Exceptions of other types pass without the prefix.
        Exception::raiseWithPrefix(QStringLiteral("TfrmAvaria.GerarAvaria:"), e.message());
    }
}

bool TfrmAvaria::Aplicar()
{
    TConexao *conexao = ConexaoCompartilhada();
    if (!conexao) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    qint64 id = 0;
    const bool gravado = ExecutarGravacao(
        conexao,
        [&] {
            // The movement key leaves the write through the captured variable, since the function
            // itself can only report success.
            id = GerarAvaria(GetUUID(*conexao));
            return true;
        },
        [] {});
    if (!gravado) {
        return false;
    }
    // The movement is already written here, so a failing packing list is shown as a message and
    // the result stays true. Returning false would report saved rows as unsaved and invite a
    // second exit for the same losses.
    try {
        ImprimirRomaneio(id, ModoMovToStr(mmSaida));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    return true;
}
