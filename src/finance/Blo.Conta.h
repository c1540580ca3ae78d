// Table access of the receivables and payables (table contas) for the newer screens: every
// query binds its values. The remainder instalments a partial write-off opened for an account
// are found by the marker the write-off writes at the head of their history, "RST:" + the
// account's number + " ", so that account 1 never finds the remainders of 12 or 105.
#pragma once

#include "core/uBLO.h"
#include "finance/Dto.Conta.h"

#include <QString>

// The head of the history of a remainder of account `idConta`.
QString MarcaRestoConta(qint64 idConta);
// The LIKE pattern (with "!" as the escape character) that finds that head, and the condition
// on `coluna` against the bound parameter `parametro` that uses it.
QString PadraoRestoConta(qint64 idConta);
QString SQLRestoConta(const QString &coluna, const QString &parametro);
// The other way round, for statements over many rows: whether the history in `coluna` is a
// remainder's, and the number of its parent account (the text after "RST:" up to the first
// blank, as a number, so that parent 1 is never taken for 12).
QString SQLEhResto(const QString &coluna);
QString SQLContaPaiResto(const QString &coluna);

class TContaBlo : public TBLO<TContaDto>
{
public:
    explicit TContaBlo(TConector *aConector);

    // The generic select with the person's name read through a join of pessoas.
    QStringList GetDefaultSelect() override;
    // The person's open receivables, by due date.
    TReturnObjLst<TContaDto> GetDebitosEmAberto(qint32 idPessoa);
    // The open (and the paid) remainders of the current object's account, by number.
    TReturnObjLst<TContaDto> GetContasVinculasEmAberto();
    TReturnObjLst<TContaDto> GetContasVinculasBaixadas();
    // Exactly one account: any other count is an error, "A quantidade de registros de contas
    // encontrada diverge de um.".
    TReturnCustom<TContaDto> SelectById(qint64 idConta);
    TReturnObjLst<TContaDto> SelectByOrigem(const QString &tpOrigem, qint64 idOrigem);

private:
    TReturnObjLst<TContaDto> Vinculadas(const QString &status);
};
