/*
 * Shows one delivery item from the shared dataset DM1->zqEntregaItens, with its number, product
 * and unit locked and only the two quantities open to typing.
 */
#include "relations/ui/UfchEntrega.h"

#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

TfchEntrega::TfchEntrega()
{
    setWindowTitle(QStringLiteral("Ficha de itens"));
    SetZQMestre(DM1 ? DM1->zqEntregaItens : nullptr, QStringLiteral("idEntregaItem"));
    // Items come only from the generation: there is never another one to insert.
    ContinuarFicha = false;
    edtIdItem = AddDBEdit(QStringLiteral("edtIdItem"), QStringLiteral("Item"), QStringLiteral("idItem"));
    edtProduto = AddDBEdit(QStringLiteral("edtProduto"), QStringLiteral("Produto"), QStringLiteral("nome"), 2);
    edtUn = AddDBEdit(QStringLiteral("edtUn"), QStringLiteral("UN"), QStringLiteral("un"));
    for (TDBEditEx *e : {edtIdItem, edtProduto, edtUn}) {
        e->SetReadOnlyEx(true);
    }
    edtQtde = AddDBEdit(QStringLiteral("edtQtde"), QStringLiteral("Qtde"), QStringLiteral("qtde"));
    edtQtdeDevolvida =
        AddDBEdit(QStringLiteral("edtQtdeDevolvida"), QStringLiteral("Qtde Devolvida"), QStringLiteral("qtdeDevolvida"));
    // Both quantities take the same three decimals, so what was delivered and what came back are
    // held to one precision, such as 1.250.
    for (TDBEditEx *e : {edtQtde, edtQtdeDevolvida}) {
        e->SetDecimais(3);
    }
}
