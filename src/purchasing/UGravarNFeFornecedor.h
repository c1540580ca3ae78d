// Writes one imported NF-e (read by the supplier-note reader) as a movement being assembled, with
// its items at the linked products and factors, its referenced documents and, for a supplier's
// sale note with duplicates, its open payables; one unit of work per note, committed at the end.
#pragma once

#include "core/uReturnCustom.h"
#include "purchasing/ULeitorNFeFornecedor.h"

#include <QString>

class TDM1;

// The import window's choices.
struct TEscolhasImportacaoNFe
{
    int IdNatOp = 0;        // the nature of received notes
    QString CodCfop;        // the CFOP of received notes' items
    bool ImpostosDoCadastro = true; // origin and CST codes from the product register
    int IdCaixa = 0;        // 0: no payables
    QString CodTipoPg;
    QString CodContasCaixa;
};

// HasError false and Value true once the note is committed; a refusal ("AIDF NFe não
// cadastrada.", "NFe já importada.", an item without a link or without quantity) keeps HasError
// with the reason and writes nothing. Database errors are raised after the note's work is undone.
TReturnBoolean GravarNotaFornecedor(TDM1 &dm, const TNFeFornecedor &nota, const TEscolhasImportacaoNFe &escolhas);

// The company's own note: the emitter's CNPJ equals the company's (as upper-case text, masks
// left out: either may be alphanumeric).
bool NotaPropria(const TNFeFornecedor &nota, const QString &cnpjEmpresa);
