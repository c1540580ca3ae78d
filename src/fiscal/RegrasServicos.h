// The rules of the service-document screens that need no widget: the coded lists they offer
// (yes/no, situations, PIS/COFINS CSTs by direction, document species by city), the list's
// condition with its values bound, the next item number, the item's four calculations in
// four-decimal fixed point and the check of the taker's CPF or CNPJ for the service invoice.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace RegrasServicos {

QStringList SimNao();
// "Todos", "[A] Aguardando", "[E] Enviado", "[R] Recebido", "Cancelado".
QStringList Situacoes();
// The PIS/COFINS CSTs of an exit item or of an entry item.
QStringList CstSaida();
QStringList CstEntrada();
// The species of a document rendered in the city; every list ends with "[50] ...".
QStringList Especies(const QString &codCidade);

// The list's condition: the direction, the period and the situation (its index in
// Situacoes()); values go as the named parameters, never into the text.
struct TCondicao
{
    QString Texto;
    QVariantMap Parametros;
};
TCondicao Condicao(bool saida, const QDate &inicio, const QDate &fim, int situacao);

// The number the next item of a document takes: the largest present plus one, 1 for none.
int ProximoItem(const QList<int> &itens);

// The figures of an item the item screen computes. Rates are percentages.
struct TItemServico
{
    Currency qtde, valUn, vSubTotal, deducoes, descIncondicional;
    Currency bcISS, aliquotaISS, vISS;
    Currency bcPIS, pPIS, vPIS;
    Currency bcCOFINS, pCOFINS, vCOFINS;
};
// Subtotal = unit value x quantity; PIS and COFINS bases take it; the ISS base less the
// deductions and the unconditional discount.
void CalcularSubTotal(TItemServico &i);
void CalcularISS(TItemServico &i);
void CalcularPIS(TItemServico &i);
void CalcularCOFINS(TItemServico &i);

// Empty when the service invoice takes the taker's CPF/CNPJ; otherwise the reason.
QString ProblemaCpfCnpj(const QString &cpfCnpj);

} // namespace RegrasServicos
