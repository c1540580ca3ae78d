// Loyalty points of customers: earning on a finished sale, spending on an exchange movement,
// and the balance of credits minus debits within the validity window. Nothing here commits:
// the job's caller commits or rolls back the shared connection.
#pragma once

#include "core/Currency.h"
#include "core/uBLO.h"
#include "sales/Dto.Pontuacao.h"

#include <QDate>
#include <memory>

class TPontuacaoBlo : public TBLO<TPontuacaoDto>
{
public:
    explicit TPontuacaoBlo(TConector *conector);

    // Points for one sale: Value x (shop factor + customer factor), rounded by the ABNT rule to
    // whole points, dated the last day of the current month. The sale's row is locked first, so
    // two workstations crediting one sale leave one row. A second credit rewrites the row.
    // `vendaNova`: the sale was inserted by the caller's open transaction, so its row is locked
    // by that insert and no workstation can have credited it yet: neither lock nor read is needed.
    TReturnBoolean AddCredito(qint64 idVenda, qint32 idCliente, Currency Value, bool vendaNova = false);
    // Value points spent for the exchange movement, dated today; the movement's row is locked
    // first, and a second debit rewrites the row.
    TReturnBoolean AddDebito(qint64 idMovimentacao, qint32 idCliente, qint32 Value);

    // The row of one sale (or one movement) becomes Registro; without one Registro stays as it
    // was. Raises the list's message on a database error.
    TPontuacaoDto *SelectByIdVenda(qint64 id);
    TPontuacaoDto *SelectByIdMovimentacao(qint64 id);

    // CartaoFidelidade/ValidadePontos, default 1.
    qint32 GetValidadeMeses();
    // Today (the server's date) minus the validity months, on the month's last day when the day
    // does not exist there: the oldest launch date that still counts.
    QDate LimiteValidade();
    // Credits of finished sales and debits of movements not cancelled, launched within the
    // window. Raises on a database error.
    TReturnPontuacaoValores GetValores(qint32 idCliente);

private:
    TPontuacaoDto *selectWhere(const QString &aCondicao);
    void travar(const QString &aSql, qint64 aId);
    QDate hoje();
    TReturnBoolean gravar();

    // The last row loaded, Registro once read.
    std::unique_ptr<TPontuacaoDto> m_lido;
};
