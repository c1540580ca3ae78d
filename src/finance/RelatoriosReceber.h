// The statements of the three receivables reports (itemised fee lines, collection rounds and
// the last instalments of a plan), without widgets: conditions and values as bound parameters,
// and the fee report's totals by kind of line.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct TSQLRelatorioReceber
{
    QStringList SQL;
    QVariantMap Params;
};

// Fee lines: by competence month (the month of `inicio`) or by due date between two dates.
TSQLRelatorioReceber SQLDescriminacaoHonorarios(bool porCompetencia, const QDate &inicio, const QDate &fim);
// Lines 0 and 1 are fees, 2 and above sales.
struct TTotaisHonorarios
{
    Currency Honorarios, Vendas;
    void Somar(int idItem, Currency vTotal);
    Currency Total() const { return Honorarios + Vendas; }
};

struct TFiltroCobranca
{
    QDate Inicio, Fim;
    bool SomenteVencidas = false; // due before today, the period ignored
    QString CodCidade;
    qint32 IdPessoa = 0;
    qint32 IdRota = 0;
    QString CodTipoPg;
};
// One row per open receivable: Codigo, valor (the value less its extra lines), Outros (the
// lines other than line 0), Receber, Parcelas, Cliente, Endereco and the customer's data.
TSQLRelatorioReceber SQLCobranca(const TFiltroCobranca &filtro);

struct TFiltroParcelasEmAberto
{
    int Parcelamento = 12;
    int Mes = 1; // of `ano`
    int Ano = 0;
    qint32 IdPessoa = 0;
    QString CodCidade;
};
// The receivables not cancelled due in the month whose instalment is the last of a plan of
// that length.
TSQLRelatorioReceber SQLParcelasEmAberto(const TFiltroParcelasEmAberto &filtro);
// "JANEIRO" ... "DEZEMBRO".
QStringList MesesParcelasEmAberto();
