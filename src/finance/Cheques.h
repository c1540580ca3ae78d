// The cheques' rules, without widgets: the filter of the list and of both reports (values only
// as bound parameters), the texts of a cheque's state and of the position report's groups, the
// filter caption of the reports and the report counts by state.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

struct TFiltroCheques
{
    bool PorBomPara = false; // the period by bomPara, else by dtCadastro
    QDate Inicio;
    QDate Fim;
    QString Status; // "A", "C", "D" or empty for all
    QString Tipo;   // the account's kind "C", "D" or empty for all
};

// The condition over cheques AS ch left-joined with contas AS c (names prefixed "ch").
QString CondicaoCheques(const TFiltroCheques &filtro);
QVariantMap ParametrosCheques(const TFiltroCheques &filtro);

// "Aberto", "Compensado", "Devolvido"; the code itself for anything else.
QString StatusCheque(const QString &status);
// The position report's group: "CRÉDITO" for kind "C", "DÉBITO" for anything else (a cheque
// without account too).
QString GrupoPosicaoCheque(const QString &tipo);
// "Período de: 01/03/2026 a 31/03/2026 Status: [A] Aberto Tipo: [C] Crédito".
QString LegendaCheques(const QDate &inicio, const QDate &fim, const QString &status, const QString &tipo);

// Counts and sums of cheques by state.
struct TResumoCheques
{
    int Abertos = 0, Compensados = 0, Devolvidos = 0;
    Currency ValAbertos, ValCompensados, ValDevolvidos;
    void Somar(const QString &status, Currency valor);
    int Total() const { return Abertos + Compensados + Devolvidos; }
    Currency ValTotal() const { return ValAbertos + ValCompensados + ValDevolvidos; }
};
