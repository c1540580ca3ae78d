// The cash book's rules that need no screen: the register item's key read as numbers, the
// period with its end running to the last second of the day, the list's filter and the print
// and search queries with every value bound, the four balances, the account's last meter
// reading and the checks of a typed entry.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;
class TDataSet;

namespace RegrasLivroCaixa {

// The register numbers of a register item's key ("1, 3"); none for the keyless item. Anything
// but whole numbers separated by commas is refused with an exception.
QList<qint64> Caixas(const QString &chave);

// The period as the cash book reads it: a start that is not valid becomes today at 00:00:00;
// an end that is not valid becomes today, and an end without a time of day (a bare date) runs
// to 23:59:59 of its day, so that the day's entries stay in.
QDateTime InicioDoPeriodo(const QDateTime &inicio);
QDateTime FimDoPeriodo(const QDateTime &fim);
// A moment as the print's filter label shows it: 'yyyy-MM-dd hh:mm:ss', quotes included.
QString Literal(const QDateTime &momento);

struct TFiltro
{
    bool SemCaixas = false; // the register list has no items: no rows and zero balances
    QString Chave;          // the chosen register item's key; empty for every register
    QString CodTipoPg;      // empty for every payment type
    QDateTime Inicio;
    QDateTime Fim;
};

// Statement text with the values its named parameters (":lc...") take.
struct TConsulta
{
    QStringList SQL;
    QVariantMap Parametros;
};

// The list's condition over `livro_caixa l`: "(1=2)" without registers, else the registers of
// the key, the payment type and the period.
TConsulta Condicao(const TFiltro &f);
// Puts the condition into the shared cash-book query with its values and reopens it; false when
// the query refused it (after the message).
bool AplicarFiltro(TDataSet &query, const TFiltro &f);
// The movement print's query: the entries with their register (inner join), operator's login
// and the value split into credit and debit, restricted as the list.
TConsulta SQLImpressao(const TFiltro &f);
// The search dialog's query (its "%%" is the dialog's own search text), restricted as the list.
TConsulta SQLBusca(const TFiltro &f);
// The filter label of the print: "Movimento do Caixa no Dia: " + start + " AND " + end.
QString RotuloFiltro(const TFiltro &f);

struct TSaldos
{
    Currency Anterior; // before the start
    Currency Creditos; // of the period
    Currency Debitos;
    Currency Geral; // the opening balance plus the period's credits less its debits
};
// The four balances on the data module's connection, transfers included; zero without registers.
TSaldos Saldos(const TFiltro &f);

// The largest reading noted on the entries of the cash account, 0 when none. A failure raises
// "Erro ao Recuperar Valor." + line break + the database's message.
Currency UltimaLeitura(TConexao &conexao, const QString &codContasCaixa);

// The amount as the cash book keeps it: rounded once to two decimals by the ABNT rule.
Currency ValorLancado(Currency valor);
// The question asked when an entry is not dated today; empty when it is.
QString PerguntaData(const QDate &lancamento, const QDate &hoje);

} // namespace RegrasLivroCaixa
