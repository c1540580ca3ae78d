// The statements of the sales and customer reports, as designed and with the conditions their
// filters append (fixed text with bound values), and the text blocks they print.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// ---- Bonus per beneficiary ----

QStringList SqlBonificacaoBase();
// Finished sales with a beneficiary in the period (and of the chosen beneficiary).
TSqlRelatorio SqlBonificacaoCondicoes(std::optional<qint32> idPessoaRT, const QDateTime &inicio, const QDateTime &fim);
// The summary per beneficiary over the same sales, without the seller's and the plan's joins.
TSqlRelatorio SqlBonificacaoResumo(std::optional<qint32> idPessoaRT, const QDateTime &inicio, const QDateTime &fim);

struct TResumoBeneficiario
{
    qint64 IdPessoaRT = 0;
    QString NomeRT;
    Currency Vendas;
    Currency Comissao;
};
// The block's lines: heading, rule, one line per beneficiary, rule, totals (nothing cut).
QStringList LinhasResumoBonificacao(const QList<TResumoBeneficiario> &linhas);
// "ABERTO", "FINALIZADO", "CENCALADO" for "A", "F", "C".
QString StatusVendaTexto(const QString &status);
