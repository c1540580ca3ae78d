// Table access of the cash book (table livro_caixa) for the newer screens: the rows an account
// generated, and the generic insert of a new entry.
#pragma once

#include "core/uBLO.h"
#include "finance/Dto.LivroCaixa.h"

// Whether the entry in `coluna` (its docGerador) was entered by hand: no account generated it.
// Transfers and credits left over from a settlement store an empty text, older rows a null;
// both mean the same.
QString SQLLancamentoManual(const QString &coluna);

class TLivroCaixaBlo : public TBLO<TLivroCaixaDto>
{
public:
    // Over the connection, with a fresh entry as its current object.
    explicit TLivroCaixaBlo(TConector *aConector);

    // The rows whose docGerador is exactly that text (bound, so quotes are plain characters).
    TReturnObjLst<TLivroCaixaDto> SelectByCodGerador(const QString &docGerador);
};
