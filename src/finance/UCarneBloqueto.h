// The instalment booklet printed by the shop on plain paper: the accounts it holds (chosen by
// id, or the open and paid receivables of one sale), read with their payer, and the texts of
// the stub and the coupon. The ids reach the statement only as bound whole numbers.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TConexao;

struct TParcelaCarne
{
    qint64 IdConta = 0;
    int Parcela = 0;
    int QtdeParcelas = 0;
    QDate DtVencimento;
    QString Sacado; // idPessoa "-" razaoSocial
    Currency Valor;
    Currency ValDesconto;
    Currency Acrescimo; // valMulta + valJuros
    Currency ValBaixa;
    QDateTime DtBaixa; // invalid when not paid
};

class TCarneBloqueto
{
public:
    // The ids of a text of whole numbers joined by ","; blanks around each are allowed. Anything
    // else (an empty piece, a sign, letters, a number out of the 64-bit range, zero) is refused
    // with core's Exception.
    static QList<qint64> Ids(const QString &texto);

    // toSem: the accounts whose ids `idOrigem` lists; any other origin: the receivables of the
    // sale `idOrigem` that came from its movement ("MOV") and are not cancelled. Ordered by the
    // count of instalments, then the instalment number. Raises core's Exception on a refused id
    // or a database error.
    static QList<TParcelaCarne> Ler(TConexao &conexao, TTipoOrigem origem, const QString &idOrigem);

    static QString Codigo(const TParcelaCarne &p);  // 8 digits
    static QString Parcela(const TParcelaCarne &p); // "001/003"
    static QString Vencimento(const TParcelaCarne &p);
    // 2 decimals without thousands separator; empty unless above zero.
    static QString Valor(Currency valor);
    static QString ValorSeMaiorQueZero(Currency valor);
    // "dd/MM/yyyy", empty when not paid.
    static QString DataPagamento(const TParcelaCarne &p);
};
