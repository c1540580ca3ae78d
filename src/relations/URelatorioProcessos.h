// What the two process reports print: the processes of a filter with their items, counters and
// last status, and per operator taking part in processes the history entries of a period.
#pragma once

#include "relations/UProcessos.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TConexao;

struct TItemRelatorioProcesso
{
    int idItem = 0;
    QString descricao;
    QVariant conclusao; // null while open
    int praso = 0;
};

struct TProcessoRelatorio
{
    qint64 idProcesso = 0;
    qint64 idProprietario = 0;
    QString Proprietario;
    QString NomeCliente;
    QString descricao;
    QVariant dtHrAbertura, dtHrEncerramento, FimDoPrazo;
    QString StatusAtual; // of the latest history entry
    int Aberto = 0;      // items without conclusion
    int Fechado = 0;     // items concluded
    int Qtde = 0;        // every process of the owner, whatever the filter
    QList<TItemRelatorioProcesso> itens; // the items printed, in their creation order
};

// The processes the filter lists that have items, by owner then number; `somenteItensAbertos`
// leaves the concluded items out of `itens` (the counters still count them).
QList<TProcessoRelatorio> LerRelatorioProcessos(TConexao &conexao, const TFiltroProcessos &filtro,
                                                bool somenteItensAbertos);
// The process number as printed: 12 digits with leading zeros.
QString CodigoProcesso(qint64 idProcesso);
// The label of a history status as the report shows the current state.
QString StatusAtualProcesso(const QVariant &status);
// Whole 24-hour periods from the opening to the start of `hoje`'s day, never negative, with its
// unit (" Dia" below 2, " Dias" otherwise).
QString DiasDoProcesso(const QDateTime &abertura, const QDate &hoje);
