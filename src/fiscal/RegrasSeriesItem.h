// The serial numbers of a note item under serial control, over `num_series`: an entry records
// the numbers it brings in, an exit marks which numbers in stock it takes out. The item's
// numbers are written all or none, inside the caller's transaction, with the product's rows
// locked, so a number another note brought in is refused before anything is written.
#pragma once

#include "core/Currency.h"

#include <QList>
#include <QString>

class TConexao;

namespace RegrasSeriesItem {

struct TSerie
{
    QString NumSerie;
    bool Chk = false; // goes out with this exit note
};

// The numbers of the item: on an entry those this note brought in, on an exit the product's
// numbers in stock plus those this note already takes, ticked. Ordered by number.
QList<TSerie> CarregarSeries(TConexao &conexao, qint64 idMovimentacao, qint64 idProduto, bool entrada);

// Whether the product is under serial control (its column holds "S").
bool ControlaSerie(TConexao &conexao, qint64 idProduto);

// The count check: on an entry every number, on an exit the ticked ones, must equal the
// quantity (a fractional quantity never does). The message, empty when it matches.
QString ConferirQtdeSeries(const QList<TSerie> &series, const Currency &qtde, bool entrada);

// Records the item's numbers. Entry: removes this note's numbers no longer listed that have
// not gone out, inserts the new ones; a listed number that another note brought in refuses the
// whole (its message, nothing written). Exit: ticked numbers get this note as their exit,
// unticked ones this note had taken go back to stock; a ticked number another exit took in the
// meantime refuses the whole. The message, empty when recorded.
QString GravarSeries(TConexao &conexao, qint64 idMovimentacao, qint64 idProduto, bool entrada,
                     const QList<TSerie> &series);

// The note's additional information with the product's entry "Nome (n1, n2)": replaced in place
// when present, else appended right after the text.
QString AtualizarInfCplSeries(const QString &infCpl, const QString &nome, const QList<TSerie> &series, bool entrada);

} // namespace RegrasSeriesItem
