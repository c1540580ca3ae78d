// Duplicating a stored NF-e from the note list: the copy is a new movement being assembled
// (stMov "M"), so it moves no stock until it is issued. The user is asked through core's
// message functions; the copy is committed only once its header and every item are in.
#pragma once

#include <QString>
#include <QtGlobal>

class TConexao;

struct TDuplicacaoNFe
{
    bool Duplicada = false;    // committed, "NFe duplicada com sucesso." shown
    bool Invertida = false;    // the user chose to invert the operation
    qint64 IdMovimentacao = 0; // the copy's key
};

// Duplicates the movement idMovimentacao, whose kind the list shows as tpNota, from a note list
// of mode modoLista ("E" entry notes, "S" exit notes). Refuses a kind other than "NFe" with
// "Nota não é uma NFe."; asks "Deseja duplicar essa NFe?" and "Deseja inverter a operação da
// NFe?". The copy takes a new uuId, no idVenda and no cancel reason, so that it is tied to
// neither the sale nor the composition rows of its source. A failed insert rolls the connection
// back and shows its message. The caller refreshes its list when the copy was not inverted.
TDuplicacaoNFe DuplicarNFe(TConexao &conexao, qint64 idMovimentacao, const QString &tpNota, const QString &modoLista);
